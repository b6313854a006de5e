#pragma once

#include "addressbook/AddressCard.h"
#include "core/Messages.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orv::ui {

// The link dialog over one linked document of a card.
class TfrmOdkaz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOdkaz(MessagePort& port, QWidget* parent = nullptr);

    // Modal; true after OK accepted the link.
    bool showLink(addressbook::LinkDialog& dialog);

    // The file dialog: the chosen path, or empty.  Tests replace it.
    std::function<QString(const QString& startFolder)> chooseFile;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browse();
    void store();
    void updateState();

    MessagePort& m_port;
    addressbook::LinkDialog* m_dialog = nullptr;
    QLineEdit* m_popis = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_copy = nullptr;
    QLineEdit* m_folder = nullptr;
    bool m_browseOnShow = false;
};

} // namespace orv::ui

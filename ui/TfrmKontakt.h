#pragma once

#include "addressbook/AddressCard.h"
#include "core/Messages.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace orv::ui {

// The contact dialog "Kontakt adresy" over one row of the card's contacts.
class TfrmKontakt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKontakt(MessagePort& port, QWidget* parent = nullptr);

    // Modal; true after OK passed the dialog's check (the row is then the dialog's).
    bool showContact(addressbook::ContactDialog& dialog);

    void accept() override;

private:
    void load();
    void store();
    template <class F> void run(F&& command);

    MessagePort& m_port;
    addressbook::ContactDialog* m_dialog = nullptr;
    QHash<QString, QLineEdit*> m_edits;
    QComboBox* m_titleBefore = nullptr;
    QComboBox* m_titleAfter = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QCheckBox* m_primary = nullptr;
};

} // namespace orv::ui

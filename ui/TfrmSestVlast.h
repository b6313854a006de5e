#pragma once

#include "core/Messages.h"
#include "printdialog/PrintDialog.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv::ui {

using printdialog::ReportProperties;
using printdialog::ReportPropertiesForm;

// "Vlastnosti tiskové sestavy": name, description, type and definition file
// of a user report (a built-in one is shown only).
class TfrmSestVlast : public QDialog, public printdialog::ReportPropertiesView {
    Q_OBJECT
public:
    explicit TfrmSestVlast(MessagePort& port, QWidget* parent = nullptr);

    bool exec(ReportPropertiesForm& form, const std::function<bool(const ReportProperties&)>& check) override;

    // The file dialog of "...": the chosen path, or empty.  Tests replace it.
    std::function<QString(const QString& folder, const QString& extension)> chooseFile;
    // While the dialog is shown (tests fill it in there).
    std::function<void(TfrmSestVlast&)> onShown;

    void accept() override;

private:
    void browse();
    ReportProperties entered() const;

    MessagePort& m_port;
    ReportPropertiesForm* m_form = nullptr;
    const std::function<bool(const ReportProperties&)>* m_check = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_kind = nullptr;
    QLineEdit* m_extension = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace orv::ui

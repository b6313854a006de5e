#pragma once

#include "core/Session.h"
#include "printdialog/PrintDialog.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmTisk;
}

namespace orv::ui {

using printdialog::PrintDialog;

class TfrmSestVlast;

// The print dialog "Tisk": the report list of one print module with the
// description of the current report, the catalogue buttons, the printer,
// the page range and the commands; thin over printdialog::PrintDialog.
class TfrmTisk : public QDialog, public printdialog::PrintDialogView {
    Q_OBJECT
public:
    TfrmTisk(MessagePort& port, QWidget* parent = nullptr);
    ~TfrmTisk() override;

    TfrmSestVlast& propertiesWindow() { return *m_properties; }

    // PrintDialogView
    void exec(PrintDialog& dialog) override;
    void closeDialog() override;
    void setReportProgramActive(bool active) override;
    void keepResponsive() override;
    void catalogueChanged() override;

    // While the dialog is shown (tests drive it there).
    std::function<void(TfrmTisk&)> onShown;
    // "Uložit do PDF…" asks for the file here (a save dialog; tests answer
    // in its place); empty when the user cancelled.
    std::function<QString(const QString& suggested)> choosePdfFile;

    void reject() override;

private:
    void build();
    void fillRows();
    void showCurrent();
    void setEditing(bool on);
    // Reads the page range into the dialog; false after a refused number.
    bool readRange();
    void printOrPreview(bool preview);
    void printToPdf();

    MessagePort& m_port;
    PrintDialog* m_dialog = nullptr;
    TfrmSestVlast* m_properties = nullptr;
    std::unique_ptr<Ui::TfrmTisk> m_ui;
    bool m_syncing = false;
    bool m_programActive = false;
};

} // namespace orv::ui

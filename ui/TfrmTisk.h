#pragma once

#include "core/Session.h"
#include "printdialog/PrintDialog.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace orv::ui {

using printdialog::PrintDialog;

class NumberEdit;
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
    QLabel* m_hint = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QCheckBox* m_edit = nullptr;
    QWidget* m_catalogueBar = nullptr;
    QWidget* m_buttonBar = nullptr;
    QGroupBox* m_printerGroup = nullptr;
    QGroupBox* m_rangeGroup = nullptr;
    QGroupBox* m_extraGroup = nullptr;
    QComboBox* m_printer = nullptr;
    QToolButton* m_settings = nullptr;
    NumberEdit* m_from = nullptr;
    NumberEdit* m_to = nullptr;
    NumberEdit* m_copies = nullptr;
    QLabel* m_mailLine = nullptr;
    QLabel* m_noPrinter = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_close = nullptr;
    // Shown only while the report program runs: ends it.
    QPushButton* m_stop = nullptr;
    bool m_syncing = false;
    bool m_programActive = false;
};

} // namespace orv::ui

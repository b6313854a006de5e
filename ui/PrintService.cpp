/*
 * Opens the print dialog for offers or addresses by building a TfrmTisk window, wiring the test
 * hooks into it and handing it to printdialog::ShowPrintDialog with an environment gathered from
 * the session and the system printers. printOffers and printAddresses only pick the module, filter
 * and report data; show() and environment() do the shared work.
 */
#include "ui/PrintService.h"

#include "printdialog/ModuleData.h"
#include "ui/TfrmSestVlast.h"
#include "ui/TfrmTisk.h"

#include <QPrinterInfo>

namespace orv::ui {

SystemPrinterList SystemPrinters() {
    SystemPrinterList list;
    const QString byDefault = QPrinterInfo::defaultPrinterName();
    list.names = QPrinterInfo::availablePrinterNames();
    // indexOf gives -1 too when the default name is not in the list; with names {"A","B"} and
    // default "B" the position is 1.
    list.defaultPosition = byDefault.isEmpty() ? -1 : static_cast<int>(list.names.indexOf(byDefault));
    return list;
}

PrintService::PrintService(Session& session, QString tempFolder, bool builderMode, QWidget* parent)
    : m_session(session), m_tempFolder(std::move(tempFolder)), m_builderMode(builderMode), m_parent(parent) {}

printdialog::PrintEnvironment PrintService::environment() const {
    printdialog::PrintEnvironment env;
    env.printFolder = m_session.printFolder();
    env.tempFolder = m_tempFolder;
    env.reportProgram = printdialog::ReportProgramPath(m_session);
    env.builderMode = m_builderMode;
    // An empty printers hook yields no printers and default position -1.
    const SystemPrinterList list = printers ? printers() : SystemPrinterList{};
    env.printers = list.names;
    env.systemDefaultPrinter = list.defaultPosition;
    return env;
}

Outcome PrintService::printOffers(qint64 offerId, const QString& filter) {
    return show(printdialog::ModuleOffers, filter,
                printdialog::OfferReportData(m_session, printdialog::CompanySettings(m_session), offerId));
}

Outcome PrintService::printAddresses() {
    return show(printdialog::ModuleAddresses, {}, printdialog::AddressReportData(m_session));
}

Outcome PrintService::show(int module, const QString& filter, printdialog::ReportDataBuilder data) {
    TfrmTisk window(*m_session.port, m_parent);
    window.onShown = onShown;
    // The window keeps its own choosePdfFile unless a replacement is set here.
    if (choosePdfFile)
        window.choosePdfFile = choosePdfFile;
    // The window lives on the stack, so the views are valid only while ShowPrintDialog runs.
    printdialog::PrintDialogViews views{&window, &window.propertiesWindow()};
    return printdialog::ShowPrintDialog(m_session, module, filter, std::move(data), views, environment());
}

} // namespace orv::ui

// tiskovac: lays out a report definition over the data the program handed
// over and prints it, previews it or exports it to PDF.

#include "core/czech/CzechLocale.h"
#include "report/Render.h"
#include "report/ReportJob.h"
#include "report/editor/EditorProgram.h"
#include "report/tiskovac/PreviewWindow.h"
#include "report/tiskovac/Printing.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>

#include <cstdio>

using namespace orv::report;

namespace {

bool g_headless = true;

int report(const QString& text, bool failure) {
    if (g_headless || !QApplication::instance()) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    } else if (failure) {
        QMessageBox::critical(nullptr, QStringLiteral("Tiskovač"), text);
    } else {
        QMessageBox::information(nullptr, QStringLiteral("Tiskovač"), text);
    }
    return failure ? 1 : 0;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<CommandLine> line = ParseCommandLine(arguments);
    const SystemLoad system = line ? LoadSystemFile(line->systemFile) : SystemLoad{};
    const bool pdfOnly = system.info && system.info->operationType == QStringLiteral("PDFEXPORT");

    // A PDF needs no display, and neither does a message on standard error.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (!hasDisplay() || pdfOnly))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own dialogs (save as PDF, print) speak Czech, as in the desktop program.
    orv::czech::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tiskovac"));
    orv::czech::UseCzech(app);
    const QString platform = QGuiApplication::platformName();
    g_headless = pdfOnly || platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");

    if (!line)
        return report(QStringLiteral("Neplatný příkazový řádek.\n") + commandLineHelp(), true);
    if (!system.info)
        return report(system.error, true);
    const orv::printing::SystemInfo& info = *system.info;
    if (info.operationType == QStringLiteral("EDIT")) {
        if (g_headless)
            return report(
                QStringLiteral("Editor sestavy potřebuje grafické prostředí (není nastaven DISPLAY)."), true);
        return RunEditor(info, line->reportFile);
    }

    JobLoad load = LoadReportJob(info, line->reportFile);
    if (!load.job)
        return report(load.error, true);
    ReportJob& job = *load.job;
    for (const QString& warning : job.layout.warnings)
        std::fprintf(stderr, "%s\n", (QStringLiteral("Varování: ") + warning).toUtf8().constData());
    // Where a field of the definition is too small for its data: the report is made regardless.
    for (const QString& line : job.layout.cutTextLines())
        std::fprintf(stderr, "%s\n", (QStringLiteral("Nevejde se: ") + line).toUtf8().constData());

    if (info.operationType == QStringLiteral("PDFEXPORT")) {
        if (info.exportFileName.trimmed().isEmpty())
            return report(QStringLiteral("Systémový soubor neuvádí název souboru PDF (ExportFileName)."),
                          true);
        QString error;
        if (!ExportPdf(job.layout, info.exportFileName, &error, info.pageRangeFrom, info.pageRangeTo))
            return report(error, true);
        return 0;
    }
    if (info.operationType == QStringLiteral("PRINT")) {
        QPrinter printer(QPrinter::HighResolution);
        QString error;
        if (!SetUpPrinter(printer, info.printerName, info.pageCopies, job.layout, &error) ||
            !PrintLayout(job.layout, printer, info.pageRangeFrom, info.pageRangeTo, &error))
            return report(error, true);
        return 0;
    }
    // PREVIEW (EDIT went to the editor above).
    if (g_headless)
        return report(QStringLiteral("Náhled sestavy potřebuje grafické prostředí (není nastaven DISPLAY)."),
                      true);
    PreviewWindow window(std::move(job.layout), info.printerName, info.pageCopies);
    window.show();
    return app.exec();
}

/*
 * Starts the report editor by reading the report's data set, checking that the system file names a
 * definition, and opening that definition in an EditorModel. It then sets builder mode from the
 * program folder's ini and runs a window over the model until the event loop ends. Each failure
 * shows a Czech message through the port and returns 1.
 */
#include "report/editor/EditorProgram.h"

#include "core/IniFile.h"
#include "report/Layout.h"
#include "report/editor/EditorWindow.h"
#include "report/editor/MessageBoxPort.h"

#include <QApplication>
#include <QDir>

namespace orv::report {

// Builder mode stays off when Vaspo.ini cannot be loaded or lacks CONFIG/BuilderMode.
bool ReadBuilderMode(const QString& programFolder) {
    IniFile ini;
    if (!ini.load(QDir(programFolder).filePath(QStringLiteral("Vaspo.ini"))))
        return false;
    return ini.boolValue(QStringLiteral("CONFIG"), QStringLiteral("BuilderMode"), false);
}

int RunEditor(const printing::SystemInfo& info, const QString& reportFile) {
    MessageBoxPort port;
    printing::DataSetReadResult read = printing::ReadDataSetFile(reportFile);
    if (!read.dataSet) {
        port.error(QStringLiteral("Datový soubor sestavy %1: %2").arg(reportFile, read.error));
        return 1;
    }
    if (info.reportFileName.trimmed().isEmpty()) {
        port.error(QStringLiteral("Systémový soubor neuvádí definici sestavy."));
        return 1;
    }
    EnsureReportFonts();
    EditorModel model;
    QString error;
    // A definition the editor cannot read is never opened, so it is never overwritten.
    if (!model.open(info.reportFileName, &error)) {
        port.error(error + QStringLiteral("\n\nEditor sestavu neotevře, aby ji nepřepsal."));
        return 1;
    }
    model.setBuilderMode(ReadBuilderMode(QCoreApplication::applicationDirPath()));
    EditorWindow window(model, std::move(*read.dataSet), port);
    // The window only exists from here on, so only later messages get it as owner.
    port.setOwner(&window);
    window.show();
    return QApplication::exec();
}

} // namespace orv::report

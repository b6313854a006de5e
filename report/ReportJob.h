#pragma once

// What the report program does before it draws anything: take the two file
// names from its command line, read the system file, the report data and the
// definition, and lay the report out.  Every failure is a Czech message.

#include "printing/DataSetReader.h"
#include "printing/SystemInfo.h"
#include "report/Definition.h"
#include "report/Layout.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orv::report {

struct CommandLine {
    QString systemFile;
    QString reportFile;
};

// Finds the paths between "?SYSTEMDATA=" and "?SYSTEMDATA" and between
// "?REPORTDATA=" and "?REPORTDATA" in the arguments joined by spaces, so a
// path with spaces may arrive as one argument or as several.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments);
QString commandLineHelp();

// The system file alone: the operation decides whether a display is needed
// before the application object exists.
struct SystemLoad {
    std::optional<printing::SystemInfo> info;
    QString error;
};
SystemLoad LoadSystemFile(const QString& path);

struct ReportJob {
    printing::SystemInfo info;
    printing::DataSet data;
    ReportDefinition definition;
    LayoutResult layout;
};

struct JobLoad {
    std::optional<ReportJob> job;
    QString error;
};
// Reads the report data and the definition the system file names and lays
// the report out.  Needs a QGuiApplication (fonts).
JobLoad LoadReportJob(const printing::SystemInfo& info, const QString& reportFile);

} // namespace orv::report

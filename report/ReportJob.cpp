/*
 * Turns the report program's command line and files into a laid-out report. ParseCommandLine
 * yields the two file names. LoadSystemFile reads and checks the system file. LoadReportJob, given
 * that result, reads the report data and the definition and runs the layout. Each loader returns
 * either its result or a Czech message naming the file that failed.
 */
#include "report/ReportJob.h"

#include <QFileInfo>

namespace orv::report {

namespace {

// Returns the trimmed text after the first `open`, up to the next `close`, or empty when either is
// missing. The search for `close` starts after `open`, which matters because "?SYSTEMDATA=" itself
// begins with "?SYSTEMDATA": "?SYSTEMDATA=/tmp/a b?SYSTEMDATA" gives "/tmp/a b".
QString between(const QString& text, const QString& open, const QString& close) {
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from).trimmed();
}

} // namespace

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments) {
    const QString joined = arguments.join(QLatin1Char(' '));
    CommandLine c;
    c.systemFile = between(joined, QStringLiteral("?SYSTEMDATA="), QStringLiteral("?SYSTEMDATA"));
    c.reportFile = between(joined, QStringLiteral("?REPORTDATA="), QStringLiteral("?REPORTDATA"));
    // Both files are required; without either there is no command line at all.
    if (c.systemFile.isEmpty() || c.reportFile.isEmpty())
        return std::nullopt;
    return c;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Tiskovač se spouští z programu Orvelan s parametry\n"
        "  ?SYSTEMDATA=<systémový soubor>?SYSTEMDATA ?REPORTDATA=<datový soubor>?REPORTDATA");
}

SystemLoad LoadSystemFile(const QString& path) {
    const printing::DataSetReadResult read = printing::ReadDataSetFile(path);
    if (!read.dataSet)
        return {std::nullopt, QStringLiteral("Systémový soubor %1: %2").arg(path, read.error)};
    QString error;
    std::optional<printing::SystemInfo> info = printing::ReadSystemInfo(*read.dataSet, &error);
    if (!info)
        return {std::nullopt, QStringLiteral("Systémový soubor %1: %2").arg(path, error)};
    static const QStringList operations{QStringLiteral("PRINT"), QStringLiteral("PREVIEW"),
                                        QStringLiteral("EDIT"), QStringLiteral("PDFEXPORT")};
    // Only these four operations are accepted; the comparison is case-sensitive.
    if (!operations.contains(info->operationType))
        return {std::nullopt, QStringLiteral("Systémový soubor %1 žádá neznámou operaci \"%2\".")
                                  .arg(path, info->operationType)};
    return {std::move(info), {}};
}

JobLoad LoadReportJob(const printing::SystemInfo& info, const QString& reportFile) {
    ReportJob job;
    job.info = info;
    printing::DataSetReadResult read = printing::ReadDataSetFile(reportFile);
    // The data file is read first, so a bad data file is reported even when the system file names
    // no definition.
    if (!read.dataSet)
        return {std::nullopt, QStringLiteral("Datový soubor sestavy %1: %2").arg(reportFile, read.error)};
    job.data = std::move(*read.dataSet);
    if (info.reportFileName.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Systémový soubor neuvádí definici sestavy.")};
    DefinitionLoad def = LoadDefinitionFile(info.reportFileName);
    if (!def.definition)
        return {std::nullopt, def.error};
    job.definition = std::move(*def.definition);
    // Without a title, the definition file's name minus its last suffix is used: "faktura.v2.xml"
    // gives "faktura.v2".
    if (job.definition.title.isEmpty())
        job.definition.title = QFileInfo(info.reportFileName).completeBaseName();
    // Layout runs only once both files have loaded. Definition faults it finds go into the
    // layout's warnings instead of failing the job.
    job.layout = LayoutReport(job.definition, job.data);
    return {std::move(job), {}};
}

} // namespace orv::report

/*
 * Builds and reads the one-row "Info" table that describes a print job. SystemInfoTable lays out
 * seven fields and fills their single row from a SystemInfo, SystemDataSet wraps that table in the
 * data set "SystemDataset", and ReadSystemInfo does the reverse, taking row 0 of "Info" from a
 * loaded data set and normalising its values.
 */
#include "printing/SystemInfo.h"

#include <algorithm>

namespace orv::printing {

namespace {
using T = FieldType;
} // namespace

MemTable SystemInfoTable(const SystemInfo& info) {
    MemTable t(QStringLiteral("Info"));
    for (const char* name : {"OperationType", "ReportFileName", "PrinterName"})
        t.addField(QString::fromLatin1(name), T::Text, 255);
    for (const char* name : {"PageRangeFrom", "PageRangeTo", "PageCopies"})
        t.addField(QString::fromLatin1(name), T::Integer);
    t.addField(QStringLiteral("ExportFileName"), T::Text, 255);
    // The values are given in the same order as the fields added above: three texts, three
    // integers, then the export file name.
    t.appendRow({info.operationType, info.reportFileName, info.printerName, info.pageRangeFrom,
                 info.pageRangeTo, info.pageCopies, info.exportFileName});
    return t;
}

TMemTable2DotNetBuilder SystemDataSet(const SystemInfo& info) {
    TMemTable2DotNetBuilder b(QStringLiteral("SystemDataset"));
    b.AddTable(SystemInfoTable(info));
    return b;
}

std::optional<SystemInfo> ReadSystemInfo(const DataSet& ds, QString* error) {
    const MemTable* t = ds.table(QStringLiteral("Info"));
    // A missing table and a table with no rows are treated the same, so row 0 can be read below
    // without a further check.
    if (!t || t->rowCount() == 0) {
        if (error)
            *error = QStringLiteral("Systémový soubor neobsahuje tabulku Info s údaji o tisku.");
        return std::nullopt;
    }
    SystemInfo info;
    info.operationType = t->value(0, QStringLiteral("OperationType")).toString().trimmed().toUpper();
    info.reportFileName = t->value(0, QStringLiteral("ReportFileName")).toString();
    info.printerName = t->value(0, QStringLiteral("PrinterName")).toString();
    // Each number is parsed from its string form, so an integer cell and a text cell both work. A
    // null or unparseable value gives the fallback, and anything else is clamped to 1..9999: "0"
    // gives 1, "12000" gives 9999 and "abc" gives the fallback.
    const auto number = [&](const char* name, int fallback) {
        const QVariant v = t->value(0, QString::fromLatin1(name));
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return (v.isNull() || !ok) ? fallback : std::clamp(n, 1, 9999);
    };
    info.pageRangeFrom = number("PageRangeFrom", 1);
    info.pageRangeTo = number("PageRangeTo", 9999);
    info.pageCopies = number("PageCopies", 1);
    info.exportFileName = t->value(0, QStringLiteral("ExportFileName")).toString();
    return info;
}

} // namespace orv::printing

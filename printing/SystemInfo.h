#pragma once

// The system file of a print: the data set "SystemDataset" with one table
// "Info" of one row that tells the report program what to do with which
// definition.  Written by the print dialog, read by the report program.

#include "printing/DataSetReader.h"
#include "printing/DotNetBuilder.h"

#include <optional>

namespace orv::printing {

struct SystemInfo {
    QString operationType; // "PRINT", "PREVIEW", "EDIT" or "PDFEXPORT"
    QString reportFileName;
    QString printerName;
    int pageRangeFrom = 1;
    int pageRangeTo = 9999;
    int pageCopies = 1;
    QString exportFileName;
};

MemTable SystemInfoTable(const SystemInfo& info);
// The system data set with its one table.
TMemTable2DotNetBuilder SystemDataSet(const SystemInfo& info);
// The row of "Info"; nullopt with a Czech reason in *error when it is absent.
std::optional<SystemInfo> ReadSystemInfo(const DataSet& dataSet, QString* error);

} // namespace orv::printing

#pragma once

// Reads a DataSet XML file (ours, or any file in the same layout: the .NET
// DataSet with its inline schema) back into in-memory tables.  The report
// program's only way in to the data.

#include "printing/MemTable.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orv::printing {

struct DataSetRelation {
    QString name;
    QString parentTable;
    QString parentField;
    QString childTable;
    QString childField;
};

struct DataSet {
    QString name;
    std::vector<MemTable> tables;
    std::vector<DataSetRelation> relations;

    // nullptr when absent; names compare without regard to case.
    const MemTable* table(const QString& name) const;
};

// Values come back typed: text as QString, integers as qint64, booleans as
// bool, numbers as double, dates as QDateTime (a zero date as null), pictures
// as QByteArray.  An element left out of a row is null.  Rows of a table the
// schema does not declare get text fields in the order first seen.
struct DataSetReadResult {
    std::optional<DataSet> dataSet;
    QString error; // Czech, with the line of the fault; empty on success
};

// Limits of a data file: the program's tables have a few dozen fields, and
// its largest print (a whole price list) stays far below the size; a file
// beyond them is refused instead of taking the workstation's memory.
inline constexpr int kMaxDataSetFields = 1024;  // per table
inline constexpr int kMaxDataSetTables = 256;
inline constexpr qint64 kMaxDataSetFileSize = 512LL * 1024 * 1024;

DataSetReadResult ReadDataSet(const QByteArray& xml);
// The size is checked before anything is read.
DataSetReadResult ReadDataSetFile(const QString& path);

} // namespace orv::printing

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

DataSetReadResult ReadDataSet(const QByteArray& xml);
DataSetReadResult ReadDataSetFile(const QString& path);

} // namespace orv::printing

#pragma once

#include "import/sources/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::importing {

using Row = QList<Value>;

// An opened outside file read as tables of typed rows: the tables of an
// Access file, the worksheets of a workbook, or the one table of a dBase or
// text file.  A reader checks the file while reading it; every failure leaves
// a Czech message naming the file and the cause in error(), and the reader
// reads nothing more after it.
class Source {
public:
    enum class Read { Row, End, Failed };

    virtual ~Source() = default;

    virtual QString fileName() const = 0;
    // Table names in the file's order.
    virtual QStringList tables() const = 0;
    // The table a user expects without choosing: the sheet a workbook opens
    // on, the only table of a single-table file.
    virtual QString defaultTable() const = 0;

    // Starts reading a table from its first row.  With a header, the first
    // row of the file gives the column names and the rows hold exactly that
    // many values; without one, columns() is empty and rows keep their own
    // width.  Access and dBase tables always have their names.
    virtual bool openTable(const QString& table, bool header = true) = 0;
    virtual QStringList columns() const = 0;

    // The next row in file order.
    virtual Read readRow(Row& row) = 0;
    // Where the row last read starts in the file (the line of a text file,
    // the sheet row, the record number), for messages about it.
    virtual qint64 rowNumber() const = 0;

    virtual QString error() const = 0;
};

// What every reader of a file keeps alike: its path, and the first refusal,
// after which it reads nothing more.
class FileSource : public Source {
public:
    QString fileName() const override { return path_; }
    QString error() const override { return error_; }

protected:
    explicit FileSource(QString path) : path_(std::move(path)) {}
    // Records the refusal (the file's name, then `cause`); always false.
    bool fail(const QString& cause);

    QString path_;
    bool failed_ = false;
    QString error_;
};

// Column names of a worksheet from its first row: each title as text, an
// empty one "F" + its column number from 1, so that every column of the used
// range can still be chosen.
QStringList sheetColumnNames(const Row& firstRow);

// The Czech message of a refused file: its name, then the cause.
QString refusal(const QString& fileName, const QString& cause);

} // namespace orv::importing

#pragma once

// What the reader tests read from a source: one table whole, the rows with
// the numbers a message would name, or the message that stopped it.

#include "import/sources/Source.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::importing::test {

struct Table {
    QStringList columns;
    QList<Row> rows;
    QList<qint64> rowNumbers;
    QString error;
};

// Opens `source` (again, if it is open: each reader has its own open()) and
// reads `table` to its end or to the first failure.
template <class Reader> Table readTable(Reader& source, const QString& table, bool header = true) {
    Table out;
    if (!source.open() || !source.openTable(table, header)) {
        out.error = source.error();
        return out;
    }
    out.columns = source.columns();
    Row row;
    for (;;) {
        const Source::Read read = source.readRow(row);
        if (read == Source::Read::End)
            break;
        if (read == Source::Read::Failed) {
            out.error = source.error();
            break;
        }
        out.rows.append(row);
        out.rowNumbers.append(source.rowNumber());
    }
    return out;
}

// The table a file opens on, read whole with a reader of kind `Reader`.
template <class Reader> Table readDefault(const QString& path, bool header = true) {
    Reader source(path);
    if (!source.open())
        return {{}, {}, {}, source.error()};
    return readTable(source, source.defaultTable(), header);
}

} // namespace orv::importing::test

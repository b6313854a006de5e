#include "import/StagedSource.h"

#include <QFile>

#include <sqlite3.h>

#include <limits>

namespace orv::importing {

namespace {

QString columnText(sqlite3_stmt* statement, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, index)) : QString();
}

} // namespace

StagedSource::StagedSource(QString stagingPath, QString fileName)
    : stagingPath_(std::move(stagingPath)), fileName_(std::move(fileName)) {}

StagedSource::~StagedSource() {
    closeTable();
    sqlite3_close(db_);
    QFile::remove(stagingPath_);
}

bool StagedSource::fail(const QString& error) {
    error_ = error;
    failed_ = true;
    return false;
}

void StagedSource::closeTable() {
    sqlite3_finalize(rows_);
    sqlite3_finalize(cells_);
    rows_ = nullptr;
    cells_ = nullptr;
    cellPending_ = false;
}

bool StagedSource::open() {
    const QString unreadable = refusal(fileName_, QStringLiteral("přečtená data nelze otevřít"));
    if (sqlite3_open_v2(QFile::encodeName(stagingPath_).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return fail(unreadable);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, is_default, staged, error FROM source_tables ORDER BY position",
                           -1, &statement, nullptr) != SQLITE_OK)
        return fail(unreadable);
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        tables_.append(columnText(statement, 0));
        if (sqlite3_column_int(statement, 1))
            defaultTable_ = tables_.last();
        staged_.append(sqlite3_column_int(statement, 2) != 0);
        tableErrors_.append(columnText(statement, 3));
    }
    sqlite3_finalize(statement);
    return result == SQLITE_DONE || fail(unreadable);
}

bool StagedSource::openTable(const QString& table, bool header) {
    // The reader applied the header choice when it wrote the tables.
    Q_UNUSED(header);
    if (failed_)
        return false;
    closeTable();
    columns_.clear();
    rowNumber_ = 0;
    const qsizetype position = tables_.indexOf(table);
    if (position < 0)
        return fail(refusal(fileName_, QStringLiteral("tabulka \"%1\" v souboru není").arg(table)));
    if (!staged_.at(position)) {
        // Reading stops at the first failure, so a later table was never
        // written; its cause is that failure.
        for (const QString& error : std::as_const(tableErrors_)) {
            if (!error.isEmpty())
                return fail(error);
        }
        return fail(refusal(fileName_, QStringLiteral("tabulka \"%1\" nebyla načtena").arg(table)));
    }
    const QString unreadable = refusal(fileName_, QStringLiteral("přečtená data nelze otevřít"));
    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM source_columns WHERE table_position = ?1 ORDER BY position",
                           -1, &names, nullptr) != SQLITE_OK)
        return fail(unreadable);
    sqlite3_bind_int64(names, 1, position);
    int result;
    while ((result = sqlite3_step(names)) == SQLITE_ROW)
        columns_.append(columnText(names, 0));
    sqlite3_finalize(names);
    if (result != SQLITE_DONE)
        return fail(unreadable);
    // The table names come from our own numbering, never from the file.
    const QByteArray n = QByteArray::number(position);
    const QByteArray rowsSql = "SELECT seq, record, width FROM rows_" + n + " ORDER BY seq";
    const QByteArray cellsSql = "SELECT seq, col, kind, value FROM cells_" + n + " ORDER BY seq, col";
    if (sqlite3_prepare_v2(db_, rowsSql.constData(), -1, &rows_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, cellsSql.constData(), -1, &cells_, nullptr) != SQLITE_OK) {
        closeTable();
        return fail(unreadable);
    }
    tableError_ = tableErrors_.at(position);
    return true;
}

Source::Read StagedSource::readRow(Row& row) {
    row.clear();
    if (failed_ || !rows_)
        return Read::Failed;
    const QString unreadable = refusal(fileName_, QStringLiteral("přečtená data nelze otevřít"));
    const int result = sqlite3_step(rows_);
    if (result == SQLITE_DONE) {
        closeTable();
        if (!tableError_.isEmpty()) {
            fail(tableError_);
            return Read::Failed;
        }
        return Read::End;
    }
    if (result != SQLITE_ROW) {
        fail(unreadable);
        return Read::Failed;
    }
    const qint64 seq = sqlite3_column_int64(rows_, 0);
    rowNumber_ = sqlite3_column_int64(rows_, 1);
    const qint64 width = sqlite3_column_int64(rows_, 2);
    row.resize(width);
    for (;;) {
        if (!cellPending_) {
            const int step = sqlite3_step(cells_);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW) {
                fail(unreadable);
                return Read::Failed;
            }
            cellPending_ = true;
        }
        if (sqlite3_column_int64(cells_, 0) != seq)
            break;
        cellPending_ = false;
        const qint64 col = sqlite3_column_int64(cells_, 1);
        if (col < 0 || col >= width) {
            fail(unreadable);
            return Read::Failed;
        }
        switch (static_cast<Value::Kind>(sqlite3_column_int(cells_, 2))) {
        case Value::Kind::Text:
            row[col] = Value::text(columnText(cells_, 3));
            break;
        case Value::Kind::Number:
            // SQLite keeps a NaN as NULL.
            row[col] = Value::number(sqlite3_column_type(cells_, 3) == SQLITE_NULL
                                         ? std::numeric_limits<double>::quiet_NaN()
                                         : sqlite3_column_double(cells_, 3));
            break;
        case Value::Kind::Boolean:
            row[col] = Value::boolean(sqlite3_column_int(cells_, 3) != 0);
            break;
        case Value::Kind::Date:
            row[col] = Value::isoDate(columnText(cells_, 3)).value_or(Value());
            break;
        default:
            break;
        }
    }
    return Read::Row;
}

} // namespace orv::importing

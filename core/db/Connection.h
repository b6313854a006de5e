#pragma once

#include "core/db/Params.h"
#include "core/db/PresenceLock.h"
#include "core/db/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orv::db {

// An error of the database layer; text() is what the user is shown.
class DbError : public std::runtime_error {
public:
    // What lies behind an error, so that the user learns whether to wait,
    // to restore a backup or to call the administrator.
    enum class Cause {
        Other,
        Busy,       // another workstation holds the file
        Damaged,    // the file is not a sound database
        ReadOnly,   // no right to write the file or its folder
        DiskFull,   // no room left where the data folder lies
        Io,         // the file system failed (a share that dropped)
        Constraint, // a row the schema refuses
    };
    explicit DbError(const QString& text, Cause cause = Cause::Other)
        : std::runtime_error(text.toStdString()), m_text(text), m_cause(cause) {}
    const QString& text() const { return m_text; }
    Cause cause() const { return m_cause; }
    // A message for the user with a line on the cause and what to do
    // appended when the cause is known.
    QString withCause(const QString& message) const { return withCause(m_cause, message); }
    static QString withCause(Cause cause, const QString& message);
    // One Czech sentence on the cause and what to do; empty for Other.
    static QString causeText(Cause cause);

private:
    QString m_text;
    Cause m_cause;
};

// The rows of one query, in the statement's order.  Text and blobs live in
// one byte arena so that large lists cost no allocation per field.
struct ResultSet {
    QStringList columns;
    QStringList declaredTypes;
    QHash<QString, int> columnIndex; // lower-case name -> index
    std::vector<Cell> cells;         // row-major
    std::string arena;
    int rowCount = 0;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int indexOf(const QString& name) const { return columnIndex.value(name.toLower(), -1); }
    Field at(int row, int column) const {
        return Field(&cells[static_cast<std::size_t>(row) * columns.size() + column], arena.data());
    }
};

struct CatalogueEntry {
    QString table;
    QString column;
};

// One connection to one database file (the shared database, a company
// database or a scratch file).  Statements are written in the program's SQL
// dialect (see JetSql.h) with named parameters; prepared statements are kept
// and reused, so repeating a statement costs only binding and stepping.
class Connection {
public:
    explicit Connection(QString name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SoleUseHeld: an existing file whose user file the caller already holds
    // exclusively (maintenance); no presence lock of its own is taken.
    enum class OpenMode { Existing, Create, SoleUseHeld };

    // Opens the file; raises DbError with a Czech text when the file is
    // missing, is not a database, or is held for sole use elsewhere.
    void open(const QString& file, OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& file() const { return m_file; }
    const QString& name() const { return m_name; }

    // Runs one statement; returns the number of rows it changed (0 for a
    // statement that changes none, such as a SELECT or DDL).
    qint64 execute(const QString& sql, const Params& params = {});
    ResultSet select(const QString& sql, const Params& params = {});
    // The auto-increment key of the last insert on this connection.
    qint64 lastInsertId() const;

    // All pairs of table name and column name of the file.
    std::vector<CatalogueEntry> columnCatalogue();
    bool hasTable(const QString& table);
    bool hasIndex(const QString& index);
    // Marks a text column as accepting the empty text.  The engine always
    // keeps empty text distinct from null; this checks the column exists.
    void allowEmptyText(const QString& table, const QString& column);
    // Runs the engine's integrity check; empty when the file is sound.
    QString integrityProblem();

    // Called after every statement with its SQL text as the caller wrote it.
    using StatementObserver = std::function<void(const QString& sql)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

    // Transactions nest through savepoints.  Use Transaction below.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Runs `action` when the outermost transaction has ended (at once when
    // none is open).  Messages about a failed write wait for it, so no other
    // workstation waits on our lock while the user reads them.
    void afterTransaction(std::function<void()> action);

    // Runs `action` once the outermost transaction has committed (at once
    // when none is open); a rollback drops it.  Of the actions registered
    // under one key during a transaction only the first runs.  What other
    // workstations are told (change stamps) must not precede the data.
    void afterCommit(const QString& key, std::function<void()> action);

    // How long a statement waits for another workstation's lock before it
    // fails (15 s by default).
    void setBusyTimeout(int milliseconds);

    sqlite3* handle() const { return m_db; }

private:
    struct Prepared;
    Prepared& prepare(const QString& sql);
    void bind(Prepared& p, const Params& params);
    [[noreturn]] void fail(const QString& what) const;
    void clearCache();

    QString m_name;
    QString m_file;
    sqlite3* m_db = nullptr;
    PresenceLock m_presence;
    QHash<QString, Prepared*> m_cache;
    StatementObserver m_observer;
    int m_depth = 0;
    std::vector<std::function<void()>> m_afterTransaction;
    std::vector<std::pair<QString, std::function<void()>>> m_afterCommit;
    void runAfterTransaction();
    void runAfterCommit();
};

// Rolls back unless committed: a save of several statements lands whole or
// not at all.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.begin(); }
    ~Transaction() {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
                // A failed rollback: the engine ends the transaction itself when the file closes.
            }
        }
    }
    void commit() {
        m_c.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_c;
    bool m_done = false;
};

} // namespace orv::db

/*
 * Wraps one SQLite connection for the program. open checks the file and takes a presence lock,
 * then registers the dialect's like, UCASE and the CZ collation before any statement runs. Every
 * statement goes through prepare, which translates the caller's text once and caches the compiled
 * statement under that text. bind then matches named parameters to positions, and execute or
 * select steps the statement and resets it. begin, commit and rollback keep a depth counter that
 * picks BEGIN/COMMIT or a savepoint. Actions queued with afterCommit and afterTransaction run or
 * are dropped when the outermost level ends.
 */
#include "core/db/Connection.h"

#include "core/SafeFiles.h"
#include "core/db/CzechCollation.h"
#include "core/db/JetSql.h"
#include "core/db/Like.h"
#include "core/db/OleDate.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace orv::db {

namespace {

// Default wait for another workstation's lock; open sets it again, so any value from
// setBusyTimeout lasts only until the next open.
constexpr int kBusyTimeoutMs = 15000;
// Reaching the limit empties the whole cache rather than evicting one entry: the 201st distinct
// text finalizes all 200 statements before it is compiled.
constexpr int kCacheLimit = 200;

// sqlite3_value_bytes is called after sqlite3_value_text, so the length is that of the UTF-8 text
// the engine just produced, also for a number.
std::string_view valueText(sqlite3_value* v) {
    // The engine's own text of a number ("12", "2.5", "149.0"): what LIKE compares a number column by.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// The pattern is compiled on the first row and kept by the engine for the next rows while it stays
// the same value.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text) is how SQLite calls the function for "text LIKE pattern", so argv[0] is
    // the pattern; NULL on either side gives NULL, as the built-in LIKE does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Auxiliary data survives only while argument 0 stays the same constant, so a pattern that
    // changes per row is compiled again each row.
    if (const auto* cached = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, cached->matches(valueText(argv[1])) ? 1 : 0);
        return;
    }
    auto* compiled = new LikePattern(valueText(argv[0]));
    sqlite3_result_int(ctx, compiled->matches(valueText(argv[1])) ? 1 : 0);
    // Handed over last: SQLite keeps it for the next rows of a constant pattern and may free it at once.
    sqlite3_set_auxdata(ctx, 0, compiled, [](void* p) { delete static_cast<LikePattern*>(p); });
}

// UCASE of the dialect: letters of every alphabet in upper case, so codes
// compare without regard to case the same way on every engine.
void ucaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    std::string out(text, static_cast<std::size_t>(length));
    // Fast path: ASCII letters are upper-cased in place byte by byte; at the first byte of 0x80 or
    // more it stops and the whole text is redone through Qt's Unicode upper-casing.
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (!ascii)
        out = QString::fromUtf8(text, length).toUpper().toStdString();
    // out is a local string, so the engine must copy it.
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Registered with SQLITE_UTF8, so both sides arrive as UTF-8 with byte lengths and no terminating
// zero.
int czechCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareCzech(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

// Extended result codes are on, so the low byte is masked to get the primary code:
// SQLITE_BUSY_SNAPSHOT (517) becomes 5, SQLITE_BUSY. With no handle the cause is Other.
DbError::Cause causeOf(sqlite3* db) {
    if (!db)
        return DbError::Cause::Other;
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Cause::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbError::Cause::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbError::Cause::ReadOnly;
    case SQLITE_FULL:
        return DbError::Cause::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        return DbError::Cause::Io;
    case SQLITE_CONSTRAINT:
        return DbError::Cause::Constraint;
    default:
        return DbError::Cause::Other;
    }
}

// Only a failed open can leave no handle; the text then says "unknown database error".
QString engineText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("neznámá chyba databáze");
}

} // namespace

// One compiled statement, owned here and finalized in the destructor. It is cached under the
// caller's untranslated text. The mapping fields let repeated calls with the same parameter order
// skip the name search, and scratch holds one text buffer per statement position.
struct Connection::Prepared {
    sqlite3_stmt* stmt = nullptr;
    QString original;
    std::vector<QString> parameterNames; // without the colon
    std::vector<QString> lastNames;      // names of the Params bound last time
    std::vector<int> lastMap;            // Params index -> statement index
    bool mapped = false;
    std::vector<QByteArray> scratch; // UTF-8 of text values, reused row after row
    bool readOnly = false;
    ~Prepared() { sqlite3_finalize(stmt); }
};

Connection::Connection(QString name) : m_name(std::move(name)) {}

// Closing also finalizes cached statements and releases the presence lock.
Connection::~Connection() {
    close();
}

// An empty text for Other is what lets withCause and fail add no second line.
QString DbError::causeText(Cause cause) {
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("Databázi právě používá jiná stanice. Zkuste to prosím za chvíli znovu.");
    case Cause::Damaged:
        return QStringLiteral("Databázový soubor je poškozen. Obnovte data ze zálohy.");
    case Cause::ReadOnly:
        return QStringLiteral("Do databázového souboru nelze zapisovat (chybí oprávnění k zápisu do datové "
                              "složky nebo je soubor jen pro čtení).");
    case Cause::DiskFull:
        return QStringLiteral("Na disku s datovou složkou už není volné místo.");
    case Cause::Io:
        return QStringLiteral(
            "Čtení nebo zápis datové složky selhal. Zkontrolujte připojení k síťové složce.");
    case Cause::Constraint:
        return QStringLiteral("Databáze záznam odmítla (chybějící nebo zdvojená hodnota).");
    case Cause::Other:
        break;
    }
    return {};
}

QString DbError::withCause(Cause cause, const QString& message) {
    const QString text = causeText(cause);
    return text.isEmpty() ? message : message + QLatin1Char('\n') + text;
}

// Reads the engine's error state of m_db, so it must be called before any other engine call that
// would overwrite it. It always throws.
void Connection::fail(const QString& what) const {
    const DbError::Cause cause = causeOf(m_db);
    QString text = what + QStringLiteral(" (") + engineText(m_db) + QLatin1Char(')');
    const QString reason = DbError::causeText(cause);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    throw DbError(text, cause);
}

void Connection::open(const QString& file, OpenMode mode) {
    // Reopening drops the previous file's cache, transaction depth, pending actions and lock.
    close();
    const QFileInfo info(file);
    // A database planted as a link would have the engine write, and roll a
    // journal back, into a file elsewhere on this workstation.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw DbError(NotPlainFileText(file));
    // Existing and SoleUseHeld need the file to exist; only Create may make it.
    if (mode != OpenMode::Create && !info.isFile())
        throw DbError(QStringLiteral("Databázový soubor ") + file + QStringLiteral(" nebyl nalezen."));

    QString lockError;
    // From here every failing path must release the lock again: a failed open releases it
    // directly, and the later catch does so through close.
    if (mode != OpenMode::SoleUseHeld && !m_presence.acquire(PresenceLock::userFileFor(file), &lockError))
        throw DbError(lockError);

    // The engine refuses a link anywhere in the name it is given, so it gets
    // the folder as the system resolves it (a link there was chosen by whoever
    // set the folder up) and refuses only a link under the file's own name,
    // should one be planted between the test above and the open.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty when the folder cannot be resolved; the plain absolute path is
    // used then.
    const QString engineFile = folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    // NOMUTEX leaves the connection unserialized, so one connection may be used by only one thread
    // at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(engineFile).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = engineText(db);
        // The extended code is needed to tell SQLITE_CANTOPEN_SYMLINK from other open failures;
        // without a handle only rc is known.
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        m_presence.release();
        if (code == SQLITE_CANTOPEN_SYMLINK)
            throw DbError(NotPlainFileText(file));
        throw DbError(QStringLiteral("Databázi ") + file + QStringLiteral(" nelze otevřít (") + text +
                      QLatin1Char(')'));
    }
    m_db = db;
    // The caller's absolute path is kept, not the resolved one handed to the engine.
    m_file = info.absoluteFilePath();
    // Every file comes from a folder others can write into, or from a
    // backup archive: its schema may carry triggers and views written to
    // harm whoever opens it, so none of them may call a function with side
    // effects, and no statement may write the schema or corrupt the file.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Replaces the two-argument like, which the engine uses for LIKE, so LIKE follows
    // LikePattern's rules. UCASE and the CZ collation become usable in statements from here on.
    sqlite3_create_function(m_db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction,
                            nullptr, nullptr);
    sqlite3_create_function(m_db, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ucaseFunction,
                            nullptr, nullptr);
    sqlite3_create_collation(m_db, "CZ", SQLITE_UTF8, nullptr, czechCollation);
    try {
        // Reading the schema proves the file is a database; the rollback
        // journal works on network shares, WAL does not.
        execute(QStringLiteral("PRAGMA trusted_schema=OFF"));
        execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError& e) {
        close();
        throw DbError(QStringLiteral("Soubor ") + file +
                      QStringLiteral(" není platná databáze programu nebo je poškozený (") + e.text() +
                      QLatin1Char(')'));
    }
}

void Connection::clearCache() {
    // Deleting each Prepared finalizes its statement.
    qDeleteAll(m_cache);
    m_cache.clear();
}

void Connection::close() {
    // Statements are finalized before sqlite3_close_v2, which otherwise keeps the connection alive
    // until they are. Pending after-actions are dropped, not run.
    clearCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_depth = 0;
    m_afterTransaction.clear();
    m_afterCommit.clear();
    m_presence.release();
}

// The returned reference stays valid only until a later prepare of a new text clears the cache.
Connection::Prepared& Connection::prepare(const QString& sql) {
    if (!m_db)
        throw DbError(QStringLiteral("Databáze není připojena."));
    if (Prepared* p = m_cache.value(sql))
        return *p;
    if (m_cache.size() >= kCacheLimit)
        clearCache();
    const QByteArray text = translateJetSql(sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is compiled; the tail is not asked for, so anything
    // after it never runs.
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("Chybný příkaz SQL: ") + sql);
    if (!stmt) // only white space or a comment
        throw DbError(QStringLiteral("Prázdný příkaz SQL."));
    auto* p = new Prepared;
    p->stmt = stmt;
    p->original = sql;
    p->readOnly = sqlite3_stmt_readonly(stmt) != 0;
    // The engine gives a name used several times a single index, so parameterNames holds each name
    // once, in index order.
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        // Positional or other-prefixed parameters are refused, because bind matches by name only.
        if (!name || name[0] != ':') {
            delete p;
            throw DbError(QStringLiteral("Příkaz SQL smí mít jen pojmenované parametry (:Nazev): ") + sql);
        }
        p->parameterNames.push_back(QString::fromUtf8(name + 1));
    }
    // One scratch buffer per statement position, indexed by position minus one.
    p->scratch.resize(p->parameterNames.size());
    m_cache.insert(sql, p);
    return *p;
}

void Connection::bind(Prepared& p, const Params& params) {
    sqlite3_stmt* stmt = p.stmt;
    // Parameters come in the same order each time a statement repeats, so the
    // mapping from names to positions is worked out once and reused.
    bool sameNames = p.mapped && p.lastNames.size() == params.size();
    for (std::size_t i = 0; sameNames && i < params.size(); ++i)
        sameNames = p.lastNames[i] == params.nameAt(i);
    if (!sameNames) {
        // Names match without regard to case. Every given parameter must exist, and every
        // statement parameter must be given. Example: statement ":Id, :Name" with params Name, Id
        // gives map [2, 1].
        std::vector<int> map(params.size(), 0);
        std::vector<bool> covered(p.parameterNames.size(), false);
        for (std::size_t i = 0; i < params.size(); ++i) {
            int index = 0;
            for (std::size_t k = 0; k < p.parameterNames.size(); ++k) {
                if (p.parameterNames[k].compare(params.nameAt(i), Qt::CaseInsensitive) == 0) {
                    index = static_cast<int>(k) + 1;
                    covered[k] = true;
                    // A name used twice in the text has one position.
                    break;
                }
            }
            if (index == 0)
                throw DbError(QStringLiteral("Příkaz nemá parametr :") + params.nameAt(i) +
                              QStringLiteral(" (") + p.original + QLatin1Char(')'));
            map[i] = index;
        }
        for (std::size_t k = 0; k < covered.size(); ++k)
            if (!covered[k])
                throw DbError(QStringLiteral("Parametr :") + p.parameterNames[k] +
                              QStringLiteral(" nemá hodnotu (") + p.original + QLatin1Char(')'));
        // Recorded only after both checks passed; a mapping that threw leaves the previous one in
        // place.
        p.lastNames.clear();
        for (std::size_t i = 0; i < params.size(); ++i)
            p.lastNames.push_back(params.nameAt(i));
        p.lastMap = std::move(map);
        p.mapped = true;
    }

    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = p.lastMap[i];
        const QVariant& v = params.valueAt(i);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Values above the int64 maximum are cast and wrap to negative numbers.
            rc = sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QString: {
            // Encoded into a buffer the statement keeps, so that a long run of
            // inserts allocates nothing per value.
            const auto* s = static_cast<const QString*>(v.constData());
            // A UTF-16 code unit takes at most 3 bytes in UTF-8, so size*3+1 always fits. "Praha"
            // (5 units) needs a 16-byte buffer. The buffer only grows, and SQLITE_STATIC makes the
            // engine read it in place from the Prepared.
            QByteArray& buffer = p.scratch[static_cast<std::size_t>(index - 1)];
            if (buffer.size() < s->size() * 3 + 1)
                buffer.resize(s->size() * 3 + 1);
            QStringEncoder encoder(QStringEncoder::Utf8);
            char* end = encoder.appendToBuffer(buffer.data(), *s);
            rc = sqlite3_bind_text(stmt, index, buffer.constData(),
                                   static_cast<int>(end - buffer.constData()), SQLITE_STATIC);
            break;
        }
        case QMetaType::QByteArray: {
            const auto* b = static_cast<const QByteArray*>(v.constData());
            // A null byte array is bound as an empty blob, not as NULL. The engine reads the bytes
            // in place from the value held in params.
            rc = sqlite3_bind_blob(stmt, index, b->isNull() ? "" : b->constData(),
                                   static_cast<int>(b->size()), SQLITE_STATIC);
            break;
        }
        // Dates are stored as the double from toOleDate; an invalid date or date-time becomes
        // NULL.
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            rc =
                d.isValid() ? sqlite3_bind_double(stmt, index, toOleDate(d)) : sqlite3_bind_null(stmt, index);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            rc = dt.isValid() ? sqlite3_bind_double(stmt, index, toOleDate(dt))
                              : sqlite3_bind_null(stmt, index);
            break;
        }
        default: {
            // Any other type is bound as its text; text is local, hence SQLITE_TRANSIENT.
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Nelze dosadit parametr :") + params.nameAt(i));
    }
}

qint64 Connection::execute(const QString& sql, const Params& params) {
    Prepared& p = prepare(sql);
    struct Reset {
        sqlite3_stmt* s;
        // Bindings stay: every parameter is bound again before the next step.
        ~Reset() { sqlite3_reset(s); }
    } reset{p.stmt};
    bind(p, params);
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE,
    // so a statement that changed nothing (DDL, a pragma) would report it again.
    const sqlite3_int64 totalBefore = p.readOnly ? 0 : sqlite3_total_changes64(m_db);
    int rc;
    // Rows a statement yields are stepped through and discarded.
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Příkaz selhal: ") + sql);
    const qint64 changed =
        p.readOnly || sqlite3_total_changes64(m_db) == totalBefore ? 0 : sqlite3_changes64(m_db);
    // The observer sees only statements that succeeded, since fail throws before it.
    if (m_observer)
        m_observer(sql);
    return changed;
}

ResultSet Connection::select(const QString& sql, const Params& params) {
    Prepared& p = prepare(sql);
    struct Reset {
        sqlite3_stmt* s;
        // Bindings stay: every parameter is bound again before the next step.
        ~Reset() { sqlite3_reset(s); }
    } reset{p.stmt};
    bind(p, params);

    ResultSet rs;
    const int columns = sqlite3_column_count(p.stmt);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(p.stmt, c));
        rs.columns << name;
        // NULL for expression columns, stored as an empty string.
        const char* decl = sqlite3_column_decltype(p.stmt, c);
        rs.declaredTypes << (decl ? QString::fromUtf8(decl) : QString());
        // The first of two equally named columns wins, as with the engine we replace.
        if (!rs.columnIndex.contains(name.toLower()))
            rs.columnIndex.insert(name.toLower(), c);
    }
    int rc;
    // Cells go row-major, columns per row, so cell (r, c) is at r*columns+c, as ResultSet::at
    // expects.
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            switch (sqlite3_column_type(p.stmt, c)) {
            case SQLITE_INTEGER:
                cell.type = StorageType::Integer;
                cell.integer = sqlite3_column_int64(p.stmt, c);
                break;
            case SQLITE_FLOAT:
                cell.type = StorageType::Real;
                cell.real = sqlite3_column_double(p.stmt, c);
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(p.stmt, c));
                cell.type = StorageType::Text;
                // Bytes are read after the text pointer, giving the UTF-8 length; the cell keeps
                // an offset into the arena, not a pointer, because the arena may reallocate.
                cell.length = static_cast<std::uint32_t>(sqlite3_column_bytes(p.stmt, c));
                cell.offset = rs.arena.size();
                rs.arena.append(text, cell.length);
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(p.stmt, c));
                cell.type = StorageType::Blob;
                cell.length = static_cast<std::uint32_t>(sqlite3_column_bytes(p.stmt, c));
                cell.offset = rs.arena.size();
                // A zero-length blob may come back as a null pointer, so nothing is appended for
                // it.
                if (cell.length)
                    rs.arena.append(blob, cell.length);
                break;
            }
            // A NULL value leaves the default Cell.
            default:
                break;
            }
            rs.cells.push_back(cell);
        }
        ++rs.rowCount;
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Dotaz selhal: ") + sql);
    if (m_observer)
        m_observer(sql);
    return rs;
}

qint64 Connection::lastInsertId() const {
    // 0 while closed.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::vector<CatalogueEntry> Connection::columnCatalogue() {
    std::vector<CatalogueEntry> out;
    const ResultSet tables = select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite[_]*' ORDER BY name"));
    for (int r = 0; r < tables.rowCount; ++r) {
        const QString table = tables.at(r, 0).toString();
        QString quoted = table;
        // The table name is placed in a string literal, so single quotes are doubled.
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        const ResultSet cols =
            select(QStringLiteral("SELECT name FROM pragma_table_info('") + quoted + QStringLiteral("')"));
        for (int c = 0; c < cols.rowCount; ++c)
            out.push_back({table, cols.at(c, 0).toString()});
    }
    return out;
}

bool Connection::hasTable(const QString& table) {
    const ResultSet rs =
        select(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE :Name"),
               {{QStringLiteral("Name"), table}});
    return rs.at(0, 0).toInt() > 0;
}

bool Connection::hasIndex(const QString& index) {
    const ResultSet rs =
        select(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE :Name"),
               {{QStringLiteral("Name"), index}});
    return rs.at(0, 0).toInt() > 0;
}

void Connection::allowEmptyText(const QString& table, const QString& column) {
    // Only checks that the column exists; otherwise it throws naming the table and column.
    for (const CatalogueEntry& e : columnCatalogue())
        if (e.table.compare(table, Qt::CaseInsensitive) == 0 &&
            e.column.compare(column, Qt::CaseInsensitive) == 0)
            return;
    throw DbError(QStringLiteral("Tabulka ") + table + QStringLiteral(" nemá sloupec ") + column +
                  QLatin1Char('.'));
}

QString Connection::integrityProblem() {
    try {
        // A sound file yields a single row "ok"; otherwise the first row is the first problem
        // found, and an error is reported by its text.
        const ResultSet rs = select(QStringLiteral("PRAGMA quick_check"));
        const QString first = rs.rowCount ? rs.at(0, 0).toString() : QString();
        return first.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0 ? QString() : first;
    } catch (const DbError& e) {
        return e.text();
    }
}

void Connection::begin() {
    // The outermost level takes the write lock at once, waiting up to the busy timeout. Inner
    // levels name savepoints after the depth before the increment: depth 1 creates sp1, which
    // commit at depth 2 releases.
    execute(m_depth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                         : QStringLiteral("SAVEPOINT sp") + QString::number(m_depth));
    ++m_depth;
}

void Connection::commit() {
    if (m_depth <= 0)
        throw DbError(QStringLiteral("Není otevřena žádná transakce."));
    // The depth changes only when the statement succeeded: a COMMIT refused
    // (another workstation still reading, a share error) leaves the
    // transaction open, and the guard's rollback must still end it.
    execute(m_depth == 1 ? QStringLiteral("COMMIT")
                         : QStringLiteral("RELEASE sp") + QString::number(m_depth - 1));
    --m_depth;
    // Stamps queued by afterCommit run before afterTransaction's messages, and neither runs until
    // the outermost COMMIT succeeded.
    if (m_depth == 0) {
        runAfterCommit();
        runAfterTransaction();
    }
}

void Connection::afterCommit(const QString& key, std::function<void()> action) {
    if (m_depth == 0) {
        action();
        return;
    }
    // A second action under a key already queued is dropped, not replaced.
    for (const auto& pending : m_afterCommit) {
        if (pending.first == key)
            return;
    }
    m_afterCommit.emplace_back(key, std::move(action));
}

void Connection::runAfterCommit() {
    std::vector<std::pair<QString, std::function<void()>>> actions;
    // Swapped out first, so actions that queue more during the run find an empty list, and at
    // depth 0 they run at once.
    actions.swap(m_afterCommit);
    for (auto& action : actions)
        action.second();
}

void Connection::afterTransaction(std::function<void()> action) {
    if (m_depth == 0)
        action();
    else
        m_afterTransaction.push_back(std::move(action));
}

void Connection::runAfterTransaction() {
    std::vector<std::function<void()>> actions;
    actions.swap(m_afterTransaction);
    for (auto& action : actions)
        action();
}

void Connection::rollback() {
    if (m_depth <= 0) {
        // Whatever the count says, never leave the engine inside a transaction.
        if (m_db && !sqlite3_get_autocommit(m_db))
            execute(QStringLiteral("ROLLBACK"));
        return;
    }
    // The depth drops before the statement, so a ROLLBACK that throws still leaves the count
    // lowered.
    --m_depth;
    if (m_depth == 0) {
        // A rolled-back transaction drops what waited for a commit.
        m_afterCommit.clear();
        struct RunAfter {
            Connection* c;
            // Runs the queued after-transaction actions even when ROLLBACK throws.
            ~RunAfter() { c->runAfterTransaction(); }
        } runAfter{this};
        execute(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("sp") + QString::number(m_depth);
        // ROLLBACK TO undoes the work but keeps the savepoint; RELEASE then removes it.
        execute(QStringLiteral("ROLLBACK TO ") + sp);
        execute(QStringLiteral("RELEASE ") + sp);
    }
}

void Connection::setBusyTimeout(int milliseconds) {
    // No effect while closed.
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

} // namespace orv::db

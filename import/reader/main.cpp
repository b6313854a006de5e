// orvelan-reader: reads one outside file with the reader its content calls
// for and writes the tables into a staging file (or, with --csv, prints them
// for people).  It runs as a separate process under system limits so that a
// format library failing on a damaged or hostile file takes down this
// process only, never the program holding an open offer.
//
//   orvelan-reader [--no-header] [--table NAME]... [--encoding N] [--delimiter C] --out STAGING FILE
//   orvelan-reader --csv FILE [--table NAME] [--encoding N] [--delimiter C]
// --encoding (the number of an Encoding) and --delimiter apply to text files.

#include "import/reader/Staging.h"
#include "import/sources/CsvSource.h"
#include "import/sources/DbfSource.h"
#include "import/sources/MdbSource.h"
#include "import/sources/OdsSource.h"
#include "import/sources/XlsxSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace orv::importing;
namespace staging = orv::importing::staging;

namespace {

void outOfMemory() {
    // Nothing can be trusted to allocate any more; the exit code says why.
    _exit(staging::kExitOutOfMemory);
}

void printError(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// A dBase table starts with a version byte, a plausible date of its last
// change and a header at least one field long.
bool looksLikeDbase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    if (head.size() < 32)
        return false;
    static const unsigned char kVersions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32,
                                              0x43, 0x63, 0x83, 0x8B, 0xCB, 0xF5, 0xFB};
    const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
    bool known = false;
    for (unsigned char version : kVersions)
        known = known || byte(0) == version;
    const int month = byte(2), day = byte(3);
    const int headerLength = byte(8) | (byte(9) << 8);
    const int recordLength = byte(10) | (byte(11) << 8);
    return known && month >= 1 && month <= 12 && day >= 1 && day <= 31 && headerLength >= 65 &&
           recordLength >= 1;
}

bool looksLikeZip(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

// Opens the file with the reader its content (not its name) calls for.
std::unique_ptr<Source> openByContent(const QString& path, const CsvSource::Options& text, QString& error) {
    if (XlsxSource::looksLikeWorkbook(path)) {
        auto source = std::make_unique<XlsxSource>(path);
        if (source->open())
            return source;
        error = source->error();
    } else if (OdsSource::looksLikeSpreadsheet(path)) {
        auto source = std::make_unique<OdsSource>(path);
        if (source->open())
            return source;
        error = source->error();
    } else if (MdbSource::looksLikeAccess(path)) {
        auto source = std::make_unique<MdbSource>(path);
        if (source->open())
            return source;
        error = source->error();
    } else if (looksLikeZip(path)) {
        // A damaged archive: the reader its name promises explains what is
        // wrong with it, where reading it as text would show garbage.
        if (path.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive)) {
            auto source = std::make_unique<OdsSource>(path);
            if (source->open())
                return source;
            error = source->error();
        } else {
            auto source = std::make_unique<XlsxSource>(path);
            if (source->open())
                return source;
            error = source->error();
        }
    } else if (looksLikeDbase(path)) {
        auto source = std::make_unique<DbfSource>(path);
        if (source->open())
            return source;
        error = source->error();
    } else {
        auto source = std::make_unique<CsvSource>(path, text);
        if (source->open())
            return source;
        error = source->error();
    }
    return nullptr;
}

#ifdef ORV_READER_FAULTS
// Test-only build: stands in for a format library that aborts, loops or
// allocates without end, so that the program's handling of each can be shown.
void injectFault() {
    const QByteArray fault = qgetenv("ORVELAN_READER_FAULT");
    if (fault == "abort")
        std::abort();
    if (fault == "loop") {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    if (fault == "memory") {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (;;) {
            blocks.emplace_back(new char[16 * 1024 * 1024]);
            for (int i = 0; i < 16 * 1024 * 1024; i += 4096)
                blocks.back()[i] = 1;
        }
    }
}
#endif

class Staging {
public:
    ~Staging() { sqlite3_close(db_); }

    bool open(const QString& path) {
        // The program names a new file in its private folder; something
        // already there is not ours to write into.
        if (QFile::exists(path) ||
            sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return false;
        return exec("BEGIN") &&
               exec("CREATE TABLE source_tables (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                    "is_default INTEGER NOT NULL, staged INTEGER NOT NULL, error TEXT)") &&
               exec(
                   "CREATE TABLE source_columns (table_position INTEGER NOT NULL, position INTEGER NOT NULL, "
                   "name TEXT NOT NULL, PRIMARY KEY (table_position, position))");
    }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool exec(const QString& sql) { return exec(sql.toUtf8().constData()); }

    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            return nullptr;
        return statement;
    }

    sqlite3* db_ = nullptr;
};

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

bool step(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

struct Statements {
    sqlite3_stmt* row = nullptr;
    sqlite3_stmt* cell = nullptr;
    ~Statements() {
        sqlite3_finalize(row);
        sqlite3_finalize(cell);
    }
};

// Writes one table; false when the staging file fails.  A reader failure
// is kept with the table and ends reading (`failed`).
bool stageTable(Staging& out, Source& source, int position, bool header, bool& failed) {
    const QString n = QString::number(position);
    if (!out.exec(QStringLiteral("CREATE TABLE rows_%1 (seq INTEGER PRIMARY KEY, record INTEGER NOT NULL, "
                                 "width INTEGER NOT NULL)")
                      .arg(n)) ||
        !out.exec(QStringLiteral("CREATE TABLE cells_%1 (seq INTEGER NOT NULL, col INTEGER NOT NULL, "
                                 "kind INTEGER NOT NULL, value, PRIMARY KEY (seq, col))")
                      .arg(n)))
        return false;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> markStatement(
        out.prepare(QStringLiteral("UPDATE source_tables SET staged = ?3, error = ?1 WHERE position = ?2")),
        sqlite3_finalize);
    sqlite3_stmt* mark = markStatement.get();
    if (!mark)
        return false;
    // A table that would not open stays unstaged, so that opening it from
    // the staging file fails as opening it from the file did.
    const auto setError = [&](const QString& error, bool staged = true) {
        if (error.isNull())
            sqlite3_bind_null(mark, 1);
        else
            bindText(mark, 1, error);
        sqlite3_bind_int(mark, 2, position);
        sqlite3_bind_int(mark, 3, staged ? 1 : 0);
        return step(mark);
    };
    if (!source.openTable(source.tables().at(position), header)) {
        failed = true;
        return setError(source.error(), false);
    }
    {
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> column(
            out.prepare(QStringLiteral("INSERT INTO source_columns VALUES (?1, ?2, ?3)")), sqlite3_finalize);
        if (!column)
            return false;
        const QStringList names = source.columns();
        for (int i = 0; i < names.size(); ++i) {
            sqlite3_bind_int(column.get(), 1, position);
            sqlite3_bind_int(column.get(), 2, i);
            bindText(column.get(), 3, names.at(i));
            if (!step(column.get()))
                return false;
        }
    }
    Statements statements;
    statements.row = out.prepare(QStringLiteral("INSERT INTO rows_%1 VALUES (?1, ?2, ?3)").arg(n));
    statements.cell = out.prepare(QStringLiteral("INSERT INTO cells_%1 VALUES (?1, ?2, ?3, ?4)").arg(n));
    if (!statements.row || !statements.cell)
        return false;
    Row row;
    for (qint64 seq = 0;; ++seq) {
        const Source::Read read = source.readRow(row);
        if (read == Source::Read::End)
            return setError(QString());
        if (read == Source::Read::Failed) {
            failed = true;
            return setError(source.error());
        }
        sqlite3_bind_int64(statements.row, 1, seq);
        sqlite3_bind_int64(statements.row, 2, source.rowNumber());
        sqlite3_bind_int64(statements.row, 3, row.size());
        if (!step(statements.row))
            return false;
        for (int col = 0; col < row.size(); ++col) {
            const Value& value = row.at(col);
            if (value.isEmpty())
                continue;
            sqlite3_stmt* cell = statements.cell;
            sqlite3_bind_int64(cell, 1, seq);
            sqlite3_bind_int(cell, 2, col);
            sqlite3_bind_int(cell, 3, int(value.kind()));
            switch (value.kind()) {
            case Value::Kind::Number:
                sqlite3_bind_double(cell, 4, value.toNumber());
                break;
            case Value::Kind::Boolean:
                sqlite3_bind_int(cell, 4, value.toBoolean() ? 1 : 0);
                break;
            case Value::Kind::Date:
                // With its offset (or none for local time), so it reads back
                // as the same time in the same kind of clock.
                bindText(cell, 4, value.toDate().toString(Qt::ISODateWithMs));
                break;
            default:
                bindText(cell, 4, value.toText());
                break;
            }
            if (!step(cell))
                return false;
        }
    }
}

int stage(Source& source, const QStringList& wanted, bool header, const QString& outPath) {
    Staging out;
    if (!out.open(outPath)) {
        printError(QStringLiteral("Nelze zapsat pracovní soubor \"%1\".").arg(outPath));
        return staging::kExitFailed;
    }
    const QStringList tables = source.tables();
    for (const QString& name : wanted) {
        if (!tables.contains(name)) {
            printError(refusal(source.fileName(), QStringLiteral("tabulka \"%1\" v souboru není").arg(name)));
            return staging::kExitRefused;
        }
    }
    {
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(
            out.prepare(QStringLiteral("INSERT INTO source_tables VALUES (?1, ?2, ?3, 0, NULL)")),
            sqlite3_finalize);
        if (!insert)
            return staging::kExitFailed;
        for (int i = 0; i < tables.size(); ++i) {
            sqlite3_bind_int(insert.get(), 1, i);
            bindText(insert.get(), 2, tables.at(i));
            sqlite3_bind_int(insert.get(), 3, tables.at(i) == source.defaultTable() ? 1 : 0);
            if (!step(insert.get()))
                return staging::kExitFailed;
        }
    }
    bool failed = false;
    for (int i = 0; i < tables.size() && !failed; ++i) {
        if (!wanted.isEmpty() && !wanted.contains(tables.at(i)))
            continue;
        if (!stageTable(out, source, i, header, failed)) {
            printError(QStringLiteral("Nelze zapsat pracovní soubor \"%1\".").arg(outPath));
            return staging::kExitFailed;
        }
    }
    return out.exec("COMMIT") ? staging::kExitDone : staging::kExitFailed;
}

QByteArray csvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

void printLine(const QStringList& fields) {
    QByteArray line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields.at(i));
    }
    line += '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
}

int printCsv(Source& source, const QString& table) {
    const QString name = table.isEmpty() ? source.defaultTable() : table;
    if (!source.tables().contains(name)) {
        printError(refusal(source.fileName(), QStringLiteral("tabulka \"%1\" v souboru není").arg(name)));
        return staging::kExitRefused;
    }
    if (!source.openTable(name, true)) {
        printError(source.error());
        return staging::kExitRefused;
    }
    printLine(source.columns());
    Row row;
    for (;;) {
        const Source::Read read = source.readRow(row);
        if (read == Source::Read::End)
            break;
        if (read == Source::Read::Failed) {
            std::fflush(stdout);
            printError(source.error());
            return staging::kExitRefused;
        }
        QStringList fields;
        for (const Value& value : row)
            fields.append(value.toText());
        printLine(fields);
    }
    std::fflush(stdout);
    return staging::kExitDone;
}

int usage() {
    printError(QStringLiteral(
        "Použití: orvelan-reader [--no-header] [--table TABULKA]... [--encoding N] [--delimiter Z] "
        "--out PRACOVNÍ_SOUBOR SOUBOR\n"
        "         orvelan-reader --csv SOUBOR [--table TABULKA] [--encoding N] [--delimiter Z]"));
    return staging::kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    QString file, out, csv;
    QStringList tables;
    bool header = true;
    CsvSource::Options text;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--no-header")
            header = false;
        else if (arg == u"--table" && hasValue)
            tables.append(args.at(++i));
        else if (arg == u"--encoding" && hasValue) {
            bool ok = false;
            const int encoding = args.at(++i).toInt(&ok);
            if (!ok || encoding < int(Encoding::Detect) || encoding > int(Encoding::Kamenicky))
                return usage();
            text.encoding = static_cast<Encoding>(encoding);
        } else if (arg == u"--delimiter" && hasValue) {
            const QByteArray delimiter = args.at(++i).toLatin1();
            if (delimiter.size() != 1)
                return usage();
            text.delimiter = delimiter.at(0);
        } else if (arg == u"--out" && hasValue)
            out = args.at(++i);
        else if (arg == u"--csv" && hasValue)
            csv = args.at(++i);
        else if (!arg.startsWith(u"--") && file.isEmpty())
            file = arg;
        else
            return usage();
    }
    if (!csv.isEmpty())
        file = csv;
    if (file.isEmpty() || (csv.isEmpty() && out.isEmpty()) || (!csv.isEmpty() && tables.size() > 1))
        return usage();

#ifdef ORV_READER_FAULTS
    injectFault();
#endif

    QString error;
    const std::unique_ptr<Source> source = openByContent(file, text, error);
    if (!source) {
        printError(error);
        return staging::kExitRefused;
    }
    if (!csv.isEmpty())
        return printCsv(*source, tables.value(0));
    return stage(*source, tables, header, out);
}

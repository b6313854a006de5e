#include "import/sources/MdbSource.h"

#include "import/sources/Limits.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <array>
#include <cmath>
#include <cstring>

namespace orv::importing {

namespace {

constexpr qint64 kHeaderBytes = 0x20;
constexpr int kVersionAt = 0x14;
constexpr qint64 kJet3Page = 2048;
constexpr qint64 kLaterPage = 4096;
// A memo cell starts with a 12-byte header whose first word holds its
// length; the top two bits are flags.
constexpr int kMemoHeader = 12;
constexpr quint32 kMemoLengthMask = 0x3fffffff;
// UTF-16 text becomes at most 3 UTF-8 bytes per 2 stored ones; the buffer
// libmdb converts into must hold any cell under the ceiling, or it would cut
// the text short without saying so.
constexpr std::size_t kTextBuffer = limits::kMaxCellBytes * 3 / 2 + 1;
// Days between 1899-12-30, Access's day zero, and its first and last days
// (1.1.100 and 31.12.9999).
constexpr double kFirstDay = -657434;
constexpr double kLastDay = 2958465;

bool accessSignature(const QByteArray& head) {
    static const QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    static const QByteArray ace("\x00\x01\x00\x00Standard ACE DB\x00", 20);
    return head.startsWith(jet) || head.startsWith(ace);
}

quint32 little32(const unsigned char* b) {
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// Access stores a moment as days since 1899-12-30; the fraction is the time
// of day, counted forward even for days before that (-1.25 is 29.12.1899
// 6:00).
std::optional<QDateTime> accessDate(double days) {
    if (!std::isfinite(days) || days < kFirstDay || days >= kLastDay + 1)
        return std::nullopt;
    const double whole = std::trunc(days);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    qint64 ms = std::llround(std::fabs(days - whole) * 86'400'000.0);
    if (ms >= 86'400'000) {
        ms = 0;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

} // namespace

struct MdbSource::Database {
    MdbHandle* handle = nullptr;
    std::vector<MdbCatalogEntry*> entries;
    ~Database() {
        if (handle)
            mdb_close(handle);
    }
};

struct MdbSource::Table {
    MdbTableDef* def = nullptr;
    std::vector<MdbColumn*> columns;
    // Booleans live in the row's null mask, and libmdb hands them out only
    // through a bound buffer.
    std::vector<std::array<char, 64>> flags;
    std::vector<int> flagLengths;
    ~Table() {
        if (def)
            mdb_free_tabledef(def);
    }
};

MdbSource::MdbSource(QString path) : FileSource(std::move(path)) {}

MdbSource::~MdbSource() {
    // The table definition points into the database handle.
    table_.reset();
    database_.reset();
}

bool MdbSource::fail(const QString& cause) {
    table_.reset();
    return FileSource::fail(cause);
}

bool MdbSource::looksLikeAccess(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && accessSignature(file.read(kHeaderBytes));
}

bool MdbSource::checkFile() {
    const QFileInfo info(path_);
    if (!info.exists())
        return fail(QStringLiteral("soubor neexistuje."));
    if (info.isDir())
        return fail(QStringLiteral("je to složka, ne soubor."));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("soubor nelze otevřít (%1).").arg(file.errorString()));
    const qint64 size = file.size();
    if (size == 0)
        return fail(QStringLiteral("soubor je prázdný."));
    const QByteArray head = file.read(kHeaderBytes);
    if (!accessSignature(head))
        return fail(QStringLiteral("není to databáze Access."));
    if (head.size() < kHeaderBytes)
        return fail(QStringLiteral("soubor je zkrácený, nemá celou hlavičku."));
    // libmdb reads a page past the end of the file as missing and goes on,
    // so a cut file would read as shorter tables.
    const qint64 page = head[kVersionAt] == 0 ? kJet3Page : kLaterPage;
    // The list of tables is described on the third page.
    if (size < 3 * page)
        return fail(QStringLiteral("soubor je zkrácený, nemá ani stránky se seznamem tabulek."));
    if (size % page != 0)
        return fail(QStringLiteral("soubor je zkrácený nebo poškozený: jeho délka %1 bajtů není celý počet "
                                   "stránek po %2 bajtech.")
                        .arg(size)
                        .arg(page));
    return true;
}

bool MdbSource::open() {
    if (opened_ || failed_)
        return opened_;
    // libmdb trusts the file's structures and may abort on a damaged one;
    // these checks catch what they can before it reads anything, and the
    // separate reader process is the real guard.
    if (!checkFile())
        return false;
    // Jet 3 files keep text in the Windows code page of the machine that
    // wrote them, which is 1250 for Czech; libmdb would read it as the
    // Western 1252 and turn ě, š, č, ř, ž into other letters.
    qputenv("MDB_JET3_CHARSET", "CP1250");
    database_ = std::make_unique<Database>();
    database_->handle = mdb_open(QFile::encodeName(path_).constData(), MDB_NOFLAGS);
    MdbHandle* mdb = database_->handle;
    if (!mdb)
        return fail(QStringLiteral("soubor nelze otevřít jako databázi Access."));
    if (mdb->fmt->pg_size != (IS_JET3(mdb) ? kJet3Page : kLaterPage))
        return fail(QStringLiteral("verze databáze Access není podporována."));
    mdb_set_bind_size(mdb, kTextBuffer);
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return fail(QStringLiteral("seznam tabulek v souboru je poškozený."));
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        database_->entries.push_back(entry);
        tables_.append(QString::fromUtf8(entry->object_name));
    }
    opened_ = true;
    return true;
}

QString MdbSource::defaultTable() const {
    return tables_.isEmpty() ? QString() : tables_.constFirst();
}

bool MdbSource::openTable(const QString& name, bool) {
    if (!open())
        return false;
    const qsizetype index = tables_.indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("tabulka \"%1\" v souboru není.").arg(name));
    table_.reset();
    tableName_ = name;
    auto table = std::make_unique<Table>();
    table->def = mdb_read_table(database_->entries[std::size_t(index)]);
    if (!table->def)
        return fail(QStringLiteral("definice tabulky \"%1\" je poškozená.").arg(name));
    MdbTableDef* def = table->def;
    if (def->num_cols == 0 || def->num_cols > limits::kMaxColumns)
        return fail(QStringLiteral("tabulka \"%1\" udává %2 sloupců.").arg(name).arg(def->num_cols));
    if (def->num_rows > limits::kMaxRows)
        return fail(QStringLiteral("tabulka \"%1\" má více než %2 řádků.").arg(name).arg(limits::kMaxRows));
    if (!mdb_read_columns(def) || def->columns->len != def->num_cols)
        return fail(QStringLiteral("sloupce tabulky \"%1\" jsou poškozené.").arg(name));
    columns_.clear();
    table->flags.resize(def->num_cols);
    table->flagLengths.resize(def->num_cols);
    for (unsigned i = 0; i < def->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        table->columns.push_back(column);
        const QString title = QString::fromUtf8(column->name).trimmed();
        columns_.append(title.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : title);
        if (column->col_type == MDB_BOOL)
            mdb_bind_column(def, int(i) + 1, table->flags[i].data(), &table->flagLengths[i]);
    }
    mdb_rewind_table(def);
    expectedRows_ = def->num_rows;
    rowNumber_ = 0;
    table_ = std::move(table);
    return true;
}

bool MdbSource::convert(int index, Value& value) {
    MdbHandle* mdb = database_->handle;
    const MdbColumn* column = table_->columns[std::size_t(index)];
    const int start = column->cur_value_start;
    const int length = column->cur_value_len;
    const auto damaged = [&] {
        return fail(QStringLiteral("tabulka \"%1\", řádek %2, sloupec %3: hodnota je poškozená.")
                        .arg(tableName_)
                        .arg(rowNumber_)
                        .arg(columns_[index]));
    };
    value = Value();
    if (column->col_type == MDB_BOOL) {
        const QByteArrayView flag(table_->flags[std::size_t(index)].data());
        value = Value::boolean(flag == "1" || flag.compare("true", Qt::CaseInsensitive) == 0);
        return true;
    }
    if (length == 0)
        return true;
    if (start < 0 || length < 0 || start + length > mdb->fmt->pg_size)
        return damaged();
    const unsigned char* bytes = mdb->pg_buf + start;
    // The fixed-width kinds must fill their width exactly.
    const auto wants = [&](int width) { return length == width; };
    switch (column->col_type) {
    case MDB_BYTE:
        if (!wants(1))
            return damaged();
        value = Value::number(bytes[0]);
        return true;
    case MDB_INT:
        if (!wants(2))
            return damaged();
        value = Value::number(qint16(quint16(bytes[0] | bytes[1] << 8)));
        return true;
    case MDB_LONGINT:
        if (!wants(4))
            return damaged();
        value = Value::number(qint32(little32(bytes)));
        return true;
    case MDB_MONEY: {
        if (!wants(8))
            return damaged();
        // Ten-thousandths of the currency unit.
        const qint64 units = qint64(quint64(little32(bytes)) | quint64(little32(bytes + 4)) << 32);
        value = Value::number(double(units) / 10000.0);
        return true;
    }
    case MDB_FLOAT: {
        if (!wants(4))
            return damaged();
        const quint32 bits = little32(bytes);
        float number = 0;
        std::memcpy(&number, &bits, sizeof number);
        if (!std::isfinite(number))
            return damaged();
        value = Value::number(number);
        return true;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        if (!wants(8))
            return damaged();
        const quint64 bits = quint64(little32(bytes)) | quint64(little32(bytes + 4)) << 32;
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        if (column->col_type == MDB_DOUBLE) {
            if (!std::isfinite(number))
                return damaged();
            value = Value::number(number);
            return true;
        }
        const auto when = accessDate(number);
        if (!when)
            return damaged();
        value = Value::date(*when);
        return true;
    }
    case MDB_NUMERIC: {
        // A sign byte and a 96-bit magnitude with its scale in the column.
        if (!wants(17))
            return damaged();
        char* digits = mdb_numeric_to_string(mdb, start, column->col_scale, column->col_prec);
        bool ok = false;
        const double number = digits ? QByteArray(digits).toDouble(&ok) : 0;
        g_free(digits);
        if (!ok || !std::isfinite(number))
            return damaged();
        value = Value::number(number);
        return true;
    }
    case MDB_MEMO:
        if (length < kMemoHeader)
            return damaged();
        if ((little32(bytes) & kMemoLengthMask) > limits::kMaxCellBytes)
            return fail(QStringLiteral("tabulka \"%1\", řádek %2, sloupec %3: text je delší než %4 bajtů.")
                            .arg(tableName_)
                            .arg(rowNumber_)
                            .arg(columns_[index])
                            .arg(limits::kMaxCellBytes));
        [[fallthrough]];
    case MDB_TEXT:
    case MDB_REPID: {
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, start, column->col_type, length);
        if (!text)
            return damaged();
        const std::size_t size = std::strlen(text);
        const QString decoded = QString::fromUtf8(text, qsizetype(size));
        g_free(text);
        if (size + 1 >= kTextBuffer)
            return damaged();
        if (!decoded.isEmpty())
            value = Value::text(decoded);
        return true;
    }
    case MDB_BINARY:
        value = Value::text(
            QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), length).toHex()));
        return true;
    default:
        // Embedded objects and attachments are no cell values to import.
        return true;
    }
}

Source::Read MdbSource::readRow(Row& row) {
    if (failed_ || !table_)
        return failed_ ? Read::Failed : Read::End;
    if (!mdb_fetch_row(table_->def)) {
        // A lost page reads as fewer rows, a damaged one can read as more.
        if (rowNumber_ != expectedRows_) {
            fail(QStringLiteral("tabulka \"%1\" je poškozená nebo zkrácená: má mít %2 řádků, přečteno %3.")
                     .arg(tableName_)
                     .arg(expectedRows_)
                     .arg(rowNumber_));
            return Read::Failed;
        }
        table_.reset();
        return Read::End;
    }
    ++rowNumber_;
    if (rowNumber_ > expectedRows_) {
        fail(QStringLiteral("tabulka \"%1\" je poškozená: má mít %2 řádků, obsahuje jich více.")
                 .arg(tableName_)
                 .arg(expectedRows_));
        return Read::Failed;
    }
    row.clear();
    row.reserve(qsizetype(table_->columns.size()));
    for (int i = 0; i < int(table_->columns.size()); ++i) {
        Value value;
        if (!convert(i, value))
            return Read::Failed;
        row.append(std::move(value));
    }
    return Read::Row;
}

} // namespace orv::importing

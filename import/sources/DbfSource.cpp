#include "import/sources/DbfSource.h"

#include "import/sources/Limits.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <cmath>
#include <cstring>

namespace orv::importing {

namespace {

constexpr qint64 kFileHeader = 32;
constexpr qint64 kFieldDescriptor = 32;
constexpr char kHeaderEnd = 0x0d;
constexpr char kDeleted = '*';

quint32 little32(QByteArrayView bytes, int at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint64 little64(QByteArrayView bytes) {
    return quint64(little32(bytes, 0)) | quint64(little32(bytes, 4)) << 32;
}

quint16 little16(const QByteArray& bytes, int at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(b[0] | b[1] << 8);
}

// Space padding at the end of a fixed-width cell; some writers pad with NUL.
QByteArrayView trimmedEnd(QByteArrayView bytes) {
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return bytes.first(end);
}

// The code page a .cpg file names; its text varies by writer ("1250",
// "CP852", "ANSI 1250", "UTF-8").
std::optional<Encoding> cpgEncoding(const QByteArray& text) {
    const QByteArray name = text.trimmed().toUpper();
    if (name.contains("UTF-8") || name.contains("UTF8"))
        return Encoding::Utf8;
    if (name.contains("8859-2") || name.contains("88592"))
        return Encoding::Iso8859_2;
    if (name.contains("1250"))
        return Encoding::Windows1250;
    if (name.contains("852"))
        return Encoding::Cp852;
    if (name.contains("895") || name.contains("KAMENICK") || name.contains("KEYBCS2"))
        return Encoding::Kamenicky;
    return std::nullopt;
}

// shapelib opens the name it builds by swapping the extension for .dbf or
// .DBF, and reads a .cpg of its own; both would miss or mistake the file the
// user chose ("Ceník.Dbf", "cenik.txt").  Its open hook carries no context,
// so the checked path is passed in a thread-local for the one call.
thread_local const char* tl_openPath = nullptr;

SAFile openCheckedPath(const char*, const char* access) {
    // The .cpg is opened with "r"; the table with "rb".
    if (!tl_openPath || std::strcmp(access, "rb") != 0)
        return nullptr;
    SAHooks defaults;
    SASetupDefaultHooks(&defaults);
    return defaults.FOpen(tl_openPath, access);
}

// The reasons shapelib would print go nowhere: the refusal says what failed.
void quiet(const char*) {}

DBFHandle openDbf(const QString& path) {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openCheckedPath;
    hooks.Error = quiet;
    const QByteArray name = QFile::encodeName(path);
    tl_openPath = name.constData();
    const DBFHandle handle = DBFOpenLL(name.constData(), "rb", &hooks);
    tl_openPath = nullptr;
    return handle;
}

} // namespace

void DbfSource::Closer::operator()(void* handle) const {
    DBFClose(static_cast<DBFHandle>(handle));
}

DbfSource::DbfSource(QString path) : FileSource(std::move(path)) {}

DbfSource::~DbfSource() = default;

bool DbfSource::fail(const QString& cause) {
    handle_.reset();
    return FileSource::fail(cause);
}

Encoding DbfSource::codePage(unsigned char languageDriver) const {
    switch (languageDriver) {
    case 0xc8:
        return Encoding::Windows1250;
    case 0x64:
        return Encoding::Cp852;
    case 0x68:
        return Encoding::Kamenicky;
    default:
        break;
    }
    const QFileInfo info(path_);
    for (const char* suffix : {".cpg", ".CPG"}) {
        QFile cpg(info.dir().filePath(info.completeBaseName() + QLatin1String(suffix)));
        if (cpg.open(QIODevice::ReadOnly)) {
            if (const auto encoding = cpgEncoding(cpg.read(256)))
                return *encoding;
            break;
        }
    }
    return Encoding::Windows1250;
}

bool DbfSource::checkHeader(const QByteArray& head, qint64 fileSize) {
    const qint64 headerLength = little16(head, 8);
    const qint64 recordLength = little16(head, 10);
    const qint64 count = little32(head, 4);
    // dBase 7 describes its fields in 48 bytes each, which would be read
    // here as garbage.
    if ((static_cast<unsigned char>(head[0]) & 0x07) == 0x04)
        return fail(QStringLiteral("tabulky dBase 7 nelze načíst; uložte ji ve starším formátu dBase."));
    if (headerLength < kFileHeader + kFieldDescriptor + 1)
        return fail(QStringLiteral("hlavička je poškozená (udává délku %1 bajtů).").arg(headerLength));
    if (headerLength > fileSize)
        return fail(QStringLiteral("hlavička udává délku %1 bajtů, soubor jich má jen %2.")
                        .arg(headerLength)
                        .arg(fileSize));
    if (recordLength == 0)
        return fail(QStringLiteral("hlavička udává nulovou délku záznamu."));

    fields_.clear();
    qint64 offset = 1;
    qint64 at = kFileHeader;
    for (; at + kFieldDescriptor <= headerLength && head[at] != kHeaderEnd; at += kFieldDescriptor) {
        Field field;
        field.name = head.mid(at, 11);
        if (const qsizetype nul = field.name.indexOf('\0'); nul >= 0)
            field.name.truncate(nul);
        field.type = head[at + 11];
        field.width = static_cast<unsigned char>(head[at + 16]);
        field.offset = int(offset);
        if (field.width == 0)
            return fail(QStringLiteral("pole č. %1 má nulovou šířku.").arg(fields_.size() + 1));
        offset += field.width;
        fields_.push_back(std::move(field));
    }
    if (fields_.empty())
        return fail(QStringLiteral("tabulka nemá žádná pole."));
    // Some writers leave spare bytes at the end of a record; fields past
    // its end would be read from the next one.
    if (offset > recordLength)
        return fail(QStringLiteral("hlavička udává délku záznamu %1 bajtů, pole však zabírají %2.")
                        .arg(recordLength)
                        .arg(offset));

    const qint64 present = (fileSize - headerLength) / recordLength;
    if (count > present)
        return fail(
            QStringLiteral("soubor je zkrácený: hlavička udává %1 záznamů, soubor jich obsahuje jen %2.")
                .arg(count)
                .arg(present));
    if (count > qint64(limits::kMaxRows))
        return fail(QStringLiteral("soubor má více než %1 záznamů.").arg(limits::kMaxRows));
    recordCount_ = count;
    recordLength_ = int(recordLength);
    return true;
}

bool DbfSource::open() {
    if (opened_ || failed_)
        return opened_;
    const QFileInfo info(path_);
    if (!info.exists())
        return fail(QStringLiteral("soubor neexistuje."));
    if (info.isDir())
        return fail(QStringLiteral("je to složka, ne soubor."));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("soubor nelze otevřít (%1).").arg(file.errorString()));
    const qint64 fileSize = file.size();
    if (fileSize == 0)
        return fail(QStringLiteral("soubor je prázdný."));
    if (fileSize < kFileHeader)
        return fail(QStringLiteral("soubor je zkrácený, nemá celou hlavičku."));
    // The header length is a 16-bit field, so this is at most 64 KiB.
    QByteArray head = file.read(kFileHeader);
    const qint64 headerLength = head.size() == kFileHeader ? little16(head, 8) : 0;
    if (headerLength > kFileHeader)
        head += file.read(std::min(headerLength, fileSize) - kFileHeader);
    if (head.size() < kFileHeader || (headerLength <= fileSize && head.size() < headerLength))
        return fail(QStringLiteral("soubor nelze číst (%1).").arg(file.errorString()));
    file.close();
    if (!checkHeader(head, fileSize))
        return false;

    encoding_ = codePage(static_cast<unsigned char>(head[29]));
    decoder_ = std::make_unique<TextDecoder>(encoding_);
    if (!decoder_->valid())
        return fail(QStringLiteral("kódování souboru není v tomto systému k dispozici."));
    columns_.clear();
    for (const Field& field : fields_) {
        // A field without a name can still be chosen by its number.
        const QString name = decoder_->decode(field.name).trimmed();
        columns_.append(name.isEmpty() ? QStringLiteral("F%1").arg(columns_.size() + 1) : name);
    }

    handle_.reset(openDbf(path_));
    if (!handle_)
        return fail(QStringLiteral("soubor nelze otevřít jako tabulku dBase."));
    const auto handle = static_cast<DBFHandle>(handle_.get());
    // The library read the header on its own; a file changed since the check
    // would make the two disagree.
    if (DBFGetRecordCount(handle) != recordCount_ || DBFGetFieldCount(handle) != qsizetype(fields_.size()))
        return fail(QStringLiteral("soubor se během čtení změnil."));
    opened_ = true;
    return true;
}

QStringList DbfSource::tables() const {
    return {QFileInfo(path_).completeBaseName()};
}

QString DbfSource::defaultTable() const {
    return tables().constFirst();
}

bool DbfSource::openTable(const QString& table, bool) {
    if (!open())
        return false;
    if (table != defaultTable())
        return fail(QStringLiteral("tabulka \"%1\" v souboru není.").arg(table));
    next_ = 0;
    rowNumber_ = 0;
    tableOpen_ = true;
    return true;
}

bool DbfSource::convert(const Field& field, QByteArrayView bytes, Value& value) {
    const QByteArrayView trimmed = trimmedEnd(bytes);
    // Binary cells are shown as their bytes in hex.
    const auto unreadable = [&](const QString& what, bool binary = false) {
        const QString shown = binary ? QString::fromLatin1(bytes.toByteArray().toHex(' '))
                                     : decoder_->decode(trimmed).trimmed();
        return fail(QStringLiteral("záznam %1, pole %2: hodnotu \"%3\" nelze přečíst jako %4.")
                        .arg(rowNumber_)
                        .arg(columns_[&field - fields_.data()], shown, what));
    };
    switch (field.type) {
    case 'N':
    case 'F': {
        QByteArray digits = trimmed.trimmed().toByteArray();
        if (digits.isEmpty()) {
            value = Value();
            return true;
        }
        if (!digits.contains('.'))
            digits.replace(',', '.');
        bool ok = false;
        const double number = digits.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return unreadable(QStringLiteral("číslo"));
        value = Value::number(number);
        return true;
    }
    case 'L': {
        const QByteArrayView flag = trimmed.trimmed();
        if (flag.isEmpty() || flag == "?") {
            value = Value();
            return true;
        }
        if (flag.size() == 1 && QByteArrayView("TtYy").contains(flag[0])) {
            value = Value::boolean(true);
            return true;
        }
        if (flag.size() == 1 && QByteArrayView("FfNn").contains(flag[0])) {
            value = Value::boolean(false);
            return true;
        }
        return unreadable(QStringLiteral("logickou hodnotu"));
    }
    case 'D': {
        const QByteArrayView digits = trimmed.trimmed();
        if (digits.isEmpty() || digits == "00000000") {
            value = Value();
            return true;
        }
        const QDate date = QDate::fromString(QLatin1StringView(digits), QStringLiteral("yyyyMMdd"));
        if (digits.size() != 8 || !date.isValid())
            return unreadable(QStringLiteral("datum"));
        value = Value::date(date);
        return true;
    }
    case 'I':
        if (bytes.size() != 4)
            break;
        value = Value::number(qint32(little32(bytes, 0)));
        return true;
    case 'Y':
        if (bytes.size() != 8)
            break;
        // Ten-thousandths of the currency unit.
        value = Value::number(double(qint64(little64(bytes))) / 10000.0);
        return true;
    case 'T': {
        if (bytes.size() != 8)
            break;
        const qint32 day = qint32(little32(bytes, 0));
        const qint32 ms = qint32(little32(bytes, 4));
        if (day == 0 && ms == 0) {
            value = Value();
            return true;
        }
        const QDate date = QDate::fromJulianDay(day);
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
        if (!date.isValid() || !time.isValid())
            return unreadable(QStringLiteral("datum a čas"), true);
        value = Value::date(date, time);
        return true;
    }
    case 'B':
        // Eight bytes are a binary double; ten digits are a memo block number.
        if (bytes.size() == 8) {
            double number = 0;
            const quint64 bits = little64(bytes);
            std::memcpy(&number, &bits, sizeof number);
            if (!std::isfinite(number))
                return unreadable(QStringLiteral("číslo"), true);
            value = Value::number(number);
            return true;
        }
        value = Value();
        return true;
    case 'M':
    case 'G':
    case 'P':
        // Only a block number into a separate memo file, which is not read.
        value = Value();
        return true;
    default:
        break;
    }
    value = trimmed.isEmpty() ? Value() : Value::text(decoder_->decode(trimmed));
    return true;
}

Source::Read DbfSource::readRow(Row& row) {
    if (failed_ || !tableOpen_)
        return failed_ ? Read::Failed : Read::End;
    const auto handle = static_cast<DBFHandle>(handle_.get());
    while (next_ < recordCount_) {
        const char* tuple = DBFReadTuple(handle, int(next_));
        if (!tuple) {
            fail(QStringLiteral("záznam %1 nelze přečíst.").arg(next_ + 1));
            return Read::Failed;
        }
        // The library reuses its buffer for the next record.
        const QByteArray record(tuple, recordLength_);
        ++next_;
        if (record[0] == kDeleted)
            continue;
        rowNumber_ = next_;
        row.clear();
        row.reserve(qsizetype(fields_.size()));
        for (const Field& field : fields_) {
            Value value;
            if (!convert(field, QByteArrayView(record).sliced(field.offset, field.width), value))
                return Read::Failed;
            row.append(std::move(value));
        }
        return Read::Row;
    }
    return Read::End;
}

} // namespace orv::importing

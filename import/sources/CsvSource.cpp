#include "import/sources/CsvSource.h"

#include "import/sources/Limits.h"

#include <QFileInfo>

#include <csv.h>

#include <cstdlib>
#include <cstring>

namespace orv::importing {

namespace {

constexpr qint64 kChunk = 256 * 1024;
// The parser grows a cell's buffer by this much at a time.
constexpr std::size_t kBlock = 64 * 1024;
// libcsv's parser states that matter here (csv.h keeps them private).
constexpr int kRowNotBegun = 0;
constexpr int kFieldBegun = 2;

// libcsv's allocation hook carries no context; the parser runs on one thread
// at a time per reader, so a thread-local flag tells the refusal apart from a
// real lack of memory.
thread_local bool tl_cellTooLong = false;

void* boundedRealloc(void* block, std::size_t size) {
    // libcsv asks for room before looking at the byte after a cell, so a
    // full-length cell needs one byte more; onCell judges the exact length.
    if (size > limits::kMaxCellBytes + 1) {
        tl_cellTooLong = true;
        return nullptr;
    }
    return std::realloc(block, size);
}

// The delimiter a file uses, told from its first line: ";" first, as the
// program's own exports and Czech spreadsheets write it.
// Spaces around an unquoted cell belong to it: a key is compared as typed.
int noSpace(unsigned char) {
    return 0;
}

char guessDelimiter(QByteArrayView head) {
    bool semicolon = false, tab = false, comma = false, quoted = false;
    for (const char c : head) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ';')
            semicolon = true;
        else if (c == '\t')
            tab = true;
        else if (c == ',')
            comma = true;
    }
    if (semicolon)
        return ';';
    if (tab)
        return '\t';
    if (comma)
        return ',';
    return ';';
}

} // namespace

CsvSource::CsvSource(QString path, Options options)
    : FileSource(std::move(path)), options_(options), parser_(std::make_unique<csv_parser>()) {}

CsvSource::~CsvSource() {
    if (tableOpen_)
        csv_free(parser_.get());
}

bool CsvSource::open() {
    if (opened_ || failed_)
        return opened_;
    const QFileInfo info(path_);
    if (!info.exists())
        return fail(QStringLiteral("soubor neexistuje."));
    if (info.isDir())
        return fail(QStringLiteral("je to složka, ne soubor."));
    file_.setFileName(path_);
    if (!file_.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("soubor nelze otevřít (%1).").arg(file_.errorString()));

    const QByteArray head = file_.read(kChunk);
    if (head.isEmpty() && file_.error() != QFileDevice::NoError)
        return fail(QStringLiteral("soubor nelze číst (%1).").arg(file_.errorString()));
    const ByteOrderMark bom = byteOrderMark(head);
    if (bom.kind == ByteOrderMark::Kind::Utf16LE || bom.kind == ByteOrderMark::Kind::Utf16BE)
        return fail(
            QStringLiteral("soubor je v kódování UTF-16; uložte jej jako text v UTF-8 nebo Windows-1250."));
    dataStart_ = bom.length;
    if (head.size() <= dataStart_)
        return fail(QStringLiteral("soubor je prázdný."));

    if (bom.kind == ByteOrderMark::Kind::Utf8) {
        encoding_ = Encoding::Utf8;
    } else if (options_.encoding != Encoding::Detect) {
        encoding_ = options_.encoding;
    } else {
        // Valid UTF-8 throughout, else the Windows page Czech offices save in.
        Utf8Check check;
        check.feed(head);
        while (check.valid() && !file_.atEnd()) {
            const QByteArray chunk = file_.read(kChunk);
            if (chunk.isEmpty() && file_.error() != QFileDevice::NoError)
                return fail(QStringLiteral("soubor nelze číst (%1).").arg(file_.errorString()));
            check.feed(chunk);
        }
        encoding_ = check.valid() ? Encoding::Utf8 : Encoding::Windows1250;
    }
    decoder_ = std::make_unique<TextDecoder>(encoding_);
    if (!decoder_->valid())
        return fail(QStringLiteral("kódování souboru není v tomto systému k dispozici."));
    delimiter_ =
        options_.delimiter ? options_.delimiter : guessDelimiter(QByteArrayView(head).sliced(dataStart_));
    opened_ = true;
    return true;
}

QStringList CsvSource::tables() const {
    // The name a text file's table has always had: its file name with the
    // dots replaced.
    return {QFileInfo(path_).fileName().replace(u'.', u'#')};
}

QString CsvSource::defaultTable() const {
    return tables().constFirst();
}

void CsvSource::resetParser() {
    if (tableOpen_)
        csv_free(parser_.get());
    csv_init(parser_.get(), 0);
    csv_set_delim(parser_.get(), static_cast<unsigned char>(delimiter_));
    csv_set_realloc_func(parser_.get(), boundedRealloc);
    csv_set_space_func(parser_.get(), noSpace);
    csv_set_blk_size(parser_.get(), kBlock);
    tableOpen_ = true;
}

bool CsvSource::openTable(const QString& table, bool header) {
    if (!opened_ || failed_)
        return false;
    if (table != defaultTable())
        return fail(QStringLiteral("tabulka \"%1\" v souboru není.").arg(table));
    resetParser();
    if (!file_.seek(dataStart_))
        return fail(QStringLiteral("soubor nelze číst (%1).").arg(file_.errorString()));
    atEnd_ = false;
    current_.clear();
    currentBytes_ = 0;
    line_ = currentLine_ = 1;
    afterCr_ = false;
    rowsParsed_ = 0;
    queue_.clear();
    rowNumber_ = 0;
    columns_.clear();
    header_ = header;
    if (!header)
        return true;

    if (!fillQueue())
        return false;
    if (queue_.empty())
        return fail(QStringLiteral("soubor neobsahuje žádné řádky."));
    for (const Value& name : queue_.front().cells) {
        const QString text = name.toText().trimmed();
        if (text.isEmpty())
            break;
        columns_.append(text);
    }
    queue_.pop_front();
    if (columns_.isEmpty())
        return fail(QStringLiteral("první řádek neobsahuje názvy sloupců."));
    return true;
}

Source::Read CsvSource::readRow(Row& row) {
    if (!tableOpen_ || failed_ || !fillQueue())
        return Read::Failed;
    if (queue_.empty())
        return Read::End;
    Parsed parsed = std::move(queue_.front());
    queue_.pop_front();
    rowNumber_ = parsed.line;
    row = std::move(parsed.cells);
    if (header_)
        row.resize(columns_.size());
    return Read::Row;
}

// Parses until a whole record is waiting or the file ends.
bool CsvSource::fillQueue() {
    while (queue_.empty() && !atEnd_ && !failed_) {
        const QByteArray chunk = file_.read(kChunk);
        if (chunk.isEmpty()) {
            if (file_.error() != QFileDevice::NoError)
                return fail(QStringLiteral("soubor nelze číst (%1).").arg(file_.errorString()));
            finish();
            break;
        }
        feed(chunk.constData(), chunk.size());
    }
    return !failed_;
}

// Feeds one chunk a line at a time, so that the line where each record
// starts is known for messages.  Lines end in LF, CR LF or a lone CR (older
// Mac spreadsheets).
void CsvSource::feed(const char* data, qsizetype size) {
    qsizetype pos = 0;
    while (pos < size && !failed_) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const bool lineEnds = end < size;
        if (lineEnds)
            ++end;
        if (parser_->pstate == kRowNotBegun && current_.isEmpty())
            currentLine_ = line_;
        tl_cellTooLong = false;
        const std::size_t length = static_cast<std::size_t>(end - pos);
        if (csv_parse(parser_.get(), data + pos, length, onCell, onRowEnd, this) != length && !failed_) {
            if (tl_cellTooLong)
                fail(QStringLiteral("na řádku %1 je buňka delší než %2 bajtů.")
                         .arg(currentLine_)
                         .arg(limits::kMaxCellBytes));
            else
                fail(QStringLiteral("chyba při čtení na řádku %1 (%2).")
                         .arg(currentLine_)
                         .arg(QString::fromUtf8(csv_strerror(csv_error(parser_.get())))));
        }
        if (lineEnds) {
            const char last = data[end - 1];
            // The LF of a CR LF pair ends no second line.
            if (!(last == '\n' && afterCr_ && length == 1))
                ++line_;
            afterCr_ = last == '\r';
        } else if (length > 0) {
            afterCr_ = false;
        }
        pos = end;
    }
}

void CsvSource::finish() {
    atEnd_ = true;
    // A quote still open at the end: lenient parsing has taken everything
    // after it as one cell.
    if (parser_->quoted && parser_->pstate == kFieldBegun) {
        fail(QStringLiteral("uvozovky otevřené na řádku %1 nejsou uzavřeny.").arg(currentLine_));
        return;
    }
    csv_fini(parser_.get(), onCell, onRowEnd, this);
}

void CsvSource::onCell(void* data, size_t size, void* self) {
    auto* source = static_cast<CsvSource*>(self);
    if (source->failed_)
        return;
    if (size > limits::kMaxCellBytes) {
        source->fail(QStringLiteral("na řádku %1 je buňka delší než %2 bajtů.")
                         .arg(source->currentLine_)
                         .arg(limits::kMaxCellBytes));
        return;
    }
    if (static_cast<std::size_t>(source->current_.size()) >= limits::kMaxColumns) {
        source->fail(QStringLiteral("řádek %1 má více než %2 sloupců.")
                         .arg(source->currentLine_)
                         .arg(limits::kMaxColumns));
        return;
    }
    source->currentBytes_ += size;
    if (source->currentBytes_ > limits::kMaxRowBytes) {
        source->fail(QStringLiteral("řádek %1 je delší než %2 bajtů.")
                         .arg(source->currentLine_)
                         .arg(limits::kMaxRowBytes));
        return;
    }
    source->current_.append(size == 0 ? Value()
                                      : Value::text(source->decoder_->decode(QByteArrayView(
                                            static_cast<const char*>(data), qsizetype(size)))));
}

void CsvSource::onRowEnd(int, void* self) {
    auto* source = static_cast<CsvSource*>(self);
    if (source->failed_)
        return;
    if (++source->rowsParsed_ > limits::kMaxRows) {
        source->fail(QStringLiteral("soubor má více než %1 řádků.").arg(limits::kMaxRows));
        return;
    }
    source->queue_.push_back({std::move(source->current_), source->currentLine_});
    source->current_.clear();
    source->currentBytes_ = 0;
}

} // namespace orv::importing

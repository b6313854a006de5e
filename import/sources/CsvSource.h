#pragma once

#include "import/sources/Source.h"
#include "import/sources/TextEncoding.h"

#include <QFile>

#include <deque>
#include <memory>

struct csv_parser;

namespace orv::importing {

// A delimited text file: one table named after the file.  Read in chunks, so
// a file of any size costs the memory of one chunk and one row; quoted cells
// may hold delimiters and line breaks.  Parsing is lenient (a quotation mark
// inside an unquoted cell, as in 1/2", is text), but a quote opened and never
// closed is refused: it would swallow the rest of the file.
class CsvSource final : public FileSource {
public:
    struct Options {
        Encoding encoding = Encoding::Detect;
        // 0: ";" when the first line holds one, else tab, else comma.
        char delimiter = 0;
    };

    explicit CsvSource(QString path, Options options);
    explicit CsvSource(QString path) : CsvSource(std::move(path), Options{}) {}
    ~CsvSource() override;

    // Checks the file and settles its code page and delimiter.
    bool open();

    Encoding encoding() const { return encoding_; }
    char delimiter() const { return delimiter_; }

    QStringList tables() const override;
    QString defaultTable() const override;
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }

private:
    struct Parsed {
        Row cells;
        qint64 line = 0;
    };

    bool fillQueue();
    void feed(const char* data, qsizetype size);
    void finish();
    void resetParser();
    static void onCell(void* data, size_t size, void* self);
    static void onRowEnd(int terminator, void* self);

    Options options_;
    QFile file_;
    Encoding encoding_ = Encoding::Utf8;
    char delimiter_ = ';';
    qint64 dataStart_ = 0;
    std::unique_ptr<TextDecoder> decoder_;
    std::unique_ptr<csv_parser> parser_;
    bool opened_ = false;
    bool tableOpen_ = false;
    bool atEnd_ = false;
    QStringList columns_;
    bool header_ = true;

    // The record being parsed and the ones complete but not yet read.
    Row current_;
    std::size_t currentBytes_ = 0;
    qint64 currentLine_ = 1;
    qint64 line_ = 1;
    bool afterCr_ = false;
    std::size_t rowsParsed_ = 0;
    std::deque<Parsed> queue_;
    qint64 rowNumber_ = 0;
};

} // namespace orv::importing

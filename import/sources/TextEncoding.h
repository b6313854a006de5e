#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace orv::importing {

// Code pages Czech files arrive in.  Detect chooses among the first three by
// content; the DOS pages and ISO-8859-2 cannot be told from Windows-1250
// reliably and come only on request (a dBase language byte, a .cpg file, the
// user's choice).
enum class Encoding { Detect, Utf8, Windows1250, Cp852, Iso8859_2, Kamenicky };

// A byte-order mark at the start of a text, and how long it is.
struct ByteOrderMark {
    enum class Kind { None, Utf8, Utf16LE, Utf16BE } kind = Kind::None;
    int length = 0;
};
ByteOrderMark byteOrderMark(QByteArrayView head);

// Incremental check that a text is well-formed UTF-8, fed in chunks of any
// size (a character may span two chunks).
class Utf8Check {
public:
    void feed(QByteArrayView chunk);
    // True when everything fed so far forms whole, valid characters.
    bool valid() const { return !failed_ && pending_ == 0; }

private:
    bool failed_ = false;
    int pending_ = 0;  // continuation bytes still expected
    unsigned min_ = 0; // smallest code point the current sequence may encode
    unsigned point_ = 0;
};

// Decodes pieces of text in one code page.  Single-byte pages keep no state
// between pieces; UTF-8 pieces must be whole characters (a cell, a line).
class TextDecoder {
public:
    // Detect is not a code page: pass what detection chose.
    explicit TextDecoder(Encoding encoding);
    QString decode(QByteArrayView bytes);
    bool valid() const;

private:
    Encoding encoding_;
    std::optional<QStringDecoder> decoder_;
};

// The Kamenický page: ASCII below 0x80, the table above it.
QString decodeKamenicky(QByteArrayView bytes);

} // namespace orv::importing

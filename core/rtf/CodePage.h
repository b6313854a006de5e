#pragma once

// Windows code pages as RTF uses them: \fcharsetN and \ansicpgN name them,
// \'hh bytes are encoded in them.  Internal to the RTF converter.

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace orv::rtf::detail {

// The code page of a Windows character set, or 0 when the charset does not
// name one (DEFAULT_CHARSET and unknown values: use the document's code page).
int codePageForCharset(int charset);

bool isDoubleByteCodePage(int codePage);
bool isLeadByte(int codePage, unsigned char byte);

// Decoders and single-byte encoding tables, created on first use.
class CodePages {
public:
    CodePages();
    ~CodePages();
    CodePages(const CodePages&) = delete;
    CodePages& operator=(const CodePages&) = delete;

    // Bytes of one code page as Unicode; an unknown code page is read as
    // Windows-1252.  Bytes the code page does not define become U+FFFD.
    QString decode(int codePage, QByteArrayView bytes);

    // For a single-byte code page: the byte of each non-ASCII character it
    // holds.  Empty for double-byte and unknown code pages.
    const QHash<char16_t, unsigned char>& encodeTable(int codePage);

private:
    struct Decoder;
    Decoder& decoder(int codePage);

    std::map<int, std::unique_ptr<Decoder>> decoders_;
    std::map<int, QHash<char16_t, unsigned char>> tables_;
};

} // namespace orv::rtf::detail

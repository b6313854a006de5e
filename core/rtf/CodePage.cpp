/*
 * Maps RTF character-set numbers to Windows code pages, recognises double-byte lead bytes, and
 * keeps decoders and reverse tables per code page in CodePages. decoder() builds a QStringDecoder
 * on first request through makeDecoder and caches it by code page. decode() resets and reuses that
 * decoder. encodeTable() decodes each high byte once through decode() into a character-to-byte
 * map, which is cached the same way.
 */
#include "core/rtf/CodePage.h"

#include <QStringDecoder>

#include <array>

namespace orv::rtf::detail {

// Charset 1 and every value not listed give 0, so callers fall back to the document's code page.
int codePageForCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252; // ANSI
    case 2:
        return 1252; // symbol fonts: their bytes are glyph indices; keep them readable
    case 77:
        return 10000; // Macintosh Roman
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Korean
    case 130:
        return 1361; // Johab
    case 134:
        return 936; // GB2312 / GBK
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    case 255:
        return 437; // OEM
    default:
        return 0;
    }
}

bool isDoubleByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// A lead byte means the following byte belongs to the same character; single-byte code pages never
// have one.
bool isLeadByte(int codePage, unsigned char byte) {
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xF9);
    default:
        return false;
    }
}

// Wrapping the decoder lets the header declare it without including QStringDecoder.
struct CodePages::Decoder {
    QStringDecoder decoder;
};

namespace {

// Names ICU knows the code pages by, most specific first.
QStringDecoder makeDecoder(int codePage) {
    // Up to four candidate names, empty ones skipped. For an unlisted page such as 1250 they are
    // windows-1250, cp1250 and IBM1250.
    std::array<QByteArray, 4> names;
    const QByteArray number = QByteArray::number(codePage);
    switch (codePage) {
    case 932:
        names = {"Shift_JIS", "windows-31j", {}, {}};
        break;
    case 936:
        names = {"GBK", "windows-936", {}, {}};
        break;
    case 949:
        names = {"windows-949", "EUC-KR", {}, {}};
        break;
    case 950:
        names = {"Big5", "windows-950", {}, {}};
        break;
    case 1361:
        names = {"Johab", "ibm-1361", {}, {}};
        break;
    case 10000:
        names = {"macintosh", "x-mac-roman", {}, {}};
        break;
    case 65001:
        names = {"UTF-8", {}, {}, {}};
        break;
    default:
        names = {"windows-" + number, "cp" + number, "IBM" + number, {}};
        break;
    }
    for (const QByteArray& name : names) {
        if (name.isEmpty())
            continue;
        // Stateless, so one call never carries a partial sequence into the next; the first name
        // that gives a valid decoder wins.
        QStringDecoder d(name.constData(), QStringDecoder::Flag::Stateless);
        if (d.isValid())
            return d;
    }
    // No name known: Windows-1252 stands in, with Qt's built-in Latin-1 as the last resort.
    QStringDecoder western("windows-1252", QStringDecoder::Flag::Stateless);
    if (western.isValid())
        return western;
    return QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
}

} // namespace

CodePages::CodePages() = default;
CodePages::~CodePages() = default;

CodePages::Decoder& CodePages::decoder(int codePage) {
    // The first request for a code page creates its decoder; later requests reuse the same object.
    auto it = decoders_.find(codePage);
    if (it == decoders_.end())
        it = decoders_.emplace(codePage, std::make_unique<Decoder>(Decoder{makeDecoder(codePage)})).first;
    return *it->second;
}

QString CodePages::decode(int codePage, QByteArrayView bytes) {
    QStringDecoder& d = decoder(codePage).decoder;
    d.resetState();
    return d.decode(bytes);
}

const QHash<char16_t, unsigned char>& CodePages::encodeTable(int codePage) {
    auto it = tables_.find(codePage);
    if (it != tables_.end())
        return it->second;
    QHash<char16_t, unsigned char> table;
    // Only single-byte pages get entries, because a lone high byte of a double-byte page or of
    // UTF-8 is no whole character.
    if (!isDoubleByteCodePage(codePage) && codePage != 65001) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString s = decode(codePage, QByteArrayView(&byte, 1));
            // The first byte for a character wins, so the lower of two bytes decoding alike is
            // kept. Undefined bytes (U+FFFD) and multi-unit results are left out.
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter && !table.contains(s[0].unicode()))
                table.insert(s[0].unicode(), static_cast<unsigned char>(b));
        }
    }
    // An empty table is cached too, so the loop runs once per code page.
    return tables_.emplace(codePage, std::move(table)).first->second;
}

} // namespace orv::rtf::detail

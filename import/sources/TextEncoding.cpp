#include "import/sources/TextEncoding.h"

#include <array>

namespace orv::importing {

ByteOrderMark byteOrderMark(QByteArrayView head) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
    if (head.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return {ByteOrderMark::Kind::Utf8, 3};
    if (head.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
        return {ByteOrderMark::Kind::Utf16LE, 2};
    if (head.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
        return {ByteOrderMark::Kind::Utf16BE, 2};
    return {};
}

void Utf8Check::feed(QByteArrayView chunk) {
    for (const char ch : chunk) {
        if (failed_)
            return;
        const unsigned c = static_cast<unsigned char>(ch);
        if (pending_ > 0) {
            if ((c & 0xC0) != 0x80) {
                failed_ = true;
                return;
            }
            point_ = (point_ << 6) | (c & 0x3F);
            if (--pending_ == 0 &&
                (point_ < min_ || point_ > 0x10FFFF || (point_ >= 0xD800 && point_ <= 0xDFFF)))
                failed_ = true;
            continue;
        }
        if (c < 0x80)
            continue;
        if ((c & 0xE0) == 0xC0) {
            pending_ = 1, min_ = 0x80, point_ = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            pending_ = 2, min_ = 0x800, point_ = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            pending_ = 3, min_ = 0x10000, point_ = c & 0x07;
        } else {
            failed_ = true;
        }
    }
}

namespace {

// Kamenický bytes 0x80-0xFF: Czech and Slovak letters in the places of the
// similar-looking letters of the US DOS page (0x80-0xAF), and that page's
// box drawing, Greek and mathematical signs unchanged above.
constexpr std::array<char16_t, 128> kKamenicky = {
    // 0x80
    0x010C,
    0x00FC,
    0x00E9,
    0x010F,
    0x00E4,
    0x010E,
    0x0164,
    0x010D,
    0x011B,
    0x011A,
    0x0139,
    0x00CD,
    0x013E,
    0x013A,
    0x00C4,
    0x00C1,
    // 0x90
    0x00C9,
    0x017E,
    0x017D,
    0x00F4,
    0x00F6,
    0x00D3,
    0x016F,
    0x00DA,
    0x00FD,
    0x00D6,
    0x00DC,
    0x0160,
    0x013D,
    0x00DD,
    0x0158,
    0x0165,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x0148,
    0x0147,
    0x016E,
    0x00D4,
    0x0161,
    0x0159,
    0x0155,
    0x0154,
    0x00BC,
    0x00A7,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

} // namespace

QString decodeKamenicky(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes) {
        const unsigned c = static_cast<unsigned char>(ch);
        *dst++ = c < 0x80 ? QChar(c) : QChar(kKamenicky[c - 0x80]);
    }
    return out;
}

TextDecoder::TextDecoder(Encoding encoding) : encoding_(encoding) {
    switch (encoding) {
    case Encoding::Detect:
    case Encoding::Utf8:
        encoding_ = Encoding::Utf8;
        decoder_.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        break;
    case Encoding::Windows1250:
        decoder_.emplace("windows-1250", QStringDecoder::Flag::Stateless);
        break;
    case Encoding::Cp852:
        decoder_.emplace("ibm-852", QStringDecoder::Flag::Stateless);
        break;
    case Encoding::Iso8859_2:
        decoder_.emplace("ISO-8859-2", QStringDecoder::Flag::Stateless);
        break;
    case Encoding::Kamenicky:
        break;
    }
}

bool TextDecoder::valid() const {
    return encoding_ == Encoding::Kamenicky || (decoder_ && decoder_->isValid());
}

QString TextDecoder::decode(QByteArrayView bytes) {
    if (encoding_ == Encoding::Kamenicky)
        return decodeKamenicky(bytes);
    return decoder_->decode(bytes);
}

} // namespace orv::importing

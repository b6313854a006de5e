#include "import/sources/TextEncoding.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace orv::importing;

namespace {

QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray out;
    for (unsigned char c : list)
        out.append(static_cast<char>(c));
    return out;
}

} // namespace

TEST(Utf8Check, TellsWellFormedTextFromOtherPages) {
    struct Case {
        const char* what;
        QByteArray text;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "Katalog;Popis", true},
        {"Czech letters", QByteArray("\xC5\xBEluť"), true},
        {"four-byte character", bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {"cut in the middle of a character", bytes({'a', 0xC5}), false},
        {"stray continuation byte", bytes({'a', 0x80, 'b'}), false},
        {"overlong form of /", bytes({0xC0, 0xAF}), false},
        {"surrogate", bytes({0xED, 0xA0, 0x80}), false},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {"Windows-1250 š", bytes({'p', 'o', 0x9A, 'e'}), false},
        {"ISO-8859-2 ž before ASCII", bytes({0xBE, 'l', 'u'}), false},
    };
    for (const Case& c : cases) {
        Utf8Check whole;
        whole.feed(c.text);
        EXPECT_EQ(whole.valid(), c.valid) << c.what;
        // A character split between two reads is judged the same.
        Utf8Check byByte;
        for (char ch : c.text)
            byByte.feed(QByteArrayView(&ch, 1));
        EXPECT_EQ(byByte.valid(), c.valid) << c.what << " fed byte by byte";
    }
}

TEST(ByteOrderMark, IsRecognisedWithItsLength) {
    EXPECT_EQ(byteOrderMark(bytes({0xEF, 0xBB, 0xBF, 'a'})).length, 3);
    EXPECT_EQ(byteOrderMark(bytes({0xEF, 0xBB, 0xBF})).kind, ByteOrderMark::Kind::Utf8);
    EXPECT_EQ(byteOrderMark(bytes({0xFF, 0xFE, 'a', 0})).kind, ByteOrderMark::Kind::Utf16LE);
    EXPECT_EQ(byteOrderMark(bytes({0xFE, 0xFF, 0, 'a'})).kind, ByteOrderMark::Kind::Utf16BE);
    EXPECT_EQ(byteOrderMark(bytes({0xEF, 0xBB})).kind, ByteOrderMark::Kind::None);
    EXPECT_EQ(byteOrderMark("Katalog").length, 0);
}

// The same Czech words as each code page stores them (bytes from Python's
// codecs, Kamenický from the published code page).
TEST(TextDecoder, ReadsCzechInEveryCodePage) {
    const QString words = QStringLiteral("Příliš žluťoučký kůň");
    struct Case {
        Encoding encoding;
        QByteArray stored;
    };
    const Case cases[] = {
        {Encoding::Utf8, words.toUtf8()},
        {Encoding::Windows1250, bytes({0x50, 0xf8, 0xed, 0x6c, 0x69, 0x9a, 0x20, 0x9e, 0x6c, 0x75,
                                       0x9d, 0x6f, 0x75, 0xe8, 0x6b, 0xfd, 0x20, 0x6b, 0xf9, 0xf2})},
        {Encoding::Cp852, bytes({0x50, 0xfd, 0xa1, 0x6c, 0x69, 0xe7, 0x20, 0xa7, 0x6c, 0x75,
                                 0x9c, 0x6f, 0x75, 0x9f, 0x6b, 0xec, 0x20, 0x6b, 0x85, 0xe5})},
        {Encoding::Iso8859_2, bytes({0x50, 0xf8, 0xed, 0x6c, 0x69, 0xb9, 0x20, 0xbe, 0x6c, 0x75,
                                     0xbb, 0x6f, 0x75, 0xe8, 0x6b, 0xfd, 0x20, 0x6b, 0xf9, 0xf2})},
        {Encoding::Kamenicky, bytes({0x50, 0xa9, 0xa1, 0x6c, 0x69, 0xa8, 0x20, 0x91, 0x6c, 0x75,
                                     0x9f, 0x6f, 0x75, 0x87, 0x6b, 0x98, 0x20, 0x6b, 0x96, 0xa4})},
    };
    for (const Case& c : cases) {
        TextDecoder decoder(c.encoding);
        ASSERT_TRUE(decoder.valid()) << int(c.encoding);
        EXPECT_EQ(decoder.decode(c.stored), words) << int(c.encoding);
    }
}

TEST(Kamenicky, HasEveryCzechCapitalAndLowerLetter) {
    // "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY" and "úpěl ďábelské ódy".
    const QByteArray upper = bytes({'P',  0x9e, 0x8b, 'L', 'I', 0x9b, ' ',  0x92, 'L',  'U',  0x86, 'O', 'U',
                                    0x80, 'K',  0x9d, ' ', 'K', 0xa6, 0xa5, ' ',  0x97, 'P',  0x89, 'L', ' ',
                                    0x85, 0x8f, 'B',  'E', 'L', 'S',  'K',  0x90, ' ',  0x95, 'D',  'Y'});
    EXPECT_EQ(decodeKamenicky(upper), QStringLiteral("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY"));
    const QByteArray lower =
        bytes({0xa3, 'p', 0x88, 'l', ' ', 0x83, 0xa0, 'b', 'e', 'l', 's', 'k', 0x82, ' ', 0xa2, 'd', 'y'});
    EXPECT_EQ(decodeKamenicky(lower), QStringLiteral("úpěl ďábelské ódy"));
}

TEST(Kamenicky, KeepsTheUsDosPageAboveTheLetters) {
    QStringDecoder us("IBM437", QStringDecoder::Flag::Stateless);
    if (!us.isValid())
        GTEST_SKIP() << "no IBM437 decoder to compare with";
    for (int c = 0xB0; c <= 0xFF; ++c) {
        // ICU reads 0xE6 as the Greek mu; the published page has the micro sign.
        if (c == 0xE6)
            continue;
        const char byte = static_cast<char>(c);
        EXPECT_EQ(decodeKamenicky(QByteArrayView(&byte, 1)), us.decode(QByteArrayView(&byte, 1)))
            << std::hex << c;
    }
    EXPECT_EQ(decodeKamenicky("\xE6"), QStringLiteral("\u00B5"));
    EXPECT_EQ(decodeKamenicky("Katalog;~"), QStringLiteral("Katalog;~"));
}

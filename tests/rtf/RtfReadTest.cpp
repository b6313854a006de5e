#include "core/rtf/Rtf.h"
#include "tests/rtf/RtfTestUtil.h"

#include <QColor>

namespace orv::rtf::test {
namespace {

// block is the paragraph index at which the fixture holds kCzech; in charsets.rtf another
// paragraph comes first, so its index is 1.
struct EncodingCase {
    const char* fixture;
    int block;
};

class CzechFromEachEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CzechFromEachEncoding, SentenceComesThroughIntact) {
    const QByteArray bytes = fixture(GetParam().fixture);
    const int block = GetParam().block;

    QTextDocument fromBytes;
    readRtf(bytes, fromBytes);
    // value(block) returns an empty string past the end, so a short document fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(blocks(fromBytes).value(block), kCzech);

    QTextDocument fromString;
    // fromLatin1 maps each byte to the character of the same value, so the string form carries the
    // same escapes and raw bytes and must give the same sentence.
    readRtf(QString::fromLatin1(bytes), fromString);
    EXPECT_EQ(blocks(fromString).value(block), kCzech);

    // The plain-text reader ends paragraphs with '\n', so splitting on it gives the same block
    // index as the document.
    EXPECT_EQ(rtfToPlainText(bytes).split(u'\n').value(block), kCzech);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CzechFromEachEncoding,
                         ::testing::Values(EncodingCase{"richedit_cp1250.rtf", 0},
                                           EncodingCase{"richedit_unicode_uc1.rtf", 0},
                                           EncodingCase{"unicode_uc0.rtf", 0},
                                           EncodingCase{"libreoffice.rtf", 0},
                                           EncodingCase{"charsets.rtf", 1}));

TEST(RtfRead, EscapesFollowTheCharsetOfTheCurrentFont) {
    // \ansicpg1252 in the header; each font's \fcharset (or \cpg) decides.
    QTextDocument doc;
    readRtf(fixture("charsets.rtf"), doc);
    EXPECT_EQ(blocks(doc), QStringList({QStringLiteral("Größe"), kCzech, QStringLiteral("Привет мир"),
                                        QStringLiteral("Καλημέρα"), QStringLiteral("Günaydın"),
                                        QStringLiteral("Labas rytas ąčę"), QStringLiteral("こんにちは"),
                                        QStringLiteral("žluťoučký")}));
    // The font's charset number stays on each run's format under CharsetProperty, different for
    // the Cyrillic run and the Czech run.
    EXPECT_EQ(formatOf(doc, QStringLiteral("Привет")).property(CharsetProperty).toInt(), 204);
    EXPECT_EQ(formatOf(doc, QStringLiteral("Příliš")).property(CharsetProperty).toInt(), 238);
}

TEST(RtfRead, RawBytesAndDoubleByteCharacters) {
    struct Case {
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        // Raw 8-bit text in the font's code page, as some writers leave it.
        {QByteArray("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 P\xf8\xedli\x9a "
                    "\x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1\x62\x65lsk\xe9 \xf3\x64y}"),
         kCzech},
        // A lead byte escaped, its trail byte raw.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'83A\\'82\\'b1}",
         QStringLiteral("アこ")},
        // No \ansicpg: Western.
        {"{\\rtf1\\ansi Gr\\'f6\\'dfe}", QStringLiteral("Größe")},
        // A font without \fcharset takes the document's code page.
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8}", QStringLiteral("При")},
    };
    // Only toPlainText is compared, not formats; the RTF is printed on failure to tell the cases
    // apart.
    for (const Case& c : cases) {
        QTextDocument doc;
        readRtf(c.rtf, doc);
        EXPECT_EQ(doc.toPlainText(), c.text) << c.rtf.constData();
    }
}

TEST(RtfRead, UnicodeTextInTheStringFormIsTakenAsIs) {
    QTextDocument doc;
    // Characters already in the string are taken as they are, although the header names code page
    // 1250.
    readRtf(QStringView(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250 ") + kCzech + QStringLiteral("}")), doc);
    EXPECT_EQ(doc.toPlainText(), kCzech);
}

TEST(RtfRead, RichEditFormatting) {
    QTextDocument doc;
    readRtf(fixture("richedit_cp1250.rtf"), doc);
    ASSERT_EQ(blocks(doc),
              QStringList({kCzech, QStringLiteral("Tučné, kurzíva, podtržené, červená, Times 14."),
                           QStringLiteral("Nabídka"), QStringLiteral("·\tPoložka seznamu")}));

    const QTextCharFormat sentence = formatOf(doc, kCzech);
    EXPECT_EQ(family(sentence), QStringLiteral("Arial CE"));
    EXPECT_DOUBLE_EQ(sentence.fontPointSize(), 10.0);
    EXPECT_EQ(sentence.fontWeight(), QFont::Normal);
    // Text without a colour has no ForegroundBrush property at all, rather than a default brush.
    EXPECT_FALSE(sentence.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(sentence.property(CharsetProperty).toInt(), 238);

    const QTextCharFormat bold = formatOf(doc, QStringLiteral("Tučné"));
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_FALSE(bold.fontItalic());
    EXPECT_TRUE(formatOf(doc, QStringLiteral("kurzíva")).fontItalic());
    EXPECT_EQ(formatOf(doc, QStringLiteral("kurzíva")).fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf(doc, QStringLiteral("podtržené")).fontUnderline());
    // The run after the underlined word must not inherit the underline.
    EXPECT_FALSE(formatOf(doc, QStringLiteral(", červená")).fontUnderline());
    EXPECT_EQ(formatOf(doc, QStringLiteral("červená")).foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat times = formatOf(doc, QStringLiteral("Times 14"));
    EXPECT_EQ(family(times), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(times.fontPointSize(), 14.0);
    // Times 14 follows the red word but carries no colour: the colour ends with its run.
    EXPECT_FALSE(times.hasProperty(QTextFormat::ForegroundBrush));

    const QTextBlock heading = doc.findBlockByNumber(2);
    // Masked to the horizontal bits so vertical alignment flags do not affect the comparison.
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat nabidka = formatOf(doc, QStringLiteral("Nabídka"));
    EXPECT_EQ(nabidka.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(nabidka.fontPointSize(), 16.0);
    EXPECT_EQ(nabidka.foreground().color(), QColor(0, 0, 128));

    // \pard resets the centring; the list item keeps its indents.
    const QTextBlockFormat item = doc.findBlockByNumber(3).blockFormat();
    EXPECT_EQ(item.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // A left margin of 48 with a first-line indent of -24 is a hanging indent: the bullet and tab
    // start at 24, and later lines start at 48.
    EXPECT_DOUBLE_EQ(item.leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(item.textIndent(), -24.0);
}

TEST(RtfRead, LibreOfficeFormatting) {
    QTextDocument doc;
    readRtf(fixture("libreoffice.rtf"), doc);
    ASSERT_EQ(blocks(doc), QStringList({kCzech, QStringLiteral("Obyčejný tučný a modrá kurzíva a zelená")}));
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const QTextCharFormat plain = formatOf(doc, QStringLiteral("Obyčejný"));
    EXPECT_EQ(family(plain), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(plain.fontPointSize(), 12.0);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(doc, QStringLiteral("tučný")).fontWeight(), QFont::Bold);
    // This run begins right after the bold word, so its normal weight shows the bold ended there.
    EXPECT_EQ(formatOf(doc, QStringLiteral(" a modrá")).fontWeight(), QFont::Normal);

    const QTextCharFormat blue = formatOf(doc, QStringLiteral("modrá kurzíva"));
    EXPECT_TRUE(blue.fontItalic());
    EXPECT_EQ(blue.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(family(blue), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(blue.fontPointSize(), 14.0);

    const QTextCharFormat green = formatOf(doc, QStringLiteral("zelená"));
    EXPECT_TRUE(green.fontUnderline());
    EXPECT_EQ(green.foreground().color(), QColor(0, 128, 0));
}

TEST(RtfRead, DestinationsPicturesAndFieldsLeaveTheTextAlone) {
    QTextDocument doc;
    readRtf(fixture("destinations.rtf"), doc);
    // Skipped groups, picture data and field instructions leave no text, while a field's result
    // stays. The last block expects soft hyphen, no-break space and non-breaking hyphen as their
    // Unicode characters.
    EXPECT_EQ(blocks(doc), QStringList({QStringLiteral("Začátek  konec."), QStringLiteral("Obrázek:|"),
                                        QStringLiteral("Binární:"), QStringLiteral("Odkaz: web a výsledek."),
                                        QStringLiteral("Unicode verze č"),
                                        QStringLiteral("část\u00ADka\u00A0100\u20112 –—•‘’“”")}));
}

TEST(RtfRead, UnicodeBeyondTheCodePage) {
    QTextDocument doc;
    readRtf(fixture("richedit_unicode_uc1.rtf"), doc);
    // The second paragraph holds characters outside the code page, among them an emoji that needs
    // a surrogate pair.
    EXPECT_EQ(blocks(doc).value(1), QStringLiteral("€ 100 – 😀"));
}

TEST(RtfRead, UnicodeEscapesOutsideUtf16BecomeReplacementCharacters) {
    const QString bad(QChar::ReplacementCharacter);
    struct Case {
        QByteArray escapes; // between "x" and "y"
        QString expected;
    };
    const Case cases[] = {
        {"\\u345?", QStringLiteral("ř")},
        {"\\u-32766?", QString(QChar(0x8002))}, // the signed form of 32770
        {"\\u-32768?", QString(QChar(0x8000))},
        {"\\u-3?", bad}, // 65533 written as signed, not a fault
        {"\\u-10179?\\u-8704?", QStringLiteral("😀")},
        {"\\uc0\\u55357\\u56832 ", QStringLiteral("😀")},
        {"\\u65535?", QString(QChar(0xFFFF))}, // written on purpose, kept
        {"\\u65536?", bad},
        {"\\u65601?", bad}, // would mask to "A"
        {"\\u-32769?", bad},
        {"\\u99999999999999?", bad}, // would mask to U+FFFF
        {"\\u-99999999999999?", bad},
        {"\\u" + QByteArray(10000, '9') + "?", bad},
        {"\\u-10179?", bad},                // high surrogate at the end
        {"\\u-10179?\\u65?", bad + u'A'},   // high surrogate before a plain letter
        {"\\u-8704?", bad},                 // low surrogate alone
        {"\\u-8704?\\u-10179?", bad + bad}, // a pair in the wrong order
    };
    // Both the document reader and the plain-text reader must give the same replacement; only 60
    // bytes are printed, which keeps the 10000-digit case short.
    for (const Case& c : cases) {
        const QByteArray rtf = "{\\rtf1 x" + c.escapes + "y}";
        const QString expected = u'x' + c.expected + u'y';
        QTextDocument doc;
        readRtf(rtf, doc);
        EXPECT_EQ(doc.toPlainText(), expected) << rtf.left(60).toStdString();
        EXPECT_EQ(rtfToPlainText(rtf), expected) << rtf.left(60).toStdString();
    }
}

TEST(RtfRead, ParagraphsAndLineBreaks) {
    struct Case {
        const char* rtf;
        QStringList blocks;
    };
    // A final \par adds no empty block, but \par\par leaves one between. \line stays inside the
    // block as U+2028, a backslash before a line end breaks the paragraph, and \cell becomes a tab
    // while \row ends the paragraph.
    const Case cases[] = {
        {"{\\rtf1 a\\par b\\par}", {"a", "b"}},
        {"{\\rtf1 a\\par b}", {"a", "b"}},
        {"{\\rtf1 a\\par\\par b\\par}", {"a", "", "b"}},
        {"{\\rtf1 \\par a\\par}", {"", "a"}},
        {"{\\rtf1 a\\line b\\tab c\\par}", {QStringLiteral("a\u2028b\tc")}},
        {"{\\rtf1 a\\\n b\\\r\nc}", {"a", " b", "c"}},
        {"{\\rtf1 {\\b a}\\cell b\\cell\\row c}", {"a\tb\t", "c"}},
        {"{\\rtf1 }", {""}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        readRtf(QString::fromLatin1(c.rtf), doc);
        EXPECT_EQ(blocks(doc), c.blocks) << c.rtf;
        // In the plain-text form a line break and a paragraph end both become '\n'.
        EXPECT_EQ(rtfToPlainText(QString::fromLatin1(c.rtf)),
                  c.blocks.join(u'\n').replace(QChar::LineSeparator, u'\n'))
            << c.rtf;
    }
}

TEST(RtfRead, PlainAndEmptyText) {
    struct Case {
        QString input;
        QStringList blocks;
    };
    // Input that does not start as RTF is plain text: it is split at CRLF, CR and LF, and braces
    // and backslashes stay as written.
    const Case cases[] = {
        {QString(), {""}},
        {QStringLiteral("Jen text, žádné RTF"), {QStringLiteral("Jen text, žádné RTF")}},
        {QStringLiteral("Řádek 1\r\nŘádek 2\rŘádek 3\n{\\b ne}"),
         {QStringLiteral("Řádek 1"), QStringLiteral("Řádek 2"), QStringLiteral("Řádek 3"),
          QStringLiteral("{\\b ne}")}},
        {QStringLiteral("rtf1 {\\rtf1 uprostřed}"), {QStringLiteral("rtf1 {\\rtf1 uprostřed}")}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        // Earlier content must be replaced, and loading must leave the document unmodified.
        doc.setPlainText(QStringLiteral("předchozí obsah"));
        readRtf(QStringView(c.input), doc);
        EXPECT_EQ(blocks(doc), c.blocks) << c.input.toStdString();
        // Empty input leaves an empty document whose one block is empty.
        EXPECT_EQ(doc.isEmpty(), c.input.isEmpty());
        EXPECT_FALSE(doc.isModified());
    }
    // The second argument sets the line end between paragraphs; both CRLF and LF come out as CRLF.
    EXPECT_EQ(rtfToPlainText(QStringView(u"a\r\nb\nc"), u"\r\n"), QStringLiteral("a\r\nb\r\nc"));
}

TEST(RtfRead, PlainBytesAreUtf8OrWindows1250) {
    QTextDocument doc;
    readRtf(kCzech.toUtf8(), doc);
    EXPECT_EQ(doc.toPlainText(), kCzech);
    // The same document is read again, so the second read must replace the first text.
    readRtf(QByteArray("\x8e\x6c\x75\x9d\x6f\x75\xe8\x6b\xfd"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Žluťoučký"));
}

TEST(RtfRead, LooksLikeRtf) {
    struct Case {
        const char* text;
        bool rtf;
    };
    // The header must be exactly "{\rtf" in lower case with no space after the brace, but leading
    // whitespace or a UTF-8 byte order mark may come first; no version digit is needed.
    const Case cases[] = {
        {"{\\rtf1\\ansi x}", true},
        {"  \r\n{\\rtf1 x}", true},
        {"{\\rtf", true},
        {"\xEF\xBB\xBF{\\rtf1}", true},
        {"", false},
        {"{\\rt", false},
        {"x{\\rtf1}", false},
        {"{ \\rtf1}", false},
        {"{\\RTF1}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeRtf(QByteArrayView(c.text)), c.rtf) << c.text;
        // The string overload gets the UTF-8 reading, where the byte order mark is one character,
        // and must agree with the byte form.
        EXPECT_EQ(looksLikeRtf(QStringView(QString::fromUtf8(c.text))), c.rtf) << c.text;
    }
}

TEST(RtfRead, PlainTextOfAFixtureWithWindowsLineEnds) {
    // CRLF separates the paragraphs, and none follows the last.
    EXPECT_EQ(rtfToPlainText(fixture("richedit_cp1250.rtf"), u"\r\n"),
              kCzech +
                  QStringLiteral(
                      "\r\nTučné, kurzíva, podtržené, červená, Times 14.\r\nNabídka\r\n·\tPoložka seznamu"));
}

} // namespace
} // namespace orv::rtf::test

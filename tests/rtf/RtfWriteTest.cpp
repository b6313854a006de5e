#include "core/rtf/Rtf.h"
#include "tests/rtf/RtfTestUtil.h"

#include <QColor>
#include <QRegularExpression>

namespace orv::rtf::test {
namespace {

// Text and every formatting property the converter keeps, one line per
// paragraph and per run, with document defaults filled in.
QStringList describe(const QTextDocument& doc) {
    QStringList out;
    const QFont base = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        out << QStringLiteral("¶ align=%1 l=%2 r=%3 fi=%4 sb=%5 sa=%6")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(bf.leftMargin())
                   .arg(bf.rightMargin())
                   .arg(bf.textIndent())
                   .arg(bf.topMargin())
                   .arg(bf.bottomMargin());
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString fam = family(f).isEmpty() ? base.family() : family(f);
            const qreal size =
                f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
            const QString props =
                QStringLiteral("[%1 %2pt b=%3 i=%4 u=%5 s=%6 fg=%7 bg=%8 va=%9 cs=%10]")
                    .arg(fam)
                    .arg(size)
                    .arg(f.fontWeight() >= QFont::DemiBold)
                    .arg(f.fontItalic())
                    .arg(int(f.underlineStyle()))
                    .arg(f.fontStrikeOut())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QString())
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : QString())
                    .arg(int(f.verticalAlignment()))
                    .arg(f.property(CharsetProperty).isValid() ? f.property(CharsetProperty).toInt()
                                                               : DefaultCharset);
            if (props == last)
                out.last() += it.fragment().text();
            else
                out << props + it.fragment().text();
            last = props;
        }
    }
    return out;
}

void buildSample(QTextDocument& doc) {
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(10);
    c.insertText(kCzech + QStringLiteral(" "), plain);

    QTextCharFormat f = plain;
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("tučně"), f);
    f = plain;
    f.setFontItalic(true);
    f.setForeground(QColor(200, 10, 20));
    c.insertText(QStringLiteral(" kurzívou červeně"), f);
    f = plain;
    f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    c.insertText(QStringLiteral(" podtrženě"), f);
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral(" vlnovkou"), f);
    f = plain;
    f.setFontStrikeOut(true);
    f.setFontFamilies({QStringLiteral("DejaVu Serif")});
    f.setFontPointSize(15.5);
    c.insertText(QStringLiteral(" {škrtnuto\\}"), f);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(48);
    centred.setTextIndent(-24);
    centred.setTopMargin(8);
    c.insertBlock(centred, plain);
    f = plain;
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("m2"), f);
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("H2O"), f);
    f = plain;
    f.setProperty(CharsetProperty, 204);
    c.insertText(QStringLiteral("Привет\tмир"), f);
    f = plain;
    f.setFontPointSize(20);
    c.insertBlock(QTextBlockFormat(), f); // an empty paragraph keeps its size
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("ø Ж 😀 € „uvozovky“") + QChar::LineSeparator + QStringLiteral("druhý řádek"),
                 plain);
}

TEST(RtfWrite, DocumentSurvivesWriteAndRead) {
    QTextDocument doc;
    buildSample(doc);
    const QString rtf = writeRtf(doc);
    QTextDocument back;
    readRtf(rtf, back);
    EXPECT_EQ(describe(back), describe(doc)) << rtf.toStdString();
    EXPECT_EQ(writeRtf(back), rtf);
}

class FixtureRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureRoundTrip, KeepsTextAndFormattingAndWritesStably) {
    QTextDocument first;
    readRtf(fixture(GetParam()), first);
    const QString rtf = writeRtf(first);
    QTextDocument second;
    readRtf(rtf, second);
    EXPECT_EQ(describe(second), describe(first)) << rtf.toStdString();
    EXPECT_EQ(writeRtf(second), rtf);
    EXPECT_EQ(
        rtfToPlainText(rtf),
        first.toRawText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureRoundTrip,
                         ::testing::Values("richedit_cp1250.rtf", "richedit_unicode_uc1.rtf",
                                           "unicode_uc0.rtf", "libreoffice.rtf", "charsets.rtf",
                                           "destinations.rtf"));

TEST(RtfWrite, CzechTextIsWrittenInWindows1250) {
    QTextDocument doc;
    doc.setPlainText(kCzech);
    const QString rtf = writeRtf(doc);
    EXPECT_TRUE(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg1250\\deff0")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(u"\\fcharset238")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(u"P\\'f8\\'edli\\'9a \\'9elu\\'9dou\\'e8k\\'fd k\\'f9\\'f2 \\'fap\\'ecl "
                             u"\\'ef\\'e1belsk\\'e9 \\'f3dy\\par"))
        << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QRegularExpression(QStringLiteral("\\\\u-?[0-9]")))) << rtf.toStdString();
}

TEST(RtfWrite, CharactersAreEscapedByKind) {
    struct Case {
        QString text;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("ř"), QStringLiteral("\\'f8")},
        {QStringLiteral("€"), QStringLiteral("\\'80")},
        {QStringLiteral("ø"), QStringLiteral("\\u248?")},
        {QStringLiteral("Ж"), QStringLiteral("\\u1046?")},
        {QString(QChar(0x8002)), QStringLiteral("\\u-32766?")},
        {QStringLiteral("😀"), QStringLiteral("\\u-10179?\\u-8704?")},
        {QStringLiteral("{a\\b}"), QStringLiteral("\\{a\\\\b\\}")},
        {QStringLiteral("a\tb"), QStringLiteral("a\\tab b")},
        {QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b"), QStringLiteral("a\\line b")},
        {QStringLiteral("a\u00A0b"), QStringLiteral("a\\~b")},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(c.text);
        const QString rtf = writeRtf(doc);
        EXPECT_TRUE(rtf.contains(c.written)) << c.text.toStdString() << " -> " << rtf.toStdString();
        QTextDocument back;
        readRtf(rtf, back);
        EXPECT_EQ(back.toRawText(), c.text);
    }
}

TEST(RtfWrite, CharsetOfTheFontIsKept) {
    QTextDocument doc;
    readRtf(fixture("charsets.rtf"), doc);
    const QString rtf = writeRtf(doc);
    EXPECT_TRUE(rtf.contains(u"\\fcharset204 Arial CYR;")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(u"\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(u"\\fcharset161 Arial Greek;")) << rtf.toStdString();
}

TEST(RtfWrite, OutputIsAsciiAndBalanced) {
    QTextDocument doc;
    buildSample(doc);
    const QString rtf = writeRtf(doc);
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        ASSERT_LT(rtf[i].unicode(), 0x80) << "at " << i;
        if (rtf[i] == u'\\')
            ++i; // escaped brace or backslash
        else if (rtf[i] == u'{')
            ++depth;
        else if (rtf[i] == u'}') {
            ASSERT_GT(depth--, 0) << "at " << i;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(rtf.endsWith(u'}'));
}

TEST(RtfWrite, EmptyDocumentWritesNothing) {
    QTextDocument doc;
    EXPECT_EQ(writeRtf(doc), QString());
    readRtf(QString(), doc);
    EXPECT_EQ(writeRtf(doc), QString());
    doc.setPlainText(QStringLiteral("\n"));
    QTextDocument back;
    readRtf(writeRtf(doc), back);
    EXPECT_EQ(back.blockCount(), 2);
}

} // namespace
} // namespace orv::rtf::test

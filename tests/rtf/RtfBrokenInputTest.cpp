/*
 * Feeds damaged and hostile RTF to the readers and checks that the text a reader can still make
 * out comes through. Every input goes through readAllWays. It reads the input into a document, as
 * plain text and from a Latin-1 string. It compares the document with the plain-text reader and
 * checks that writing the document and reading it back keeps its blocks. The table-driven test
 * then looks for the pieces each case names. The random test only requires that every reader runs
 * and agrees on 300 generated inputs.
 */
#include "core/rtf/Rtf.h"
#include "tests/rtf/RtfTestUtil.h"

#include <random>

namespace orv::rtf::test {
namespace {

// Both readers (document and plain text) must agree on the text.
QString documentText(const QTextDocument& doc) {
    // Paragraph and line separators both become '\n', the form rtfToPlainText is compared in, so a
    // line break and a paragraph end count as the same text here.
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

// Reads the input every way there is and checks that the readers agree and
// that the result writes and reads back to the same text.
void readAllWays(const QByteArray& input, QString* text) {
    QTextDocument doc;
    readRtf(input, doc);
    const QString fromDoc = documentText(doc);
    EXPECT_EQ(rtfToPlainText(input), fromDoc);

    // The string form only has to run; its result is not compared in this file.
    QTextDocument fromString;
    readRtf(QString::fromLatin1(input), fromString);

    // The writer must accept whatever the reader built from broken input, and its output must read
    // back to the same blocks.
    QTextDocument back;
    readRtf(writeRtf(doc), back);
    EXPECT_EQ(blocks(back), blocks(doc));
    *text = fromDoc;
}

// One named broken input. The name becomes the instance's suffix, and kept lists substrings the
// document text must contain; it is empty where running through is all that is checked.
struct Broken {
    const char* name;
    QByteArray input;
    QStringList kept; // readable text that must survive
};

// Builds long runs for the nesting and length cases; repeated("{", 100000) is 100000 opening
// braces.
QByteArray repeated(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

class BrokenInput : public ::testing::TestWithParam<Broken> {};

// Each kept piece may appear anywhere in the text, inside a longer block or across a line end, so
// a case need not predict the whole result.
TEST_P(BrokenInput, KeepsReadableText) {
    QString text;
    readAllWays(GetParam().input, &text);
    for (const QString& part : GetParam().kept)
        EXPECT_TRUE(text.contains(part))
            << "missing \"" << part.toStdString() << "\" in \"" << text.toStdString() << '"';
}

// The cases group by damage: cut off mid-token, unbalanced braces, numbers beyond any int, runs of
// tens of thousands of characters or groups, \bin lengths that are negative, too large or span
// braces, raw control bytes and NUL, and malformed font or colour tables.
const Broken kBroken[] = {
    {"TruncatedInText",
     "{\\rtf1\\ansi\\ansicpg1250 P\\'f8\\'edli\\'9a \\'9elu",
     {QStringLiteral("Příliš žlu")}},
    {"TruncatedInEscape", "{\\rtf1\\ansi\\ansicpg1250 k\\'f9\\'f", {QStringLiteral("ků")}},
    {"TruncatedAfterBackslash", "{\\rtf1 konec\\", {"konec"}},
    {"TruncatedInControlWord", "{\\rtf1 konec\\fs2", {"konec"}},
    {"TruncatedInFontTable", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Ari", {}},
    {"TruncatedAfterStar", "{\\rtf1 text{\\*", {"text"}},
    {"OnlyHeader", "{\\rtf", {}},
    {"MissingClosingBraces",
     "{\\rtf1\\ansicpg1250 {\\b tu\\'e8n\\'e9 {\\i v\\'edc",
     {QStringLiteral("tučné víc")}},
    {"ExtraClosingBraces", "{\\rtf1 {\\b a}}}}} b", {"a"}},
    {"ClosingBraceFirst", "{\\rtf1 }}}{\\rtf1 b}", {}},
    {"HugeFontSize", "{\\rtf1 \\fs99999999999 velk\\'e9 \\fs-99999999999 mal\\'e9}", {"velk", "mal"}},
    {"HugeNumbers",
     "{\\rtf1 \\f99999999999\\cf99999999999\\highlight-5\\li99999999999\\fi-99999999999 text}",
     {"text"}},
    {"HugeUnicode", "{\\rtf1 a\\u99999999999?b\\u-99999999999?c}", {"a", "b", "c"}},
    {"HugeUnicodeSkip", "{\\rtf1 \\uc99999999999\\u345 abcdefghij dal\\'9a\\'ed}", {QStringLiteral("další")}},
    {"LongControlWord", "{\\rtf1 " + repeated("x", 10000) + " slovo}", {"slovo"}},
    {"LongNumber", "{\\rtf1 \\fs" + repeated("9", 10000) + " slovo}", {"slovo"}},
    {"DeepNesting",
     "{\\rtf1 " + repeated("{", 100000) + "hluboko" + repeated("}", 100000) + " po}",
     {"hluboko", "po"}},
    {"DeepNestingUnclosed", "{\\rtf1 " + repeated("{\\b ", 50000) + "hluboko", {"hluboko"}},
    {"DeepSkippedGroups", "{\\rtf1 " + repeated("{\\*\\x ", 50000) + repeated("}", 50000) + "za}", {"za"}},
    {"BinLongerThanInput",
     "{\\rtf1\\ansicpg1250 p\\'f8ed {\\pict\\bin999999999 abc}}",
     {QStringLiteral("před")}},
    {"BinNegative", "{\\rtf1 a{\\pict\\bin-5 x}b}", {"a", "b"}},
    {"BinWithBraces", "{\\rtf1 a{\\pict\\bin4 }}}{}b\\par c}", {"ab", "c"}},
    {"BinaryGarbage",
     QByteArray("{\\rtf1\\ansicpg1250 p\\'f8ed ") +
         QByteArray("\x00\x01\x5c\x02\xff\xfe\x80\x9a\x1b\x7f", 10) + "po}",
     {QStringLiteral("před"), "po"}},
    {"NulInsideText", QByteArray("{\\rtf1 a\0b}", 11), {"ab"}},
    {"BadHexEscape", "{\\rtf1 a\\'zzb\\'4c}", {"azzbL"}},
    {"LoneSurrogates", "{\\rtf1 a\\u-10179?b\\u-8704?c}", {"a", "b", "c"}},
    {"UnbalancedColourTable",
     "{\\rtf1{\\colortbl;\\red999\\green-3\\blue;\\red1;}\\cf1 barva\\cf9 x}",
     {"barva"}},
    {"FontTableWithoutGroups",
     "{\\rtf1{\\fonttbl\\f0\\fcharset238 Arial;\\f1\\fcharset204 Cyr;}\\f1 \\'cf\\f0 \\'f8}",
     {QStringLiteral("Пř")}},
    {"FontWithoutSemicolon", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial}}\\f0 \\'f8}", {QStringLiteral("ř")}},
    {"StarOnPlainText", "{\\rtf1 a\\*b c}", {"a", "b c"}},
    {"PlainTextWithControlBytes",
     QByteArray("a\x90\x81"
                "b\x1b\x7f"
                "c\r\nd",
                10),
     {"abc\nd"}},
    {"DestinationAtTopLevel", "{\\rtf1\\pict text}", {"text"}},
};

// The fourth argument names each instance after Broken::name, so a failure reads as
// Table/BrokenInput.KeepsReadableText/DeepNesting instead of an index; names must stay unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenInput, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             return std::string(info.param.name);
                         });

// Random mixes of tokens that each reach some parser path: groups, escapes, Unicode skips, \bin,
// tables, huge numbers, raw high bytes and CRLF. Only agreement and the round trip are checked.
TEST(BrokenInput, RandomTokenSoup) {
    // Fixed seed: a failure can be repeated.
    std::mt19937 rng(20240314);
    const char* tokens[] = {"{",          "}",       "\\",        "\\'",        "\\'e8", "\\u",  "\\u-",
                            "\\uc",       "\\bin",   "\\*",       "\\f",        "\\fs",  "\\b",  "\\par",
                            "\\pard",     "\\plain", "\\fonttbl", "\\colortbl", "\\red", ";",    "\\fcharset",
                            "\\upr",      "\\ud",    "\\pict",    "\\line",     "\\cf",  " ",    "1",
                            "9999999999", "-",       "a",         "Ž",          "\x9e",  "\r\n", "\xff"};
    for (int round = 0; round < 300; ++round) {
        QByteArray input = "{\\rtf1";
        // From 0 to 399 tokens, so some rounds are the bare header "{\rtf1" alone.
        const int length = int(rng() % 400);
        for (int i = 0; i < length; ++i)
            input += tokens[rng() % std::size(tokens)];
        // Failures are raised inside readAllWays, so the trace is what ties them to this round's
        // input.
        SCOPED_TRACE(input.toStdString());
        QString text;
        readAllWays(input, &text);
    }
}

} // namespace
} // namespace orv::rtf::test

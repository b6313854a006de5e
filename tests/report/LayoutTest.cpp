// The report library in process: formats, conditions, the definition file,
// and the layout engine's placement rules on small definitions.

#include "report/Layout.h"
#include "report/Definition.h"
#include "report/Expression.h"
#include "report/Render.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace orv::report;
using orv::printing::DataSet;
using orv::printing::FieldType;
using orv::printing::MemTable;

namespace {

TEST(ReportFormats, CzechNumbersAndQuantities) {
    const std::tuple<double, int, const char*> numbers[] = {
        {1234.5, 2, "1 234,50"},
        {0, 2, "0,00"},
        {-0.004, 2, "0,00"},
        {1234567.891, 2, "1 234 567,89"},
        {-98765.4, 2, "-98 765,40"},
        {999.995, 2, "1 000,00"},
        {12, 0, "12"},
        {100000, 0, "100 000"},
        {0.125, 2, "0,13"},
    };
    for (const auto& [v, d, text] : numbers)
        EXPECT_EQ(FormatNumber(v, d).toStdString(), text) << v;
    const std::pair<double, const char*> quantities[] = {
        {2.5, "2,5"}, {1, "1"}, {1000, "1 000"}, {0.0001, "0,0001"}, {-3.25, "-3,25"}, {0, "0"}};
    for (const auto& [v, text] : quantities)
        EXPECT_EQ(FormatQuantity(v).toStdString(), text) << v;
    EXPECT_EQ(FormatValue(QDateTime(QDate(2026, 1, 9), QTime(0, 0)), FieldType::DateTime, {}),
              QStringLiteral("9.1.2026"));
    EXPECT_EQ(FormatValue(true, FieldType::Boolean, {}), QStringLiteral("Ano"));
    EXPECT_EQ(FormatValue(21.0, FieldType::Float, {}), QStringLiteral("21"));
    EXPECT_EQ(FormatValue(QStringLiteral("žluť"), FieldType::Text, QStringLiteral("u")),
              QStringLiteral("ŽLUŤ"));
}

DataSet sampleData() {
    DataSet ds;
    ds.name = QStringLiteral("ReportDataset");
    MemTable h(QStringLiteral("H"));
    h.addField(QStringLiteral("Nazev"), FieldType::Text);
    h.addField(QStringLiteral("Celkem"), FieldType::Float);
    h.appendRow({QStringLiteral("Firma"), 1234.5});
    MemTable items(QStringLiteral("P"));
    items.addField(QStringLiteral("Skupina"), FieldType::Text);
    items.addField(QStringLiteral("Popis"), FieldType::Text);
    items.addField(QStringLiteral("Cena"), FieldType::Float);
    items.addField(QStringLiteral("Poznamka"), FieldType::Memo);
    items.addField(QStringLiteral("Nadpis"), FieldType::Boolean);
    items.addField(QStringLiteral("ID"), FieldType::Integer);
    for (int i = 1; i <= 6; ++i)
        items.appendRow({i <= 3 ? QStringLiteral("A") : QStringLiteral("B"),
                         QStringLiteral("Řádek %1").arg(i), i * 10.0,
                         i == 2 ? QStringLiteral("pozn") : QString(), i == 4, i});
    MemTable details(QStringLiteral("D"));
    details.addField(QStringLiteral("Polozka"), FieldType::Integer);
    details.addField(QStringLiteral("Text"), FieldType::Text);
    details.appendRow({2, QStringLiteral("detail dvojky")});
    details.appendRow({5, QStringLiteral("detail pětky")});
    ds.tables = {h, items, details};
    return ds;
}

TEST(ReportConditions, ComparisonsAndLogic) {
    const DataSet ds = sampleData();
    DataContext ctx(ds);
    ctx.setCurrentRow(1, 1); // the second item: note "pozn", price 20
    const std::pair<const char*, bool> cases[] = {
        {"[Poznamka] <> ''", true},
        {"[Poznamka] = ''", false},
        {"[Cena] > 15 and [Cena] <= 20", true},
        {"[Cena] < 15 or [Nadpis]", false},
        {"not [Nadpis]", true},
        {"not ([Cena] = 20)", false},
        {"[H.Celkem] >= 1234.5", true},
        {"[Skupina] = 'A'", true},
        {"[sum(P.Cena)] = 210", true},
        {"[count(P)] = 6", true},
        {"", true},
    };
    for (const auto& [text, expected] : cases) {
        const CompiledCondition c(QString::fromLatin1(text), ctx, QStringLiteral("P"));
        EXPECT_TRUE(c.error().isEmpty()) << text << ": " << c.error().toStdString();
        EXPECT_EQ(c.evaluate(ctx), expected) << text;
    }
    for (const char* bad : {"[Cena] >", "[Cena] = 'x", "([Cena] = 1", "[Nic.Pole] = 1", "[Cena] ~ 2"}) {
        const CompiledCondition c(QString::fromLatin1(bad), ctx, QStringLiteral("P"));
        EXPECT_FALSE(c.error().isEmpty()) << bad;
    }
    const CompiledText text(
        QStringLiteral("[Popis] za [Cena:n2] Kč, celkem [sum(P.Cena):n2], strana [#page]/[#pages]"), ctx,
        QStringLiteral("P"));
    EXPECT_TRUE(text.error().isEmpty());
    EXPECT_EQ(ResolvePageMarkers(text.evaluate(ctx), 2, 7),
              QStringLiteral("Řádek 2 za 20,00 Kč, celkem 210,00, strana 2/7"));
}

QByteArray definitionXml(
    const QString& bands,
    const QString& page = QStringLiteral("<page width=\"100\" height=\"100\" marginLeft=\"10\" "
                                         "marginTop=\"10\" marginRight=\"10\" marginBottom=\"10\"/>")) {
    return (QStringLiteral("<report title=\"T\">") + page + bands + QStringLiteral("</report>")).toUtf8();
}

ReportDefinition load(const QByteArray& xml) {
    DefinitionLoad l = LoadDefinition(xml);
    EXPECT_TRUE(l.definition) << l.error.toStdString();
    return l.definition ? *l.definition : ReportDefinition{};
}

// Every text placed, with its page and top in millimetres from the page's top.
struct Placed {
    int page;
    double top;
    QString text;
};
std::vector<Placed> texts(const LayoutResult& r) {
    std::vector<Placed> out;
    for (std::size_t p = 0; p < r.pages.size(); ++p)
        for (const PageItem& i : r.pages[p].items)
            if (i.kind == ObjectKind::Text)
                out.push_back(
                    {static_cast<int>(p) + 1, i.rect.top() / kUnitsPerMm,
                     ResolvePageMarkers(i.text, static_cast<int>(p) + 1, static_cast<int>(r.pages.size()))});
    return out;
}
const Placed* find(const std::vector<Placed>& all, const QString& text) {
    for (const Placed& p : all)
        if (p.text == text)
            return &p;
    return nullptr;
}

TEST(ReportLayout, GroupsDetailsChildrenAndPageFooters) {
    const DataSet ds = sampleData();
    const LayoutResult r =
        LayoutReport(load(definitionXml(QStringLiteral(
                         "<band type=\"pageFooter\" height=\"5\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">[#page] / [#pages]</text></band>"
                         "<band type=\"reportTitle\" height=\"10\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">[H.Nazev]</text></band>"
                         "<band type=\"groupHeader\" height=\"5\" table=\"P\" group=\"Skupina\"><text "
                         "x=\"0\" y=\"0\" w=\"80\" h=\"5\">Skupina [Skupina]</text></band>"
                         "<band type=\"masterData\" height=\"5\" table=\"P\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">[Popis]</text></band>"
                         "<band type=\"child\" height=\"5\" visible=\"[Poznamka] &lt;&gt; ''\"><text x=\"5\" "
                         "y=\"0\" w=\"70\" h=\"5\">([Poznamka])</text></band>"
                         "<band type=\"detailData\" height=\"5\" table=\"D\" masterField=\"ID\" "
                         "detailField=\"Polozka\"><text x=\"5\" y=\"0\" w=\"70\" h=\"5\">[Text]</text></band>"
                         "<band type=\"groupFooter\" height=\"5\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">konec [Skupina]</text></band>"
                         "<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" w=\"80\" "
                         "h=\"5\">[sum(P.Cena):n2]</text></band>"))),
                     ds);
    ASSERT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    QStringList order;
    for (const Placed& p : texts(r))
        order << p.text;
    // 75 mm above the footer: the title and thirteen bands of 5 mm fill the first page exactly.
    EXPECT_EQ(
        order,
        QStringList({QStringLiteral("Firma"), QStringLiteral("Skupina A"), QStringLiteral("Řádek 1"),
                     QStringLiteral("Řádek 2"), QStringLiteral("(pozn)"), QStringLiteral("detail dvojky"),
                     QStringLiteral("Řádek 3"), QStringLiteral("konec A"), QStringLiteral("Skupina B"),
                     QStringLiteral("Řádek 4"), QStringLiteral("Řádek 5"), QStringLiteral("detail pětky"),
                     QStringLiteral("Řádek 6"), QStringLiteral("konec B"), QStringLiteral("1 / 2"),
                     QStringLiteral("210,00"), QStringLiteral("2 / 2")}))
        << order.join(QLatin1Char('|')).toStdString();
    const auto all = texts(r);
    EXPECT_NEAR(find(all, QStringLiteral("1 / 2"))->top, 85, 0.01); // above the bottom margin
    EXPECT_NEAR(find(all, QStringLiteral("konec B"))->top, 80, 0.01);
    EXPECT_EQ(find(all, QStringLiteral("210,00"))->page, 2);
    EXPECT_NEAR(find(all, QStringLiteral("210,00"))->top, 10, 0.01);
}

TEST(ReportLayout, StretchKeepWithNextAndRepeatedColumnHeaders) {
    DataSet ds = sampleData();
    MemTable& items = ds.tables[1];
    items.set(0, QStringLiteral("Popis"), QString(QStringLiteral("dlouhý text ")).repeated(12));
    const ReportDefinition def = load(definitionXml(
        QStringLiteral("<band type=\"reportTitle\" height=\"45\"/>"
                       "<band type=\"columnHeader\" height=\"5\"><text x=\"0\" y=\"0\" w=\"80\" "
                       "h=\"5\">Záhlaví</text></band>"
                       "<band type=\"masterData\" height=\"6\" table=\"P\" visible=\"not [Nadpis]\">"
                       "<text x=\"0\" y=\"0\" w=\"40\" h=\"5\" stretch=\"true\">[Popis]</text>"
                       "<text x=\"0\" y=\"5\" w=\"40\" h=\"1\">pod [ID]</text></band>"
                       "<band type=\"child\" height=\"5\" visible=\"[Nadpis]\" keepWithNext=\"true\"><text "
                       "x=\"0\" y=\"0\" w=\"80\" h=\"5\">Nadpis [ID]</text></band>")));
    const LayoutResult r = LayoutReport(def, ds);
    const auto all = texts(r);
    // The long text wraps, its band grows, and what lay below it moves down by as much.
    const Placed* pod1 = find(all, QStringLiteral("pod 1"));
    ASSERT_TRUE(pod1);
    EXPECT_GT(pod1->top, 10 + 45 + 5 + 5 + 4);
    const Placed* pod2 = find(all, QStringLiteral("pod 2"));
    ASSERT_TRUE(pod2);
    EXPECT_EQ(pod2->page, 2); // no room left on the first page
    // The heading never ends a page: it goes over with the item it heads.
    const Placed* heading = find(all, QStringLiteral("Nadpis 4"));
    const Placed* five = find(all, QStringLiteral("pod 5"));
    ASSERT_TRUE(heading && five);
    EXPECT_EQ(heading->page, five->page);
    // Every page that holds items starts with the column header.
    int headers = 0;
    for (const Placed& p : all)
        if (p.text == QStringLiteral("Záhlaví")) {
            ++headers;
            EXPECT_NEAR(p.top, p.page == 1 ? 55 : 10, 0.01) << p.page;
        }
    EXPECT_EQ(headers, static_cast<int>(r.pages.size()));
    EXPECT_GE(r.pages.size(), 2u);
}

TEST(ReportLayout, PageBreakBeforeAndUnknownNamesAreWarnings) {
    const DataSet ds = sampleData();
    const LayoutResult r =
        LayoutReport(load(definitionXml(
                         QStringLiteral("<band type=\"reportTitle\" height=\"5\"><text x=\"0\" y=\"0\" "
                                        "w=\"80\" h=\"5\">[H.Nazev] [H.NeniPole]</text></band>"
                                        "<band type=\"summary\" height=\"5\" pageBreakBefore=\"true\"><text "
                                        "x=\"0\" y=\"0\" w=\"80\" h=\"5\">[X.Pole]</text></band>"
                                        "<band type=\"masterData\" height=\"5\" table=\"Chybi\"/>"))),
                     ds);
    EXPECT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.warnings.size(), 2)
        << r.warnings.join(QLatin1Char('\n')).toStdString(); // X and Chybi; a missing field prints empty
    const auto all = texts(r);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, QStringLiteral("Firma "));
    EXPECT_EQ(all[1].page, 2);
}

QStringList pdfPagesText(const QString& pdf) {
    QProcess p;
    p.start(
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x0C), Qt::SkipEmptyParts);
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(ReportLayout, ABandTallerThanAPageContinuesOnTheNextBetweenLines) {
    DataSet ds = sampleData();
    QStringList lines, paragraphs;
    for (int i = 1; i <= 60; ++i) {
        lines << QStringLiteral("Řádek textu %1").arg(i);
        paragraphs << QStringLiteral("Odstavec %1 s textem").arg(i);
    }
    ds.tables[0].addField(QStringLiteral("Dlouhy"), FieldType::Memo);
    ds.tables[0].addField(QStringLiteral("Rtf"), FieldType::Memo);
    ds.tables[0].set(0, QStringLiteral("Dlouhy"), lines.join(QLatin1Char('\n')));
    ds.tables[0].set(0, QStringLiteral("Rtf"),
                     QStringLiteral("{\\rtf1\\ansi ") + paragraphs.join(QStringLiteral("\\par ")) +
                         QStringLiteral("}"));
    const LayoutResult r = LayoutReport(
        load(definitionXml(QStringLiteral("<band type=\"pageFooter\" height=\"5\"><text x=\"0\" y=\"0\" "
                                          "w=\"80\" h=\"5\">Strana [#page]</text></band>"
                                          "<band type=\"reportTitle\" height=\"10\"><text x=\"0\" y=\"0\" "
                                          "w=\"80\" h=\"5\">Začátek</text></band>"
                                          "<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" "
                                          "w=\"80\" h=\"5\" stretch=\"true\">[H.Dlouhy]</text></band>"
                                          "<band type=\"summary\" height=\"5\"><richtext x=\"0\" y=\"0\" "
                                          "w=\"80\" h=\"5\" stretch=\"true\" field=\"H.Rtf\"/></band>"
                                          "<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" "
                                          "w=\"80\" h=\"5\">Konec</text></band>"))),
        ds);
    ASSERT_GT(r.pages.size(), 4u);
    // Nothing is drawn below the footer's top.
    for (const Page& page : r.pages)
        for (const PageItem& item : page.items)
            if (!item.clip.isNull()) {
                EXPECT_LE(item.clip.bottom() / kUnitsPerMm, 85.01);
            }
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(ExportPdf(r, dir.filePath(QStringLiteral("dlouhy.pdf")), &error)) << error.toStdString();
    const QStringList pages = pdfPagesText(dir.filePath(QStringLiteral("dlouhy.pdf")));
    ASSERT_EQ(pages.size(), static_cast<qsizetype>(r.pages.size()));
    const QString all = pages.join(QLatin1Char('\n'));
    // Every line once, in order, none cut in two.
    for (const QStringList& expected : {lines, paragraphs}) {
        qsizetype from = 0;
        for (const QString& line : expected) {
            EXPECT_EQ(all.count(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(line) +
                                                       QLatin1Char('$'),
                                                   QRegularExpression::MultilineOption)),
                      1)
                << line.toStdString();
            const qsizetype at = all.indexOf(line, from);
            EXPECT_GE(at, from) << line.toStdString();
            from = std::max(from, at);
        }
    }
    for (qsizetype p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Strana %1").arg(p + 1)));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Konec")));
}

// A note of many lines is broken paragraph by paragraph; what is printed are
// exactly the lines one layout of the whole text gives: wrapped paragraphs,
// blank lines and a final line break included.
TEST(ReportLayout, AMultiLineNotePrintsTheLinesOfOneLayoutOfTheWholeText) {
    DataSet ds = sampleData();
    QStringList paragraphs;
    for (int i = 1; i <= 50; ++i) {
        paragraphs << QStringLiteral("Řádek poznámky %1").arg(i);
        if (i % 7 == 0)
            paragraphs << QString();
        if (i % 5 == 0)
            paragraphs << QStringLiteral("Dlouhý odstavec %1 se zalomí, ").arg(i).repeated(5);
    }
    const QString note = paragraphs.join(QLatin1Char('\n')) + QLatin1Char('\n');
    ds.tables[0].addField(QStringLiteral("Dlouhy"), FieldType::Memo);
    ds.tables[0].set(0, QStringLiteral("Dlouhy"), note);
    const LayoutResult r = LayoutReport(
        load(definitionXml(QStringLiteral("<band type=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" "
                                          "w=\"60\" h=\"5\" stretch=\"true\">[H.Dlouhy]</text></band>"))),
        ds);
    ASSERT_GT(r.pages.size(), 2u);

    QStringList printed;
    const PageItem* any = nullptr;
    for (const Page& page : r.pages)
        for (const PageItem& item : page.items)
            if (item.kind == ObjectKind::Text) {
                any = &item;
                printed << item.text.split(QLatin1Char('\n'));
            }
    ASSERT_TRUE(any);

    // The reference: the whole note in one layout, as drawing a single paragraph would break it.
    const ItemStyle& s = *any->style;
    QString whole = note;
    whole.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(whole, s.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList expected;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, any->rect.width() - 2 * s.padding));
        expected << note.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    EXPECT_GT(expected.size(), paragraphs.size()) << "some paragraphs wrap";
    EXPECT_EQ(printed, expected);
}

TEST(ReportLayout, SingleLinesTooLongEndInAnEllipsisButNumbersStayWhole) {
    DataSet ds = sampleData();
    ds.tables[0].set(0, QStringLiteral("Nazev"),
                     QStringLiteral("Velmi dlouhý název odběratele, který se nevejde"));
    ds.tables[0].set(0, QStringLiteral("Celkem"), 123456789.5);
    const LayoutResult r = LayoutReport(
        load(definitionXml(QStringLiteral("<band type=\"reportTitle\" height=\"5\"><text x=\"0\" y=\"0\" "
                                          "w=\"20\" h=\"5\" wrap=\"false\">[H.Nazev]</text>"
                                          "<text x=\"20\" y=\"0\" w=\"10\" h=\"5\" wrap=\"false\" "
                                          "align=\"right\">[H.Celkem:n2]</text></band>"))),
        ds);
    const auto all = texts(r);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].text.startsWith(QStringLiteral("Velmi"))) << all[0].text.toStdString();
    EXPECT_TRUE(all[0].text.endsWith(QChar(0x2026))) << all[0].text.toStdString();
    EXPECT_EQ(all[1].text, QStringLiteral("123 456 789,50"));
    // Both are listed as cut: the name shortened, the number wider than its cell.
    ASSERT_EQ(r.cutTexts.size(), 2u) << r.cutTextLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.cutTexts[0].object, QStringLiteral("[H.Nazev]"));
    EXPECT_EQ(r.cutTexts[0].text, QStringLiteral("Velmi dlouhý název odběratele, který se nevejde"));
    EXPECT_EQ(r.cutTexts[1].text, QStringLiteral("123 456 789,50"));
}

// Long texts that are allowed to shrink or to grow print whole: a number
// smaller, a name of one long word broken inside the word, a frame around a
// growing text growing with it.
TEST(ReportLayout, ShrinkingAndGrowingTextsAreNotCut) {
    DataSet ds = sampleData();
    ds.tables[0].set(0, QStringLiteral("Nazev"), QStringLiteral("Nejneobhospodařovávatelnějšími"));
    ds.tables[0].set(0, QStringLiteral("Celkem"), 123456789.5);
    const LayoutResult r = LayoutReport(
        load(definitionXml(QStringLiteral("<band type=\"reportTitle\" height=\"10\">"
                                          "<rect x=\"0\" y=\"0\" w=\"30\" h=\"8\"/>"
                                          "<text x=\"1\" y=\"1\" w=\"18\" h=\"5\" stretch=\"true\">[H.Nazev]</text>"
                                          "<text x=\"20\" y=\"0\" w=\"20\" h=\"5\" wrap=\"false\" "
                                          "align=\"right\" shrink=\"true\">[H.Celkem:n2]</text></band>"))),
        ds);
    EXPECT_TRUE(r.cutTexts.empty()) << r.cutTextLines().join(QLatin1Char('\n')).toStdString();
    const std::vector<PageItem>& items = r.pages.front().items;
    ASSERT_EQ(items.size(), 3u);
    const PageItem& frame = items[0];
    const PageItem& name = items[1];
    const PageItem& number = items[2];
    EXPECT_GT(name.rect.height(), 5 * kUnitsPerMm) << "the word breaks over lines";
    EXPECT_GE(frame.rect.bottom(), name.rect.bottom()) << "the frame holds the grown text";
    EXPECT_LT(number.style->font.pixelSize(), qRound(9 * kUnitsPerInch / 72.0));
    EXPECT_GE(number.style->font.pixelSize(), qRound(9 * kUnitsPerInch / 72.0) / 2);
}

TEST(ReportDefinitionFile, RoundTripAndDamage) {
    QFile f(QStringLiteral(ORVELAN_REPORT_DEFINITIONS "/_NABKSP.FRX"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ReportDefinition first = load(f.readAll());
    ASSERT_GT(first.bands.size(), 5u);
    const QByteArray saved = SaveDefinition(first);
    const ReportDefinition second = load(saved);
    EXPECT_EQ(SaveDefinition(second), saved);
    EXPECT_EQ(second.title, QStringLiteral("Nabídka standardní"));
    ASSERT_EQ(second.bands.size(), first.bands.size());
    for (std::size_t b = 0; b < first.bands.size(); ++b) {
        const Band &x = first.bands[b], &y = second.bands[b];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.visible, y.visible);
        EXPECT_EQ(x.keepWithNext, y.keepWithNext);
        ASSERT_EQ(x.objects.size(), y.objects.size());
        for (std::size_t o = 0; o < x.objects.size(); ++o) {
            EXPECT_EQ(x.objects[o].text, y.objects[o].text);
            EXPECT_EQ(x.objects[o].w, y.objects[o].w);
            EXPECT_EQ(x.objects[o].stretch, y.objects[o].stretch);
            EXPECT_EQ(x.objects[o].fill, y.objects[o].fill);
        }
    }
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(SaveDefinitionFile(second, dir.filePath(QStringLiteral("KOPIE.FRX")), &error))
        << error.toStdString();
    EXPECT_TRUE(LoadDefinitionFile(dir.filePath(QStringLiteral("KOPIE.FRX"))).definition);

    const char* broken[] = {
        "",
        "<report><band type=\"masterData\" height=\"5\"/></report>",
        "<zprava/>",
        "<report><band type=\"summary\" height=\"pět\"/></report>",
        "<report><band type=\"summary\"><kruh/></band></report>",
        "<report><page width=\"20\" height=\"20\" marginLeft=\"15\"/></report>",
        "<report><band type=\"summary\" height=\"5\">",
    };
    for (const char* xml : broken) {
        const DefinitionLoad l = LoadDefinition(QByteArray(xml));
        EXPECT_FALSE(l.definition) << xml;
        EXPECT_TRUE(l.error.startsWith(QStringLiteral("Definice sestavy je poškozená")))
            << l.error.toStdString();
    }
}

} // namespace

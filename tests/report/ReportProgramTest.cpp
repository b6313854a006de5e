// The report program on real files: every built-in offer definition over an
// offer of the sample company, read back from the PDF it writes.

#include "tests/report/Fixture.h"

#include "core/db/Query.h"
#include "report/Definition.h"
#include "report/Expression.h"
#include "report/Layout.h"
#include "report/Render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::printing;
using orv::report::FormatNumber;
using orv::report::FormatQuantity;

namespace {

// One ReportFixture is shared by every test in this suite. It is created in SetUpTestSuite and
// deleted in TearDownTestSuite, so fx() may be called only while the suite runs.
class ReportProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fixture = new test::ReportFixture; }
    static void TearDownTestSuite() {
        delete s_fixture;
        s_fixture = nullptr;
    }
    static test::ReportFixture& fx() { return *s_fixture; }

    // Exports `data` through a built-in definition and reads the PDF back.
    static test::PdfText exportPdf(const QString& definition, const QByteArray& data) {
        // Any old file is removed first, so the QFileInfo::exists check below reflects this run
        // only.
        const QString pdf = fx().folder() + definition + QStringLiteral(" export.pdf");
        QFile::remove(pdf);
        const test::ProgramRun run =
            fx().run(QStringLiteral("PDFEXPORT"), test::ReportFixture::definitionFile(definition), data, pdf);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
        // A run can exit with 0 and still report problems with "Varování" on its error output;
        // that counts as a failure too.
        EXPECT_FALSE(run.errorOutput.contains(QStringLiteral("Varování"))) << run.errorOutput.toStdString();
        if (!QFileInfo::exists(pdf)) {
            ADD_FAILURE() << "no PDF for " << definition.toStdString();
            // Returning an empty PdfText makes the caller's content checks fail instead of reading
            // a missing file.
            return {};
        }
        // For a look at the pages: ORVELAN_KEEP_PDF=folder keeps the last PDF of each definition.
        if (const QString keep = qEnvironmentVariable("ORVELAN_KEEP_PDF"); !keep.isEmpty()) {
            // The kept copy is named only after the definition, so each export replaces the
            // previous one. The old copy is removed first because QFile::copy does not overwrite
            // an existing file.
            const QString kept = keep + QLatin1Char('/') + definition + QStringLiteral(".pdf");
            QFile::remove(kept);
            QFile::copy(pdf, kept);
        }
        return test::ReportFixture::pdfText(pdf);
    }

    static test::ReportFixture* s_fixture;
};
test::ReportFixture* ReportProgram::s_fixture = nullptr;

// Amounts are formatted with FormatNumber to two decimals, so the expected strings follow the
// report library's number formatting.
QString money(const MemTable& t, int row, const char* field) {
    return FormatNumber(t.value(row, QString::fromLatin1(field)).toDouble(), 2);
}
QString str(const MemTable& t, int row, const char* field) {
    return t.value(row, QString::fromLatin1(field)).toString();
}

// Per definition: whether it prints unit prices, whether it prints the discount line, and whether
// it prints item notes.
struct OfferCase {
    const char* definition;
    bool prices;
    bool discount;
    bool notes;
};

TEST_F(ReportProgram, EveryBuiltInOfferDefinitionPrintsTheWholeOffer) {
    // _NABKPC and _NABKC print no prices; only the first three print the discount. Every
    // definition must still list every item's description.
    const OfferCase cases[] = {
        {"_NABKSP", true, true, true},   {"_NABKS", true, true, false}, {"_NABKSPO", true, true, true},
        {"_NABKP", true, false, true},   {"_NABK", true, false, false}, {"_NABKPC", false, false, true},
        {"_NABKC", false, false, false},
    };
    // Offer 2 has discounted items and a note; offer 1 headings, text items and notes.
    for (const qint64 id : {2, 1}) {
        const OfferTables t = fx().offer(id);
        // The same encoded data feeds all seven definitions for one offer.
        const QByteArray data = OfferDataSet(t).content();
        const MemTable& h = t.header;
        for (const OfferCase& c : cases) {
            SCOPED_TRACE(std::string(c.definition) + " offer " + std::to_string(id));
            const test::PdfText pdf = exportPdf(QString::fromLatin1(c.definition), data);
            const QString& text = pdf.all;
            ASSERT_FALSE(text.isEmpty());
            for (int r = 0; r < t.items.rowCount(); ++r) {
                // Descriptions are normalised the same way the fixture normalises PDF text before
                // comparing.
                EXPECT_TRUE(text.contains(test::ReportFixture::normalised(str(t.items, r, "Popis"))))
                    << str(t.items, r, "Popis").toStdString();
                const QString note = test::ReportFixture::normalised(str(t.items, r, "Poznamka"));
                if (!note.isEmpty()) {
                    // A non-empty note must appear exactly when the definition prints notes. Empty
                    // notes are not checked.
                    EXPECT_EQ(text.contains(note), c.notes) << note.toStdString();
                }
                // Heading rows (Nadpisova) and text rows (Textova) carry no price, so the price
                // check covers only the other rows.
                const bool priced = !t.items.value(r, QStringLiteral("Nadpisova")).toBool() &&
                                    !t.items.value(r, QStringLiteral("Textova")).toBool();
                if (priced) {
                    // A whole number of its own, not the tail of a larger one.
                    EXPECT_EQ(
                        text.contains(QLatin1Char(' ') + money(t.items, r, "PCBDPHMJ") + QLatin1Char(' ')),
                        c.prices)
                        << money(t.items, r, "PCBDPHMJ").toStdString();
                }
            }
            // These header fields are compared as stored, without normalisation, and every
            // definition must print them.
            for (const char* f : {"AdrNazev", "AdrUlice", "Doklad", "DodNazev", "DatVystaveni"})
                EXPECT_TRUE(text.contains(str(h, 0, f))) << f;
            // The VAT recapitulation and the stored totals, to the haléř.
            const QString recap = QStringLiteral("21 % ") + money(h, 0, "ZakladDPHZakl") + QLatin1Char(' ') +
                                  money(h, 0, "DPHZakl") + QLatin1Char(' ') + money(h, 0, "CelkemSDPHZakl");
            EXPECT_TRUE(text.contains(recap)) << recap.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Celkem k úhradě s DPH ") + money(h, 0, "Celkem") +
                                      QStringLiteral(" Kč")));
            EXPECT_TRUE(text.contains(QStringLiteral("Celkem bez DPH ") + money(h, 0, "CelkemBDPH") +
                                      QStringLiteral(" Kč")));
            // The rounding line is checked only when the offer has non-zero rounding; otherwise
            // its absence is not tested.
            if (h.value(0, QStringLiteral("Zaokrouhleno")).toDouble() != 0) {
                EXPECT_TRUE(text.contains(QStringLiteral("Zaokrouhlení ") + money(h, 0, "Zaokrouhleno")));
            }
            // The discount line must appear only when both hold: the definition prints discounts
            // and the offer has one. Otherwise it must be missing.
            const bool discounted = h.value(0, QStringLiteral("CelkemVyseSlevyBDPH")).toDouble() != 0;
            EXPECT_EQ(text.contains(QStringLiteral("Poskytnutá sleva bez DPH ") +
                                    money(h, 0, "CelkemVyseSlevyBDPH")),
                      c.discount && discounted);
            // The "Cena/MJ bez DPH" column heading appears exactly when prices are printed.
            EXPECT_EQ(text.contains(QStringLiteral("Cena/MJ bez DPH")), c.prices);
            // Both sample offers fit on one or two pages.
            EXPECT_TRUE(text.contains(QStringLiteral("Strana 1 / 1")) ||
                        text.contains(QStringLiteral("Strana 1 / 2")));
        }
    }
}

// Exports offer 1 through _NABKSP and lists the PDF's fonts with pdffonts. Its first two output
// lines are the column titles and a dashed rule, which mid(2) skips.
TEST_F(ReportProgram, FontsAreEmbedded) {
    const QString pdf = fx().folder() + QStringLiteral("fonts.pdf");
    const auto run =
        fx().run(QStringLiteral("PDFEXPORT"), test::ReportFixture::definitionFile(QStringLiteral("_NABKSP")),
                 OfferDataSet(fx().offer(1)).content(), pdf);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    ASSERT_FALSE(tool.isEmpty()) << "pdffonts (poppler-utils) is missing";
    QProcess p;
    p.start(tool, {pdf});
    p.waitForFinished();
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least one font row is needed beyond those two header lines.
    ASSERT_GT(lines.size(), 2) << "no fonts listed";
    for (const QString& line : lines.mid(2)) {
        EXPECT_TRUE(line.contains(QStringLiteral("DejaVu"))) << line.toStdString();
        // Columns: name type encoding emb sub uni object ID
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // With at least 7 fields, cols.size() − 5 is a valid index.
        ASSERT_GE(cols.size(), 7);
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    }
}

// Replaces offer 6's items with 1000 copies of its first item, each with its own description and
// sequence number. rows().front() requires offer 6 to have at least one item.
TEST_F(ReportProgram, ThousandItemsBreakIntoPagesWithHeadersAndPageNumbers) {
    OfferTables t = fx().offer(6);
    MemTable& items = t.items;
    const MemTable::Row model = items.rows().front();
    MemTable many(items.name());
    // The fields are copied in the same order, so the indices looked up in `many` also fit the
    // copied model row.
    for (const FieldDef& f : items.fields())
        many.addField(f);
    for (int i = 1; i <= 1000; ++i) {
        MemTable::Row row = model;
        row[static_cast<std::size_t>(many.fieldIndex(QStringLiteral("Popis")))] =
            QStringLiteral("Položka č. %1 žluťoučká").arg(i, 4, 10, QLatin1Char('0'));
        row[static_cast<std::size_t>(many.fieldIndex(QStringLiteral("Poradi")))] = i;
        many.appendRow(std::move(row));
    }
    t.items = many;
    const test::PdfText pdf = exportPdf(QStringLiteral("_NABKSP"), OfferDataSet(t).content());
    const int pages = static_cast<int>(pdf.pages.size());
    ASSERT_GT(pages, 10);
    for (int p = 1; p <= pages; ++p) {
        const QString& page = pdf.pages[p - 1];
        // Every page must show its own number and the total, e.g. "Strana 3 / 17".
        EXPECT_TRUE(page.contains(QStringLiteral("Strana %1 / %2").arg(p).arg(pages))) << p;
        // The column header opens every page that holds items.
        if (page.contains(QStringLiteral("Položka č."))) {
            EXPECT_TRUE(page.contains(
                QStringLiteral("Popis Množství MJ Cena/MJ bez DPH Sleva DPH Celkem bez DPH Celkem s DPH")))
                << "page " << p;
        }
    }
    // Each description is searched for from the position of the previous match, so `found` reaches
    // 1000 only if all descriptions appear in ascending order. A missing item leaves `from`
    // unchanged, so the search for the next one still works.
    int found = 0;
    qsizetype from = 0;
    for (int i = 1; i <= 1000; ++i) {
        const qsizetype at =
            pdf.all.indexOf(QStringLiteral("Položka č. %1 žluťoučká").arg(i, 4, 10, QLatin1Char('0')), from);
        if (at >= 0) {
            ++found;
            from = at;
        }
    }
    EXPECT_EQ(found, 1000) << "every item once, in order";
    // The totals follow the last item, so they must be on the last page.
    EXPECT_TRUE(pdf.pages.last().contains(QStringLiteral("Celkem k úhradě s DPH")));
}

// Images in a PDF as poppler's pdfimages lists them.
int imageCount(const QString& pdf) {
    // pdfimages -list prints two header lines before one line per image; those two are subtracted.
    // A missing tool records a failure and yields -1.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdfimages (poppler-utils) is missing";
        return -1;
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-list"), pdf});
    p.waitForFinished();
    return static_cast<int>(QString::fromUtf8(p.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                .size()) -
           2;
}

TEST_F(ReportProgram, LogoAndItemPicturesArePrinted) {
    // A solid-colour logo is encoded to PNG in memory and becomes the settings' logo bytes.
    QImage logo(240, 80, QImage::Format_RGB32);
    logo.fill(QColor(0x1f, 0x5f, 0xa0));
    QByteArray logoBytes;
    QBuffer buffer(&logoBytes);
    logo.save(&buffer, "PNG");
    // The item picture is written as a file into OBRAZKY. pictureFolder points there, and the
    // stock card names the file.
    const QString pictures = fx().folder() + QStringLiteral("OBRAZKY/");
    QDir().mkpath(pictures);
    QImage item(300, 200, QImage::Format_RGB32);
    item.fill(QColor(0xc0, 0x30, 0x30));
    ASSERT_TRUE(item.save(pictures + QStringLiteral("jistic.png")));

    db::Connection& agenda = fx().session().agenda;
    // Finds the stock card of an item of offer 1; at(0, 0) requires at least one such item.
    const qint64 card = agenda
                            .select(QStringLiteral(
                                "SELECT CisloKarty FROM NabPolozky WHERE CisloNab = 1 AND CisloKarty <> 0"))
                            .at(0, 0)
                            .toInt();
    // The picture name is set only while BuildOfferTables runs and is cleared right after, so
    // later tests on the shared agenda do not see it.
    agenda.execute(QStringLiteral("UPDATE Zasoby SET Obrazek = :O WHERE ID = ") + QString::number(card),
                   {{QStringLiteral("O"), QStringLiteral("jistic.png")}});
    ProgramSettings settings = fx().settings();
    settings.logo = logoBytes;
    settings.pictureFolder = pictures;
    const OfferTables t = BuildOfferTables(fx().session(), settings, 1);
    agenda.execute(QStringLiteral("UPDATE Zasoby SET Obrazek = '' WHERE ID = ") + QString::number(card));
    const QByteArray data = OfferDataSet(t).content();

    // _NABKSPO must print both the logo and the item picture, 2 images; _NABKSP prints 1.
    for (const auto& [definition, images] : {std::pair{"_NABKSPO", 2}, std::pair{"_NABKSP", 1}}) {
        const QString pdf = fx().folder() + QString::fromLatin1(definition) + QStringLiteral("-obrazky.pdf");
        const test::ProgramRun run =
            fx().run(QStringLiteral("PDFEXPORT"),
                     test::ReportFixture::definitionFile(QString::fromLatin1(definition)), data, pdf);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
        EXPECT_EQ(imageCount(pdf), images) << definition;
    }
}

TEST_F(ReportProgram, OfferListAndAddressDefinitions) {
    db::Query offers(fx().session().agenda, QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
    offers.open();
    const OfferListTables list = BuildOfferListTables(fx().session(), fx().settings(), offers, {});
    const test::PdfText l = exportPdf(QStringLiteral("_NABSZ"), OfferListDataSet(list).content());
    for (int r = 0; r < list.list.rowCount(); ++r)
        EXPECT_TRUE(l.all.contains(str(list.list, r, "Doklad") + QLatin1Char(' '))) << r;
    EXPECT_TRUE(l.all.contains(money(list.header, 0, "CelkemSDPH")));

    db::Query addresses(fx().session().agenda, QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
    addresses.open();
    const MemTable a = BuildAddressListTable(addresses, {});
    for (const char* def : {"_ADRSZ", "_ADRSZKT"}) {
        const test::PdfText t = exportPdf(QString::fromLatin1(def), AddressListDataSet(a).content());
        for (int r = 0; r < a.rowCount(); ++r)
            EXPECT_TRUE(t.all.contains(test::ReportFixture::normalised(str(a, r, "Nazev"))))
                << def << " " << r;
    }
}

// The longest text a field of `length` characters holds: upper-case Czech
// words, wider than most real values.
QString longestText(int length) {
    // Repeats a 33-character phrase, cuts it to `length`, and replaces a trailing space with 'Ž'
    // so the text cannot be trimmed shorter. Example: length 10 cuts to "ŽLUŤOUČKÝ ", which
    // becomes "ŽLUŤOUČKÝŽ". A length of 0 gives an empty string.
    static const QString words = QStringLiteral("ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY ");
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    if (text.endsWith(QLatin1Char(' ')))
        text[length - 1] = QChar(u'Ž');
    return text;
}

// Every field filled as full as the program lets it be: texts to their
// length, notes of many lines, amounts of eight digits with a minus sign.
void fillToTheBrim(MemTable& table, int rows) {
    // Only the first `rows` rows are overwritten. Rates (names containing "Sazba") get 21, Sleva,
    // Marze and Rabat get 99.99, PocetMJ gets 999999.9999, other floats get −99999999.99, and
    // integers get 999999. Other field types are left as they are.
    table.setFilter([rows](const MemTable&, int row) { return row < rows; }); // the data file takes these
    // The memo value is six lines of 90 characters each.
    const QString memo = QStringList(6, longestText(90)).join(QLatin1Char('\n'));
    for (int r = 0; r < std::min(rows, table.rowCount()); ++r) {
        for (const FieldDef& f : table.fields()) {
            if (f.name == QLatin1String("Obrazek"))
                continue; // a picture file, not a text
            switch (f.type) {
            case FieldType::Text:
                table.set(r, f.name, longestText(f.size));
                break;
            case FieldType::Memo:
                table.set(r, f.name, memo);
                break;
            case FieldType::Float: {
                double v = -99999999.99;
                if (f.name.contains(QLatin1String("Sazba")))
                    v = 21;
                else if (f.name == QLatin1String("Sleva") || f.name == QLatin1String("Marze") ||
                         f.name == QLatin1String("Rabat"))
                    v = 99.99;
                else if (f.name == QLatin1String("PocetMJ"))
                    v = 999999.9999;
                table.set(r, f.name, v);
                break;
            }
            case FieldType::Integer:
                table.set(r, f.name, 999999);
                break;
            default:
                break;
            }
        }
    }
}

// Fills the offer, offer-list and address tables to capacity, then lays out every built-in
// definition directly, without running the program. Each layout must give no warnings and cut no
// text.
TEST_F(ReportProgram, NoBuiltInDefinitionCutsTheLongestValues) {
    OfferTables offer = fx().offer(2);
    fillToTheBrim(offer.header, 1);
    fillToTheBrim(offer.items, 4);
    ASSERT_GE(offer.items.rowCount(), 4);
    // A priced item, a heading, a text item, a priced item.
    for (int r = 0; r < 4; ++r) {
        offer.items.set(r, QStringLiteral("Nadpisova"), r == 1);
        offer.items.set(r, QStringLiteral("Textova"), r == 2);
    }
    db::Query offers(fx().session().agenda, QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
    offers.open();
    OfferListTables list = BuildOfferListTables(fx().session(), fx().settings(), offers, {});
    fillToTheBrim(list.header, 1);
    fillToTheBrim(list.list, 3);
    db::Query addresses(fx().session().agenda, QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
    addresses.open();
    MemTable address = BuildAddressListTable(addresses, {});
    fillToTheBrim(address, 3);

    // Each builder's content is read back with ReadDataSet, so the layout sees the tables as the
    // data file carries them, limited by the filters fillToTheBrim set. A read failure is
    // recorded, and an empty DataSet is used instead.
    const auto dataOf = [](TMemTable2DotNetBuilder builder) {
        const DataSetReadResult read = ReadDataSet(builder.content());
        EXPECT_TRUE(read.dataSet) << read.error.toStdString();
        return read.dataSet.value_or(DataSet{});
    };
    const DataSet offerData = dataOf(OfferDataSet(offer));
    const DataSet listData = dataOf(OfferListDataSet(list));
    const DataSet addressData = dataOf(AddressListDataSet(address));
    // The pointers refer to the three data sets above, which live for the whole loop.
    const std::pair<const char*, const DataSet*> definitions[] = {
        {"_NABKSP", &offerData}, {"_NABKS", &offerData},   {"_NABKSPO", &offerData},   {"_NABKP", &offerData},
        {"_NABK", &offerData},   {"_NABKPC", &offerData},  {"_NABKC", &offerData},     {"_NABSZ", &listData},
        {"_ADRSZ", &addressData}, {"_ADRSZKT", &addressData}};
    for (const auto& [name, data] : definitions) {
        SCOPED_TRACE(name);
        const report::DefinitionLoad def =
            report::LoadDefinitionFile(test::ReportFixture::definitionFile(QString::fromLatin1(name)));
        ASSERT_TRUE(def.definition) << def.error.toStdString();
        const report::LayoutResult layout = report::LayoutReport(*def.definition, *data);
        EXPECT_TRUE(layout.warnings.isEmpty()) << layout.warnings.join(QLatin1Char('\n')).toStdString();
        // Any entry in cutTexts fails the test; cutTextLines formats the entries for the failure
        // message.
        EXPECT_TRUE(layout.cutTexts.empty()) << layout.cutTextLines().join(QLatin1Char('\n')).toStdString();
        // For a look at the pages: ORVELAN_KEEP_PDF=folder keeps them.
        if (const QString keep = qEnvironmentVariable("ORVELAN_KEEP_PDF"); !keep.isEmpty())
            report::ExportPdf(layout, keep + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral("-plne.pdf"),
                              nullptr);
        // The heading prints whole, however long.
        if (QString::fromLatin1(name).startsWith(QLatin1String("_NABK"))) {
            // The texts of page 1 are joined line by line. longestText(50) is what a 50-character
            // text field was filled with, so finding it whole shows that field was not shortened.
            QString shown;
            for (const report::PageItem& item : layout.pages.front().items)
                shown += item.text + QLatin1Char('\n');
            EXPECT_TRUE(shown.contains(longestText(50))) << shown.toStdString();
        }
    }
}

// Each fault must make the program exit with code 1 and print a message containing the given
// fragment. Where an export file was named, the run must not leave a non-empty file behind.
TEST_F(ReportProgram, FaultsGiveAMessageNotACrash) {
    const QString good = test::ReportFixture::definitionFile(QStringLiteral("_NABKSP"));
    const QByteArray data = OfferDataSet(fx().offer(1)).content();
    const QString broken = fx().folder() + QStringLiteral("broken.FRX");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The XML stops inside an unclosed text element.
        f.write("<?xml version=\"1.0\"?>\n<report>\n<band type=\"masterData\" height=\"5\">\n<text x=\"0\">");
    }
    const QString wrongBand = fx().folder() + QStringLiteral("wrongband.FRX");
    {
        QFile f(wrongBand);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The band type "tabulka" is not one the loader accepts.
        f.write("<report><band type=\"tabulka\" height=\"5\"/></report>");
    }
    struct Case {
        const char* what;
        QString operation, definition;
        QByteArray data;
        QString exportFile;
        const char* message;
    };
    const Case cases[] = {
        {"damaged definition", QStringLiteral("PDFEXPORT"), broken, data,
         fx().folder() + QStringLiteral("a.pdf"), "Definice sestavy je poškozená"},
        {"unknown band", QStringLiteral("PDFEXPORT"), wrongBand, data,
         fx().folder() + QStringLiteral("b.pdf"), "neznámý typ pásu"},
        {"missing definition", QStringLiteral("PDFEXPORT"), fx().folder() + QStringLiteral("none.FRX"), data,
         fx().folder() + QStringLiteral("c.pdf"), "nebyla nalezena"},
        {"damaged data", QStringLiteral("PDFEXPORT"), good, data.left(data.size() / 2),
         fx().folder() + QStringLiteral("d.pdf"), "Datový soubor sestavy"},
        {"no export file", QStringLiteral("PDFEXPORT"), good, data, QString(), "ExportFileName"},
        {"unwritable export", QStringLiteral("PDFEXPORT"), good, data,
         fx().folder() + QStringLiteral("no/such/e.pdf"), "nelze vytvořit"},
        {"unknown printer", QStringLiteral("PRINT"), good, data, QString(), "Tiskárna"},
        {"preview without a display", QStringLiteral("PREVIEW"), good, data, QString(), "grafické prostředí"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramRun run;
        // For PRINT, the system file and the data file are written by hand and passed between
        // ?SYSTEMDATA= and ?REPORTDATA= markers, with each path placed between its pair.
        if (c.operation == QStringLiteral("PRINT")) {
            // A printer the system does not know.
            printing::SystemInfo info;
            info.operationType = c.operation;
            info.reportFileName = c.definition;
            info.printerName = QStringLiteral("Neexistující tiskárna");
            auto system = SystemDataSet(info);
            ASSERT_TRUE(system.SaveToFile(fx().folder() + QStringLiteral("print system")));
            QFile f(fx().folder() + QStringLiteral("print data"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.data);
            f.close();
            run = test::ReportFixture::runProgram(
                {QStringLiteral("?SYSTEMDATA=") + fx().folder() + QStringLiteral("print system?SYSTEMDATA"),
                 QStringLiteral("?REPORTDATA=") + fx().folder() + QStringLiteral("print data?REPORTDATA")});
        } else {
            run = fx().run(c.operation, c.definition, c.data, c.exportFile);
        }
        EXPECT_EQ(run.exitCode, 1) << run.errorOutput.toStdString();
        EXPECT_TRUE(run.errorOutput.contains(QString::fromUtf8(c.message))) << run.errorOutput.toStdString();
        // The unwritable case is skipped because its folder does not exist; the PRINT and PREVIEW
        // cases name no export file.
        if (!c.exportFile.isEmpty() && !c.exportFile.contains(QStringLiteral("no/such"))) {
            // A missing file and an empty file both pass.
            EXPECT_FALSE(QFileInfo::exists(c.exportFile) && QFileInfo(c.exportFile).size() > 0);
        }
    }
    // A command line without the markers, and a damaged system file.
    const test::ProgramRun bare = test::ReportFixture::runProgram({QStringLiteral("nic")});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.errorOutput.contains(QStringLiteral("?SYSTEMDATA=")));
    QFile junk(fx().folder() + QStringLiteral("junk"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not xml at all <<<");
    junk.close();
    // The same junk file serves as both system and report data, and the message must name the
    // system file.
    const test::ProgramRun damaged = test::ReportFixture::runProgram(
        {QStringLiteral("?SYSTEMDATA=") + junk.fileName() + QStringLiteral("?SYSTEMDATA"),
         QStringLiteral("?REPORTDATA=") + junk.fileName() + QStringLiteral("?REPORTDATA")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.errorOutput.contains(QStringLiteral("Systémový soubor")))
        << damaged.errorOutput.toStdString();
}

} // namespace

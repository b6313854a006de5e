#include "import/sources/XlsxSource.h"
#include "import/sources/Limits.h"
#include "tests/import/SourceTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::importing;
using orv::importing::test::readTable;
using orv::importing::test::Table;

namespace {

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);

QString fixture(const char* name) {
    return kFixtures + u'/' + QString::fromUtf8(name);
}

Table readSheet(XlsxSource& source, const QString& sheet, bool header = true) {
    return readTable(source, sheet, header);
}

Table readDefault(const QString& path, bool header = true) {
    return test::readDefault<XlsxSource>(path, header);
}

QString refused(const QString& path, const QString& cause) {
    return QStringLiteral("Soubor \"%1\" nelze načíst: %2").arg(QDir::toNativeSeparators(path), cause);
}

QDateTime at(int y, int m, int d, int h = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

} // namespace

TEST(XlsxSource, ListsSheetsInOrderAndOpensOnTheActiveOne) {
    XlsxSource source(fixture("workbook.xlsx"));
    ASSERT_TRUE(source.open()) << source.error().toStdString();
    EXPECT_EQ(source.tables(), (QStringList{QStringLiteral("Úvod"), QStringLiteral("Ceník")}));
    EXPECT_EQ(source.defaultTable(), QStringLiteral("Ceník"));

    const Table intro = readSheet(source, QStringLiteral("Úvod"));
    EXPECT_TRUE(intro.error.isEmpty()) << intro.error.toStdString();
    EXPECT_EQ(intro.columns, QStringList{QStringLiteral("Úvod")});
    EXPECT_TRUE(intro.rows.isEmpty());

    EXPECT_FALSE(source.openTable(QStringLiteral("Sklad")));
    EXPECT_EQ(source.error(),
              refused(fixture("workbook.xlsx"), QStringLiteral("list \"Sklad\" v sešitu není.")));
}

TEST(XlsxSource, ChartSheetsAreNoTablesButCountAmongTheTabs) {
    XlsxSource source(fixture("chartsheet.xlsx"));
    ASSERT_TRUE(source.open()) << source.error().toStdString();
    EXPECT_EQ(source.tables(), (QStringList{QStringLiteral("Data"), QStringLiteral("Souhrn")}));
    EXPECT_EQ(source.defaultTable(), QStringLiteral("Souhrn"));
}

// Each cell as its writer typed it: shared, rich and inline text, a bar code
// stored as a number, a formula's cached result, dates by their number
// format, booleans; the row and the columns the sheet leaves out are empty.
TEST(XlsxSource, ReadsEachCellWithItsType) {
    const Table table = readDefault(fixture("workbook.xlsx"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_EQ(table.columns,
              (QStringList{QStringLiteral("Kód"), QStringLiteral("Název"), QStringLiteral("Cena"),
                           QStringLiteral("Platí od"), QStringLiteral("Skladem")}));
    const QList<Row> expected = {
        {Value::number(8590000000012.0),
         Value::text(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")), Value::number(249.9),
         Value::date(at(2024, 1, 1)), Value::boolean(true)},
        {Value(), Value(), Value(), Value(), Value()},
        {Value::text(QStringLiteral("ABC-ř")), Value(), Value::number(124.95),
         Value::date(at(2024, 1, 15, 12)), Value()},
        {Value::text(QStringLiteral("ěščřžýáíéúůďťňó ĚŠČŘŽÝÁÍÉÚŮĎŤŇÓ")),
         Value::text(QStringLiteral("Tučná část")), Value::text(QStringLiteral("vzorec")), Value(),
         Value::boolean(false)},
    };
    ASSERT_EQ(table.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.rows[i], expected[i]);
    }
    EXPECT_EQ(table.rows[0][0].toText(), QStringLiteral("8590000000012"));
    EXPECT_EQ(table.rowNumbers, (QList<qint64>{2, 3, 4, 5}));
}

TEST(XlsxSource, WithoutHeaderRowsKeepTheirOwnWidth) {
    const Table table = readDefault(fixture("workbook.xlsx"), false);
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_TRUE(table.columns.isEmpty());
    ASSERT_EQ(table.rows.size(), 5);
    EXPECT_EQ(table.rows[0][0], Value::text(QStringLiteral("Kód")));
    EXPECT_EQ(table.rows[2].size(), 0);
    EXPECT_EQ(table.rows[3].size(), 4);
    EXPECT_EQ(table.rowNumbers, (QList<qint64>{1, 2, 3, 4, 5}));
}

TEST(XlsxSource, OpeningTheSheetAgainStartsFromTheTop) {
    XlsxSource source(fixture("workbook.xlsx"));
    const Table first = readSheet(source, QStringLiteral("Ceník"));
    const Table second = readSheet(source, QStringLiteral("Ceník"));
    EXPECT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_EQ(first.rows, second.rows);
    EXPECT_EQ(second.rows.size(), 4);
    // Past the end it stays at the end.
    Row row;
    EXPECT_EQ(source.readRow(row), Source::Read::End);
}

TEST(XlsxSource, DatesCountFrom1904WhenTheWorkbookSaysSo) {
    const Table table = readDefault(fixture("date1904.xlsx"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(table.rows[0][0], Value::date(at(2024, 1, 1)));
}

TEST(XlsxSource, RefusesHostileInputsWithTheirCause) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("slozka.xlsx"));
    struct Case {
        QString path;
        QString cause;
    };
    const Case cases[] = {
        {fixture("bomb.xlsx"),
         QStringLiteral("část xl/worksheets/sheet1.xml je po rozbalení příliš velká (sešit je poškozený nebo "
                        "záměrně nafouknutý).")},
        {fixture("bomb-small-size.xlsx"),
         QStringLiteral("část xl/worksheets/sheet1.xml je po rozbalení příliš velká (sešit je poškozený nebo "
                        "záměrně nafouknutý).")},
        {fixture("entities.xlsx"),
         QStringLiteral(
             "část xl/sharedStrings.xml obsahuje deklaraci typu dokumentu (DTD), kterou sešit mít nesmí.")},
        {fixture("badxml.xlsx"),
         QStringLiteral("část xl/worksheets/sheet1.xml není platné XML (řádek 4, znak 12).")},
        {fixture("corrupt.xlsx"),
         QStringLiteral("část xl/worksheets/sheet1.xml nelze rozbalit, archiv je poškozený.")},
        {fixture("truncated.xlsx"), QStringLiteral("archiv sešitu je poškozený nebo neúplný.")},
        {fixture("empty.xlsx"), QStringLiteral("soubor je prázdný.")},
        {fixture("notzip.xlsx"), QStringLiteral("soubor není sešit Excelu ve formátu .xlsx.")},
        {fixture("notworkbook.xlsx"),
         QStringLiteral("soubor není sešit Excelu ve formátu .xlsx (chybí v něm seznam listů).")},
        {fixture("columns.xlsx"), QStringLiteral("řádek 2 má více než %1 sloupců.").arg(limits::kMaxColumns)},
        {fixture("longcell.xlsx"), QStringLiteral("část xl/worksheets/sheet1.xml má text delší než %1 znaků.")
                                       .arg(limits::kMaxCellBytes)},
        {fixture("order.xlsx"), QStringLiteral("řádek 2 listu je mimo pořadí.")},
        {fixture("badindex.xlsx"), QStringLiteral("buňka A2 odkazuje na text, který v sešitu není.")},
        {dir.filePath(QStringLiteral("slozka.xlsx")), QStringLiteral("je to složka, ne soubor.")},
        {dir.filePath(QStringLiteral("zadny.xlsx")), QStringLiteral("soubor neexistuje.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(readDefault(c.path).error.toStdString(), refused(c.path, c.cause).toStdString());
    }
}

TEST(XlsxSource, IsToldByContentNotByName) {
    QTemporaryDir dir;
    const QString renamed = dir.filePath(QStringLiteral("cenik.dat"));
    ASSERT_TRUE(QFile::copy(fixture("workbook.xlsx"), renamed));
    EXPECT_TRUE(XlsxSource::looksLikeWorkbook(renamed));
    EXPECT_FALSE(XlsxSource::looksLikeWorkbook(fixture("notworkbook.xlsx")));
    EXPECT_FALSE(XlsxSource::looksLikeWorkbook(fixture("notzip.xlsx")));
    EXPECT_TRUE(readDefault(renamed).error.isEmpty());
}

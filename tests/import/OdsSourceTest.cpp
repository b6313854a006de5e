#include "import/sources/OdsSource.h"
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

Table readSheet(OdsSource& source, const QString& sheet, bool header = true) {
    return readTable(source, sheet, header);
}

Table readDefault(const QString& path, bool header = true) {
    return test::readDefault<OdsSource>(path, header);
}

} // namespace

TEST(OdsSource, ListsSheetsInOrderAndOpensOnTheOneSavedLast) {
    OdsSource source(fixture("sheets.ods"));
    ASSERT_TRUE(source.open()) << source.error().toStdString();
    EXPECT_EQ(source.tables(), (QStringList{QStringLiteral("Úvod"), QStringLiteral("Ceník")}));
    EXPECT_EQ(source.defaultTable(), QStringLiteral("Ceník"));
    const Table intro = readSheet(source, QStringLiteral("Úvod"));
    EXPECT_TRUE(intro.error.isEmpty()) << intro.error.toStdString();
    EXPECT_EQ(intro.columns, QStringList{QStringLiteral("Úvod")});
    EXPECT_TRUE(intro.rows.isEmpty());
}

// Typed cells as written; the empty row between filled ones stays, a
// repeated row comes as often as it repeats, and the sheet's empty rest of
// a million rows and a thousand columns is dropped.
TEST(OdsSource, ReadsEachCellWithItsTypeAndRepeats) {
    const Table table = readDefault(fixture("sheets.ods"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_EQ(table.columns,
              (QStringList{QStringLiteral("Kód"), QStringLiteral("Název"), QStringLiteral("Cena"),
                           QStringLiteral("Platí od"), QStringLiteral("Skladem")}));
    const Row twice = {Value::text(QStringLiteral("ěščřžýáíéúůďťňó ĚŠČŘŽÝÁÍÉÚŮĎŤŇÓ")),
                       Value::text(QStringLiteral("první\ndruhý")), Value(), Value(), Value::boolean(false)};
    const QList<Row> expected = {
        {Value::number(8590000000012.0),
         Value::text(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")), Value::number(249.9),
         Value::date(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), Value::boolean(true)},
        {Value(), Value(), Value(), Value(), Value()},
        {Value::text(QStringLiteral("ABC  ř")), Value(), Value::number(124.95),
         Value::date(QDateTime(QDate(2024, 1, 15), QTime(12, 0))), Value()},
        twice,
        twice,
    };
    ASSERT_EQ(table.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.rows[i], expected[i]);
    }
    EXPECT_EQ(table.rows[0][0].toText(), QStringLiteral("8590000000012"));
    EXPECT_EQ(table.rowNumbers, (QList<qint64>{2, 3, 4, 5, 6}));

    const Table raw = readDefault(fixture("sheets.ods"), false);
    ASSERT_EQ(raw.rows.size(), 6);
    EXPECT_EQ(raw.rows[0].size(), 5);
    EXPECT_EQ(raw.rows[2].size(), 0);
}

TEST(OdsSource, RefusesHostileInputsWithTheirCause) {
    struct Case {
        QString path;
        QString cause;
    };
    const Case cases[] = {
        {fixture("entities.ods"),
         QStringLiteral("část content.xml obsahuje deklaraci typu dokumentu (DTD), kterou sešit mít nesmí.")},
        {fixture("columns.ods"), QStringLiteral("řádek 2 má více než %1 sloupců.").arg(limits::kMaxColumns)},
        {fixture("notworkbook.xlsx"), QStringLiteral("soubor není tabulka ve formátu .ods.")},
        {fixture("text.odt"), QStringLiteral("soubor není tabulka ve formátu .ods.")},
        {fixture("notzip.xlsx"), QStringLiteral("soubor není tabulka ve formátu .ods.")},
        {fixture("truncated.xlsx"), QStringLiteral("archiv sešitu je poškozený nebo neúplný.")},
        {fixture("empty.xlsx"), QStringLiteral("soubor je prázdný.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(readDefault(c.path).error.toStdString(), QStringLiteral("Soubor \"%1\" nelze načíst: %2")
                                                               .arg(QDir::toNativeSeparators(c.path), c.cause)
                                                               .toStdString());
    }
}

TEST(OdsSource, IsToldByContentNotByName) {
    QTemporaryDir dir;
    const QString renamed = dir.filePath(QStringLiteral("cenik.dat"));
    ASSERT_TRUE(QFile::copy(fixture("sheets.ods"), renamed));
    EXPECT_TRUE(OdsSource::looksLikeSpreadsheet(renamed));
    EXPECT_FALSE(OdsSource::looksLikeSpreadsheet(fixture("text.odt")));
    EXPECT_FALSE(OdsSource::looksLikeSpreadsheet(fixture("workbook.xlsx")));
    EXPECT_FALSE(OdsSource::looksLikeSpreadsheet(fixture("notzip.xlsx")));
}

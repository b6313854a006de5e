#include "import/sources/CsvSource.h"
#include "import/sources/Limits.h"
#include "tests/import/SourceTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::importing;
using orv::importing::test::readTable;
using orv::importing::test::Table;

namespace {

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);

// Everything a reader gives for its one table, or its message.
Table readAll(CsvSource& source, bool header = true) {
    return readTable(source, source.defaultTable(), header);
}

Table readAll(const QString& path, CsvSource::Options options = {}, bool header = true) {
    CsvSource source(path, options);
    return readAll(source, header);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QJsonObject expected() {
    QFile file(kFixtures + QStringLiteral("/expected.json"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no expected.json";
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Every fixture holds the same table; each cell must read as its writer wrote it.
TEST(CsvSource, ReadsEachWritersTableCellForCell) {
    struct Case {
        const char* file;
        Encoding requested;
        Encoding read;
        char delimiter;
    };
    const Case cases[] = {
        {"utf8.csv", Encoding::Detect, Encoding::Utf8, ';'},
        {"utf8-bom.csv", Encoding::Detect, Encoding::Utf8, ';'},
        {"utf8-bom.csv", Encoding::Windows1250, Encoding::Utf8, ';'}, // the mark outweighs a guess
        {"cp1250.csv", Encoding::Detect, Encoding::Windows1250, ';'},
        {"cp852.csv", Encoding::Cp852, Encoding::Cp852, ';'},
        {"tab.txt", Encoding::Detect, Encoding::Utf8, '\t'},
        {"comma.csv", Encoding::Detect, Encoding::Utf8, ','},
    };
    const QJsonObject want = expected();
    const QJsonArray wantRows = want.value(QStringLiteral("rows")).toArray();
    QStringList wantHeader;
    for (const QJsonValue& name : want.value(QStringLiteral("header")).toArray())
        wantHeader.append(name.toString());
    ASSERT_EQ(wantRows.size(), 6);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CsvSource source(kFixtures + u'/' + QString::fromLatin1(c.file), {c.requested, 0});
        const Table table = readAll(source);
        ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
        EXPECT_EQ(source.encoding(), c.read);
        EXPECT_EQ(source.delimiter(), c.delimiter);
        EXPECT_EQ(table.columns, wantHeader);
        ASSERT_EQ(table.rows.size(), wantRows.size());
        for (qsizetype r = 0; r < wantRows.size(); ++r) {
            const QJsonArray cells = wantRows[r].toArray();
            ASSERT_EQ(table.rows[r].size(), cells.size()) << "row " << r;
            for (qsizetype col = 0; col < cells.size(); ++col) {
                const QString cell = cells[col].toString();
                EXPECT_EQ(table.rows[r][col].toText(), cell) << "row " << r << " column " << col;
                EXPECT_EQ(table.rows[r][col].isEmpty(), cell.isEmpty()) << "row " << r << " column " << col;
            }
        }
        // Each row is placed on the line where it starts; the third row's
        // cells span three lines.
        EXPECT_EQ(table.rowNumbers, (QList<qint64>{2, 3, 4, 7, 8, 9}));
    }
}

TEST(CsvSource, QuotationMarkInsideAnUnquotedCellIsText) {
    const Table table = readAll(kFixtures + QStringLiteral("/inch.csv"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0][1].toText(), QStringLiteral("Trubka 1/2\" pozink"));
    EXPECT_EQ(table.rows[1][1].toText(), QStringLiteral("Koleno 3/4\""));
}

TEST(CsvSource, HeaderNamesEndAtTheFirstEmptyOneAndShapeTheRows) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("hlavicka.csv"),
                                   "\"Katalog\";\" Po;pis \";;Cena\n"
                                   "A;popis A;x;1\n"
                                   "B\n"
                                   "\n"
                                   "C;popis C\n");
    const Table named = readAll(path);
    ASSERT_TRUE(named.error.isEmpty()) << named.error.toStdString();
    // The quoted name keeps its delimiter; the empty third name ends the list.
    EXPECT_EQ(named.columns, (QStringList{QStringLiteral("Katalog"), QStringLiteral("Po;pis")}));
    ASSERT_EQ(named.rows.size(), 3);
    EXPECT_EQ(named.rows[0], (Row{Value::text(QStringLiteral("A")), Value::text(QStringLiteral("popis A"))}));
    EXPECT_EQ(named.rows[1], (Row{Value::text(QStringLiteral("B")), Value()}));
    EXPECT_EQ(named.rowNumbers, (QList<qint64>{2, 3, 5}));

    // Without a header every row keeps its own width, the first included.
    const Table plain = readAll(path, {}, false);
    ASSERT_TRUE(plain.error.isEmpty()) << plain.error.toStdString();
    EXPECT_TRUE(plain.columns.isEmpty());
    ASSERT_EQ(plain.rows.size(), 4);
    EXPECT_EQ(plain.rows[0].size(), 4);
    EXPECT_EQ(plain.rows[2].size(), 1);
}

TEST(CsvSource, EveryKindOfLineEndPlacesRowsOnTheirLines) {
    QTemporaryDir dir;
    const Table table =
        readAll(writeFile(dir, QStringLiteral("konce.csv"), "K;P\rA;1\r\nB;2\nC;\"x\ry\"\r\r\nD;4"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    ASSERT_EQ(table.rows.size(), 4);
    EXPECT_EQ(table.rows[2][1].toText(), QStringLiteral("x\ry"));
    EXPECT_EQ(table.rows[3][1].toText(), QStringLiteral("4"));
    EXPECT_EQ(table.rowNumbers, (QList<qint64>{2, 3, 4, 7}));
}

TEST(CsvSource, OpeningTheTableAgainStartsFromTheTop) {
    CsvSource source(kFixtures + QStringLiteral("/utf8.csv"));
    const Table first = readAll(source);
    ASSERT_TRUE(first.error.isEmpty());
    ASSERT_TRUE(source.openTable(source.defaultTable()));
    Row row;
    ASSERT_EQ(source.readRow(row), Source::Read::Row);
    EXPECT_EQ(row, first.rows.first());
    EXPECT_EQ(source.tables(), QStringList{QStringLiteral("utf8#csv")});
    EXPECT_FALSE(source.openTable(QStringLiteral("jina")));
}

TEST(CsvSource, LastLineWithoutBreakAndCellAtTheCeilingAreRead) {
    QTemporaryDir dir;
    const QByteArray fullCell(limits::kMaxCellBytes, 'x');
    struct Case {
        QByteArray content;
        Row lastRow;
    };
    const Case cases[] = {
        {"a;b", {Value::text(QStringLiteral("a")), Value::text(QStringLiteral("b"))}},
        {"a;\"b;\"", {Value::text(QStringLiteral("a")), Value::text(QStringLiteral("b;"))}},
        {"a;\"\"", {Value::text(QStringLiteral("a")), Value()}},
        {"a;" + fullCell + "\n",
         {Value::text(QStringLiteral("a")), Value::text(QString::fromLatin1(fullCell))}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = writeFile(dir, QStringLiteral("konec%1.csv").arg(++n), c.content);
        const Table table = readAll(path, {}, false);
        SCOPED_TRACE(n);
        ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
        ASSERT_EQ(table.rows.size(), 1);
        EXPECT_TRUE(table.rows[0] == c.lastRow);
    }
}

// A file that is ASCII for longer than one read and has its first Windows
// letter late must still be read in that page.
TEST(CsvSource, CodePageIsJudgedOnTheWholeFile) {
    QTemporaryDir dir;
    QByteArray content = "Katalog;Popis\n";
    while (content.size() < 600 * 1024)
        content += "K-1;obycejny popis\n";
    content += "K-2;po\x9a"
               "ta\n";
    const Table table = readAll(writeFile(dir, QStringLiteral("pozde.csv"), content));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_EQ(table.rows.last()[1].toText(), QStringLiteral("pošta"));
}

// Damaged and hostile inputs end in a Czech message naming the file and the
// cause, quickly and without reading the rest into memory.
TEST(CsvSource, RefusesHostileInputsWithTheirCause) {
    QTemporaryDir dir;
    const QByteArray longCell(10 * 1024 * 1024, 'x');
    const QByteArray cellOverCeiling(limits::kMaxCellBytes + 1, 'x');
    QByteArray tooManyRows;
    tooManyRows.reserve(2 * (limits::kMaxRows + 1));
    for (std::size_t i = 0; i <= limits::kMaxRows; ++i)
        tooManyRows += "a\n";
    QByteArray manyCells;
    while (manyCells.size() < 10 * 1024 * 1024)
        manyCells += "abcd;";
    const QString vanished = writeFile(dir, QStringLiteral("zmizel.csv"), "a;b\n");
    QFile::remove(vanished);
    QDir(dir.path()).mkdir(QStringLiteral("slozka.csv"));

    struct Case {
        QString path;
        QString cause;
    };
    const Case cases[] = {
        {writeFile(dir, QStringLiteral("dlouha-bunka.csv"), "Katalog;Popis\nA;" + longCell + "\n"),
         QStringLiteral("na řádku 2 je buňka delší než %1 bajtů.").arg(limits::kMaxCellBytes)},
        {writeFile(dir, QStringLiteral("bunka-nad-mez.csv"),
                   "Katalog;Popis\n\nA;ok\n\"" + cellOverCeiling + "\";B\n"),
         QStringLiteral("na řádku 4 je buňka delší než %1 bajtů.").arg(limits::kMaxCellBytes)},
        {writeFile(dir, QStringLiteral("bunka-nad-mez-na-konci.csv"), "A;" + cellOverCeiling),
         QStringLiteral("na řádku 1 je buňka delší než %1 bajtů.").arg(limits::kMaxCellBytes)},
        {writeFile(dir, QStringLiteral("mnoho-radku.csv"), tooManyRows),
         QStringLiteral("soubor má více než %1 řádků.").arg(limits::kMaxRows)},
        {writeFile(dir, QStringLiteral("dlouhy-radek.csv"), "Katalog;Popis\n" + manyCells + "\n"),
         QStringLiteral("řádek 2 má více než %1 sloupců.").arg(limits::kMaxColumns)},
        {writeFile(dir, QStringLiteral("uvozovky.csv"),
                   "Katalog;Popis\nA;ok\n\nB;\"neuzavřeno\nC;dál\nD;konec\n"),
         QStringLiteral("uvozovky otevřené na řádku 4 nejsou uzavřeny.")},
        {writeFile(dir, QStringLiteral("uvozovky-cr.csv"), "Katalog;Popis\rA;ok\r\r\nB;x\rC;\"dál\r"),
         QStringLiteral("uvozovky otevřené na řádku 5 nejsou uzavřeny.")},
        {writeFile(dir, QStringLiteral("prazdny.csv"), ""), QStringLiteral("soubor je prázdný.")},
        {writeFile(dir, QStringLiteral("jen-bom.csv"), "\xEF\xBB\xBF"), QStringLiteral("soubor je prázdný.")},
        {writeFile(dir, QStringLiteral("prazdne-radky.csv"), "\n\r\n\n"),
         QStringLiteral("soubor neobsahuje žádné řádky.")},
        {writeFile(dir, QStringLiteral("bez-nazvu.csv"), ";Popis\nA;B\n"),
         QStringLiteral("první řádek neobsahuje názvy sloupců.")},
        {writeFile(dir, QStringLiteral("utf16.csv"),
                   QByteArray("\xFF\xFE"
                              "K\0a\0",
                              6)),
         QStringLiteral("soubor je v kódování UTF-16; uložte jej jako text v UTF-8 nebo Windows-1250.")},
        {dir.filePath(QStringLiteral("slozka.csv")), QStringLiteral("je to složka, ne soubor.")},
        {vanished, QStringLiteral("soubor neexistuje.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Table table = readAll(c.path);
        EXPECT_EQ(
            table.error,
            QStringLiteral("Soubor \"%1\" nelze načíst: %2").arg(QDir::toNativeSeparators(c.path), c.cause));
    }
}

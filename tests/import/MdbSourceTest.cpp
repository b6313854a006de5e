#include "import/sources/MdbSource.h"
#include "tests/import/SourceTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv::importing;
using orv::importing::test::readTable;
using orv::importing::test::Table;

namespace {

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);
constexpr qsizetype kPage = 4096;
// The pages of "Asset Items" in ASampleDatabase.accdb: its definition, then
// data pages of 29, 29 and 7 rows (found by the owner field of each data
// page).
constexpr qsizetype kAssetDataPages[] = {44, 45, 46};

QByteArray fixture(const QString& name) {
    QFile file(kFixtures + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << name.toStdString();
    return file.readAll();
}

Table readAll(MdbSource& source, const QString& name) {
    return readTable(source, name);
}

// Each cell of every table against what mdb-export printed for it.
TEST(MdbSource, ReadsEveryCellOfEachFixture) {
    const QJsonObject expected =
        QJsonDocument::fromJson(fixture(QStringLiteral("mdb-expected.json"))).object();
    const QStringList files = {QStringLiteral("DateTestDatabase.mdb"),
                               QStringLiteral("ASampleDatabase.accdb")};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QJsonObject want = expected[file].toObject();
        MdbSource source(kFixtures + u'/' + file);
        ASSERT_TRUE(source.open()) << source.error().toStdString();
        QStringList tables;
        for (const QJsonValue name : want[QStringLiteral("tables")].toArray())
            tables.append(name.toString());
        EXPECT_EQ(source.tables(), tables);
        EXPECT_EQ(source.defaultTable(), tables.value(0));
        for (const QString& name : std::as_const(tables)) {
            SCOPED_TRACE(name.toStdString());
            const QJsonObject wanted = want[name].toObject();
            const Table table = readAll(source, name);
            ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
            QStringList columns;
            for (const QJsonValue column : wanted[QStringLiteral("columns")].toArray())
                columns.append(column.toString());
            EXPECT_EQ(table.columns, columns);
            const QJsonArray kinds = wanted[QStringLiteral("kinds")].toArray();
            const QJsonArray rows = wanted[QStringLiteral("rows")].toArray();
            ASSERT_EQ(table.rows.size(), rows.size());
            for (qsizetype r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(table.rowNumbers[r], r + 1);
                const QJsonArray cells = rows[r].toArray();
                ASSERT_EQ(table.rows[r].size(), cells.size());
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r + 1).arg(columns[c]).toStdString());
                    const Value& got = table.rows[r][c];
                    if (cells[c].isNull()) {
                        EXPECT_TRUE(got.isEmpty()) << got.toText().toStdString();
                        continue;
                    }
                    const QString cell = cells[c].toString();
                    const QString kind = kinds[c].toString();
                    if (kind == u"date") {
                        ASSERT_EQ(got.kind(), Value::Kind::Date);
                        // The wall clock as stored, without a zone.
                        const QDateTime when = got.toDate();
                        EXPECT_EQ(when.date().toString(Qt::ISODate) + u'T' +
                                      when.time().toString(Qt::ISODate),
                                  cell);
                    } else if (kind == u"number") {
                        ASSERT_EQ(got.kind(), Value::Kind::Number);
                        // Currency prints four decimals: 1995.5000.
                        EXPECT_EQ(got.toNumber(), cell.toDouble());
                    } else if (kind == u"boolean") {
                        ASSERT_EQ(got.kind(), Value::Kind::Boolean);
                        EXPECT_EQ(got.toBoolean(), cell == u"1");
                    } else {
                        ASSERT_EQ(got.kind(), Value::Kind::Text);
                        EXPECT_EQ(got.toText(), cell);
                    }
                }
            }
        }
    }
}

// The fixtures hold English text only.  Here the first row's category, 17
// characters kept one byte each after the FF FE mark, becomes a NUL that
// switches to two bytes a character and "Čerpadlo" in UTF-16 (mdb-export
// prints the copy with "Čerpadlo" in its place).
TEST(MdbSource, ReadsCzechText) {
    QByteArray file = fixture(QStringLiteral("ASampleDatabase.accdb"));
    constexpr qsizetype kCategory = kAssetDataPages[0] * kPage + 3997;
    ASSERT_EQ(file.mid(kCategory, 19), QByteArray("\xff\xfe"
                                                  "Computer Hardware"));
    const QString czech = QStringLiteral("Čerpadlo");
    const QByteArray utf16(reinterpret_cast<const char*>(czech.utf16()), czech.size() * 2);
    file.replace(kCategory, 19, QByteArray("\xff\xfe\x00", 3) + utf16);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("czech.accdb"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    MdbSource source(path);
    const Table table = readAll(source, QStringLiteral("Asset Items"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    ASSERT_EQ(table.rows.size(), 65);
    EXPECT_EQ(table.rows[0][1], Value::text(czech));
    EXPECT_EQ(table.rows[1][1], Value::text(QStringLiteral("Computer Hardware")));
}

TEST(MdbSource, TellsAccessFilesByContent) {
    EXPECT_TRUE(MdbSource::looksLikeAccess(kFixtures + QStringLiteral("/DateTestDatabase.mdb")));
    EXPECT_TRUE(MdbSource::looksLikeAccess(kFixtures + QStringLiteral("/ASampleDatabase.accdb")));
    EXPECT_FALSE(MdbSource::looksLikeAccess(kFixtures + QStringLiteral("/cp1250.dbf")));
    EXPECT_FALSE(MdbSource::looksLikeAccess(kFixtures + QStringLiteral("/empty.xlsx")));
}

TEST(MdbSource, RefusesATableNotInTheFile) {
    const QString path = kFixtures + QStringLiteral("/DateTestDatabase.mdb");
    MdbSource source(path);
    // System tables are there, but no table of the user's.
    const Table table = readAll(source, QStringLiteral("MSysObjects"));
    EXPECT_EQ(table.error, refusal(path, QStringLiteral("tabulka \"MSysObjects\" v souboru není.")));
}

// A damaged file ends in its Czech message naming the file: libmdb alone
// would read a cut file as a shorter table.
TEST(MdbSource, RefusesDamagedFiles) {
    const QByteArray good = fixture(QStringLiteral("ASampleDatabase.accdb"));
    ASSERT_EQ(good.size() % kPage, 0);
    // Random bytes over the middle data page from `from` on: 0 takes its
    // header too, so libmdb no longer sees it as one of the table's pages;
    // past the header and its list of row offsets only the rows are hit.
    const auto scrambled = [&](qsizetype from) {
        QByteArray file = good;
        QRandomGenerator random(20261213);
        for (qsizetype i = from; i < kPage; ++i)
            file[kAssetDataPages[1] * kPage + i] = char(random.bounded(256));
        return file;
    };
    constexpr qsizetype kRowsStart = 14 + 2 * 29;
    struct Case {
        const char* name;
        QByteArray content;
        const char* cause;
    };
    const Case cases[] = {
        {"empty.accdb", QByteArray(), "soubor je prázdný."},
        {"text.mdb", QByteArray("Kód;Název\n1;Šroub\n"), "není to databáze Access."},
        {"head.mdb", good.first(24), "nemá celou hlavičku."},
        {"onepage.accdb", good.first(kPage), "nemá ani stránky se seznamem tabulek."},
        {"midpage.accdb", good.first(kAssetDataPages[1] * kPage + 1000),
         "jeho délka 185320 bajtů není celý počet stránek po 4096 bajtech."},
        {"pagecut.accdb", good.first(kAssetDataPages[2] * kPage),
         "tabulka \"Asset Items\" je poškozená nebo zkrácená: má mít 65 řádků, přečteno 58."},
        {"scrambled.accdb", scrambled(0),
         "tabulka \"Asset Items\" je poškozená nebo zkrácená: má mít 65 řádků, přečteno 36."},
        {"rows.accdb", scrambled(kRowsStart),
         "tabulka \"Asset Items\" je poškozená nebo zkrácená: má mít 65 řádků, přečteno 36."},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        MdbSource source(path);
        const Table table = readAll(source, QStringLiteral("Asset Items"));
        EXPECT_TRUE(table.error.startsWith(refusal(path, QString()))) << table.error.toStdString();
        EXPECT_TRUE(table.error.endsWith(QString::fromUtf8(c.cause))) << table.error.toStdString();
        // Nothing more comes after the refusal.
        Row row;
        EXPECT_EQ(source.readRow(row), Source::Read::Failed);
    }
}

} // namespace

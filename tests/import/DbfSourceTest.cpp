#include "import/sources/DbfSource.h"
#include "tests/import/SourceTable.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace orv::importing;
using orv::importing::test::readTable;
using orv::importing::test::Table;

namespace {

const QString kFixtures = QStringLiteral(ORV_IMPORT_FIXTURES);

Table readAll(DbfSource& source) {
    return readTable(source, source.defaultTable());
}

QByteArray fixture(const QString& name) {
    QFile file(kFixtures + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << name.toStdString();
    return file.readAll();
}

// The writer's values typed as the field types say.
struct Expected {
    QStringList columns;
    QList<Row> rows;
};

// The main fixtures' table, or the one under `section`.
Expected expected(const QString& section = QString()) {
    QJsonObject json = QJsonDocument::fromJson(fixture(QStringLiteral("dbf-expected.json"))).object();
    if (!section.isEmpty())
        json = json[section].toObject();
    Expected result;
    QStringList types;
    for (const QJsonValue field : json[QStringLiteral("fields")].toArray()) {
        result.columns.append(field[QStringLiteral("name")].toString());
        types.append(field[QStringLiteral("type")].toString());
    }
    for (const QJsonValue values : json[QStringLiteral("rows")].toArray()) {
        Row row;
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QJsonValue value = values.toArray().at(i);
            const QString& type = types[i];
            if (value.isNull())
                row.append(Value());
            else if (type == u"C")
                row.append(Value::text(value.toString()));
            else if (type == u"L")
                row.append(Value::boolean(value.toBool()));
            else if (type == u"D")
                row.append(
                    Value::date(QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0))));
            else if (type == u"T")
                row.append(Value::date(QDateTime::fromString(value.toString(), Qt::ISODate)));
            else
                row.append(Value::number(value.toDouble()));
        }
        result.rows.append(row);
    }
    return result;
}

void expectCells(const Table& table, const Expected& want) {
    EXPECT_EQ(table.columns, want.columns);
    ASSERT_EQ(table.rows.size(), want.rows.size());
    for (qsizetype r = 0; r < want.rows.size(); ++r)
        for (qsizetype i = 0; i < want.columns.size(); ++i)
            EXPECT_EQ(table.rows[r][i], want.rows[r][i])
                << "row " << r << " column " << want.columns[i].toStdString() << ": "
                << table.rows[r][i].toText().toStdString();
}

} // namespace

// Each fixture holds the same table in another code page, told by the
// language byte or by the .cpg file beside it; the deleted record is skipped.
TEST(DbfSource, ReadsEachCodePageCellForCell) {
    struct Case {
        const char* file;
        const char* table;
        Encoding encoding;
    };
    const Case cases[] = {
        {"cp1250.dbf", "cp1250", Encoding::Windows1250},
        {"cp852.dbf", "cp852", Encoding::Cp852},
        {"kamenicky.dbf", "kamenicky", Encoding::Kamenicky},
        {"cpg852.dbf", "cpg852", Encoding::Cp852},
    };
    const Expected want = expected();
    ASSERT_FALSE(want.rows.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DbfSource source(kFixtures + u'/' + QLatin1String(c.file));
        const Table table = readAll(source);
        ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
        EXPECT_EQ(source.encoding(), c.encoding);
        EXPECT_EQ(source.tables(), QStringList{QLatin1String(c.table)});
        expectCells(table, want);
        EXPECT_EQ(table.rowNumbers, (QList<qint64>{1, 2, 4, 5}));
    }
}

// The file the user chose is the one read, whatever its name: the dBase
// library on its own would look for "Ceník.dbf" or "Ceník.DBF" instead.
TEST(DbfSource, ReadsTheChosenFileWhateverItsExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Ceník.Dbf"));
    ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("/cp1250.dbf"), path));
    DbfSource source(path);
    const Table table = readAll(source);
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_EQ(source.tables(), QStringList{QStringLiteral("Ceník")});
    EXPECT_EQ(table.rows, expected().rows);
}

// Integer, currency, double and date-time cells stored in binary, in a table
// whose header carries an extra area after its field list.
TEST(DbfSource, ReadsBinaryCells) {
    const Expected want = expected(QStringLiteral("foxpro"));
    ASSERT_FALSE(want.rows.isEmpty());
    DbfSource source(kFixtures + QStringLiteral("/foxpro.dbf"));
    const Table table = readAll(source);
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    expectCells(table, want);
}

// A damaged or hostile file ends in its Czech message, naming the file, before
// the dBase library trusts the header.
TEST(DbfSource, RefusesDamagedFiles) {
    const QByteArray good = fixture(QStringLiteral("cp1250.dbf"));
    ASSERT_GT(good.size(), 400);
    const auto patch = [&](int at, QByteArray bytes) {
        QByteArray file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    struct Case {
        const char* name;
        QByteArray content;
        const char* cause;
    };
    const Case cases[] = {
        {"empty.dbf", QByteArray(), "soubor je prázdný"},
        {"dbase7.dbf", patch(0, QByteArray("\x04", 1)), "tabulky dBase 7 nelze načíst"},
        {"short.dbf", good.first(20), "nemá celou hlavičku"},
        {"headlen.dbf", patch(8, QByteArray("\xff\xff", 2)), "hlavička udává délku 65535 bajtů"},
        {"count.dbf", patch(4, QByteArray("\x00\x00\x00\x80", 4)), "hlavička udává 2147483648 záznamů"},
        {"reclen0.dbf", patch(10, QByteArray("\x00\x00", 2)), "nulovou délku záznamu"},
        {"reclen.dbf", patch(10, QByteArray("\x40\x00", 2)), "délku záznamu 64 bajtů, pole však zabírají 79"},
        {"truncated.dbf", good.first(400),
         "soubor je zkrácený: hlavička udává 5 záznamů, soubor jich obsahuje jen 2"},
        // Cells of the first record: its price, flag and date.
        {"number.dbf", patch(225 + 55, "  12x.50  "),
         "záznam 1, pole CENA: hodnotu \"12x.50\" nelze přečíst jako číslo"},
        {"flag.dbf", patch(225 + 70, "X"),
         "záznam 1, pole SKLADEM: hodnotu \"X\" nelze přečíst jako logickou hodnotu"},
        {"date.dbf", patch(225 + 71, "20241332"),
         "záznam 1, pole DATUM: hodnotu \"20241332\" nelze přečíst jako datum"},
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
        DbfSource source(path);
        const Table table = readAll(source);
        EXPECT_TRUE(table.error.startsWith(refusal(path, QString()))) << table.error.toStdString();
        EXPECT_TRUE(table.error.contains(QString::fromUtf8(c.cause))) << table.error.toStdString();
        EXPECT_TRUE(table.rows.isEmpty());
    }
}

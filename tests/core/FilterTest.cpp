#include "core/db/Filter.h"
#include "core/db/Query.h"
#include "tests/support/TempData.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::db;

namespace {

class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        c.open(data.createCompany());
        struct Row {
            const char* popis;
            const char* katalog;
            const char* identif;
            QVariant dostupnost;
            double cena;
        };
        const Row rows[] = {
            {"Šroub M8 pozinkovaný", "A-100", "_ZN_M8_", "S", 2.5},              // 1
            {"Matice M8", "A-101", "_M8_", "O", 0.9},                            // 2
            {"Vrut do dřeva 4×40", "B-7", "", QVariant(), 1.2},                  // 3
            {"ŠROUBOVÁK křížový", "N'99", "_NAR_", "S", 149.0},                  // 4
            {"Podložka *speciální*", "C-1", "_XM8X_", QStringLiteral(""), 0.35}, // 5
        };
        for (const Row& r : rows)
            c.execute(QStringLiteral("INSERT INTO Zasoby (Popis, Katalog, Identif, Dostupnost, PrCenaBDPH) "
                                     "VALUES (:Popis, :Katalog, :Identif, :Dostupnost, :Cena)"),
                      {{"Popis", QString::fromUtf8(r.popis)},
                       {"Katalog", QString::fromUtf8(r.katalog)},
                       {"Identif", QString::fromUtf8(r.identif)},
                       {"Dostupnost", r.dostupnost},
                       {"Cena", r.cena}});
        c.execute(QStringLiteral("UPDATE Zasoby SET Znacka = :Z WHERE ID = 2"), {{"Z", QDate(2026, 12, 1)}});
    }

    QList<qint64> ids(Query& q) {
        QList<qint64> out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("ID").toInt();
        return out;
    }

    test::TempData data;
    Connection c;
};

TEST_F(FilterFixture, NarrowsTheRowsAndKeepsTheirOrder) {
    struct Case {
        const char* filter;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"(Popis LIKE '*šroub*')", {4, 1}},
        {"(Popis LIKE 'matice*')", {2}},
        {"(Popis LIKE '*speciální*')", {5}},
        // A bracketed character is itself: "*" and "[" inside a pattern match literally.
        {"(Popis LIKE '*[*]speciální[*]*')", {5}},
        {"(Popis LIKE '*ka [*]*')", {5}},
        {"(Popis LIKE '*[*]M8*')", {}},
        {"(Popis LIKE '*4[[]*')", {}},
        {"(Popis = 'matice m8')", {2}},
        {"(Katalog = 'N''99')", {4}},
        {"(Popis LIKE '*m8*') AND (Katalog = 'A-101')", {2}},
        {"(Katalog = 'B-7') OR (Katalog = 'C-1')", {5, 3}},
        {"((Popis LIKE '*M8*') AND (Dostupnost = 'S')) OR ((Popis LIKE '*M8*') AND (Dostupnost = 'O'))",
         {2, 1}},
        {"(Identif LIKE '*_M8_*')", {2, 1}},
        {"Identif = ''", {3}},
        {"(Dostupnost = '')", {5}},
        {"Dostupnost = NULL", {3}},
        {"PrCenaBDPH >= 0.9 AND PrCenaBDPH <= 2.5", {3, 2, 1}},
        {"PrCenaBDPH > 100", {4}},
        {"Znacka >= 1.12.2026 AND Znacka <= #2026-12-01#", {2}},
        {"ID <> 3 AND Popis LIKE '*'", {5, 4, 2, 1}},
        {"", {5, 4, 3, 2, 1}},
    };
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID DESC"));
    q.open();
    for (const Case& cs : cases) {
        const QString error = q.setFilter(QString::fromUtf8(cs.filter));
        EXPECT_TRUE(error.isEmpty()) << cs.filter << ": " << error.toStdString();
        QList<qint64> expected = cs.expected;
        EXPECT_EQ(ids(q), expected) << cs.filter;
    }
}

TEST_F(FilterFixture, RefusesInvalidTextsAndShowsAllRows) {
    const char* const invalid[] = {
        "(Popis LIKE '*a*b*')",           // wildcard inside the pattern
        "(Popis LIKE 'abc)",              // unterminated text
        "(Neni = 'x')",                   // unknown column
        "(Popis = 'x'",                   // missing parenthesis
        "Popis = 'x')",                   // extra parenthesis
        "Popis 'x'",                      // no comparison
        "Popis = ",                       // no value
        "Popis LIKE 5",                   // LIKE without text
        "PrCenaBDPH > NULL",              // NULL only with = and <>
        "Znacka = 31.2.2026",             // no such date
        "Popis = 'x' AND",                // dangling operator
        "Popis = 'x'; DROP TABLE Zasoby", // not a filter
        "Popis = x",                      // bare word is not a value
    };
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    q.open();
    for (const char* text : invalid) {
        ASSERT_TRUE(q.setFilter(QStringLiteral("ID = 1")).isEmpty());
        const QString error = q.setFilter(QString::fromUtf8(text));
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_FALSE(q.isFiltered()) << text;
        EXPECT_EQ(q.rowCount(), 5) << text;
    }
    EXPECT_TRUE(c.hasTable(QStringLiteral("Zasoby")));
}

TEST_F(FilterFixture, RefusesParenthesesNestedTooDeep) {
    auto nested = [](int depth, const QString& inner = QStringLiteral("ID = 2")) {
        return QString(depth, QLatin1Char('(')) + inner + QString(depth, QLatin1Char(')'));
    };
    QString siblings; // many groups side by side nest only one level deep
    for (int i = 0; i < 2 * kMaxFilterNesting; ++i)
        siblings += (i ? QStringLiteral(" OR ") : QString()) + nested(2, QStringLiteral("ID = 2"));
    struct Case {
        const char* name;
        QString filter;
        bool accepted;
    };
    const Case cases[] = {
        {"at the limit", nested(kMaxFilterNesting), true},
        {"at the limit, twice",
         nested(1, nested(kMaxFilterNesting - 1) + QStringLiteral(" OR ") +
                       nested(kMaxFilterNesting - 1, QStringLiteral("ID = 3"))),
         true},
        {"side by side", siblings, true},
        {"one past the limit", nested(kMaxFilterNesting + 1), false},
        {"one past the limit, deep inside",
         nested(1, QStringLiteral("ID = 3 OR ") + nested(kMaxFilterNesting)), false},
        {"a stored filter of 100 000", nested(100'000), false},
        {"100 000 never closed", QString(100'000, QLatin1Char('(')), false},
    };
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    q.open();
    for (const Case& cs : cases) {
        ASSERT_TRUE(q.setFilter(QStringLiteral("ID = 1")).isEmpty());
        const QString error = q.setFilter(cs.filter);
        if (cs.accepted) {
            EXPECT_TRUE(error.isEmpty()) << cs.name << ": " << error.toStdString();
            EXPECT_TRUE(q.isFiltered()) << cs.name;
            EXPECT_TRUE(ids(q).contains(2)) << cs.name;
        } else {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Filtr je příliš složitý: ")))
                << cs.name << ": " << error.toStdString();
            EXPECT_FALSE(q.isFiltered()) << cs.name;
            EXPECT_EQ(q.rowCount(), 5) << cs.name;
        }
    }
}

// The filter narrows the rows already read; only requery() reads them again.
TEST_F(FilterFixture, FiltersTheRowsReadWithoutRunningTheStatementAgain) {
    QStringList statements;
    c.setStatementObserver([&](const QString& sql) { statements << sql; });
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    q.open();
    ASSERT_TRUE(q.locate(4));
    statements.clear();

    // The current row stays current when the filter keeps it.
    ASSERT_TRUE(q.setFilter(QStringLiteral("Popis LIKE '*šroub*'")).isEmpty());
    EXPECT_EQ(ids(q), (QList<qint64>{1, 4}));
    q.locate(4);
    EXPECT_EQ(q.position(), 1);
    EXPECT_EQ(q.field("Katalog").toString(), QStringLiteral("N'99"));
    EXPECT_EQ(q.rows().rowCount, 2);
    EXPECT_EQ(q.field(0, "ID").toInt(), 1);
    EXPECT_THROW(q.field(2, "ID"), DbError);
    // Rows the filter dropped cannot be found.
    EXPECT_FALSE(q.locate(2));
    EXPECT_EQ(q.position(), 1);
    EXPECT_FALSE(q.locate(QStringLiteral("Katalog"), QStringLiteral("a-101")));
    EXPECT_TRUE(q.locate(QStringLiteral("Katalog"), QStringLiteral("a-100")));
    EXPECT_EQ(q.position(), 0);

    // A row the new filter drops gives way to the row at the same position.
    q.setPosition(1);
    ASSERT_TRUE(q.setFilter(QStringLiteral("Popis LIKE '*M8*'")).isEmpty());
    EXPECT_EQ(ids(q), (QList<qint64>{1, 2}));
    q.setPosition(1);
    q.clearFilter();
    EXPECT_FALSE(q.isFiltered());
    EXPECT_EQ(q.rowCount(), 5);
    EXPECT_EQ(q.field("ID").toInt(), 2);
    EXPECT_TRUE(statements.isEmpty()) << statements.join(QStringLiteral("; ")).toStdString();

    // Requery reads the rows again and filters what it reads.
    ASSERT_TRUE(q.setFilter(QStringLiteral("Popis LIKE '*šroub*'")).isEmpty());
    c.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('Šroubek')"));
    c.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('Hřebík')"));
    c.execute(QStringLiteral("UPDATE Zasoby SET Popis = 'Vrut' WHERE ID = 1"));
    q.locate(4);
    EXPECT_EQ(ids(q), (QList<qint64>{1, 4})) << "nothing is read before requery";
    q.locate(4);
    statements.clear();
    q.requery();
    EXPECT_EQ(statements.size(), 1);
    EXPECT_EQ(ids(q), (QList<qint64>{4, 6}));
    q.locate(4);
    EXPECT_EQ(q.position(), 0);
    q.clearFilter();
    EXPECT_EQ(q.rowCount(), 7);
}

TEST_F(FilterFixture, FilterSetBeforeOpeningAppliesWhenOpened) {
    Query q(c, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    ASSERT_TRUE(q.setFilter(QStringLiteral("Dostupnost = 'S'")).isEmpty());
    EXPECT_TRUE(q.isFiltered());
    q.open();
    EXPECT_EQ(ids(q), (QList<qint64>{1, 4}));
    q.setFilter(QStringLiteral("Dostupnost = 'Z'"));
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.field("ID"), DbError);
    // A statement set anew is filtered by its own columns; one without them cannot be.
    q.setSql(QStringLiteral("SELECT ID, Popis FROM Zasoby ORDER BY ID DESC"));
    q.setFilter(QStringLiteral("Popis LIKE '*m8*'"));
    q.open();
    EXPECT_EQ(ids(q), (QList<qint64>{2, 1}));
    q.setSql(QStringLiteral("SELECT ID FROM Zasoby"));
    EXPECT_THROW(q.open(), DbError);
}

TEST(Filter, ValuesBecomeBoundParameters) {
    QString error;
    const auto cond = translateFilter(QStringLiteral("(Popis LIKE '*x'' OR 1=1 --*') AND (Cena >= 10.5)"),
                                      {QStringLiteral("Popis"), QStringLiteral("Cena")}, &error);
    ASSERT_TRUE(cond.has_value()) << error.toStdString();
    EXPECT_EQ(cond->sql, QStringLiteral("([Popis] LIKE :flt_1) AND ([Cena] >= :flt_2)"));
    EXPECT_EQ(cond->params.value("flt_1").toString(), QStringLiteral("*x' OR 1=1 --*"));
    EXPECT_DOUBLE_EQ(cond->params.value("flt_2").toDouble(), 10.5);
}

} // namespace

namespace {

// Rows whose cells take every storage the engine knows, in columns of every
// declared kind: the filter run by the engine and the filter run on the rows
// in memory must keep the same rows.
class FilterParity : public ::testing::Test {
protected:
    void SetUp() override {
        c.open(data.createCompany());
        c.execute(
            QStringLiteral("CREATE TABLE Vzorky (ID COUNTER, Nazev TEXT(60), Kod TEXT(20), Cena DOUBLE, "
                           "Pocet INTEGER, Datum DATETIME, Zamek BIT, Cokoli)"));
        const char* const rows[] = {
            "'Šroub M8 pozinkovaný', 'A-100', 2.5, 10, :D1, 1, '10'",        // 1
            "'šroubovák ŘEZNÝ', '10', 149.0, 2, :D2, 0, 10",                 // 2
            "'Matice *speciální* [M8]', '9.5', 0.35, NULL, NULL, NULL, 9.5", // 3
            "'O''Brien 100%', '', NULL, 0, :D3, 1, 'x'",                     // 4
            "NULL, NULL, 'abc', -3, :D1, NULL, NULL",                        // 5
            "'Řetěz ř', '2', 10, 100, :D2, 0, X'41'",                        // 6
            "'ŘEZ', 'a-100', 1e20, 9223372036854775807, :D4, 0, 10.0",       // 7
            "'zámek #1 ?', 'A-1000', -0.5, 1, :D3, 1, ' 12 '",               // 8
        };
        const Params dates{{"D1", QDate(2026, 12, 1)},
                           {"D2", QDate(2025, 1, 15)},
                           {"D3", QDateTime(QDate(2026, 12, 1), QTime(10, 30))},
                           {"D4", QDate(1899, 12, 30)}};
        for (const char* values : rows) {
            const QString sql = QStringLiteral("INSERT INTO Vzorky (Nazev, Kod, Cena, Pocet, Datum, Zamek, "
                                               "Cokoli) VALUES (") +
                                QString::fromUtf8(values) + QLatin1Char(')');
            Params used;
            for (std::size_t i = 0; i < dates.size(); ++i)
                if (sql.contains(QLatin1Char(':') + dates.nameAt(i)))
                    used.set(dates.nameAt(i), dates.valueAt(i));
            c.execute(sql, used);
        }
    }

    // The rows the engine keeps with the condition written as SQL, around the
    // statement as a list would put it.
    QList<qint64> bySql(const QString& statement, const QString& filter) {
        QString error;
        Query shape(c, statement);
        shape.open();
        const std::optional<FilterCondition> cond = translateFilter(filter, shape.columnNames(), &error);
        EXPECT_TRUE(cond.has_value()) << filter.toStdString() << ": " << error.toStdString();
        if (!cond)
            return {};
        const QString sql =
            cond->sql.isEmpty()
                ? QStringLiteral("SELECT ID FROM (") + statement + QLatin1Char(')')
                : QStringLiteral("SELECT ID FROM (") + statement + QStringLiteral(") WHERE ") + cond->sql;
        const ResultSet rs = c.select(sql, cond->params);
        QList<qint64> out;
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toInt();
        return out;
    }

    QList<qint64> inMemory(const QString& statement, const QString& filter) {
        Query q(c, statement);
        q.open();
        const QString error = q.setFilter(filter);
        EXPECT_TRUE(error.isEmpty()) << filter.toStdString() << ": " << error.toStdString();
        QList<qint64> out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("ID").toInt();
        return out;
    }

    test::TempData data;
    Connection c;
};

TEST_F(FilterParity, KeepsTheRowsTheEngineKeeps) {
    struct Case {
        const char* filter;
        QList<qint64> expected; // in the statement's order (ID descending)
    };
    const Case cases[] = {
        // LIKE: wildcards at either end, letter case of every alphabet, literal escapes.
        {"Nazev LIKE '*šroub*'", {2, 1}},
        {"Nazev LIKE 'ŘEZ*'", {7}},
        {"Nazev LIKE 'řez*'", {7}},
        {"Nazev LIKE '*ř'", {6}},
        {"Nazev LIKE '%m8%'", {3, 1}},
        {"Nazev LIKE '*[*]speciální[*]*'", {3}},
        {"Nazev LIKE '*[[]M8]'", {3}},
        {"Nazev LIKE '*100%'", {4}},
        {"Nazev LIKE '*100[%]'", {4}},
        {"Nazev LIKE '*#1 ?'", {8}},
        {"Nazev LIKE '*'", {8, 7, 6, 4, 3, 2, 1}},
        {"Nazev NOT LIKE '*m8*'", {8, 7, 6, 4, 2}},
        // Text equality ignores case through LIKE; NULL is neither equal nor unequal.
        {"Nazev = 'o''brien 100%'", {4}},
        {"Nazev = 'řez'", {7}},
        {"Nazev <> 'ŘEZ'", {8, 6, 4, 3, 2, 1}},
        {"Kod = 'A-100'", {7, 1}},
        {"Kod = ''", {4}},
        {"Nazev = NULL", {5}},
        {"Nazev <> NULL", {8, 7, 6, 4, 3, 2, 1}},
        // Text ordered by its bytes.
        {"Nazev > 'Matice'", {8, 7, 6, 4, 3, 2, 1}},
        {"Nazev < 'Ř'", {8, 4, 3}},
        {"Kod >= 'a'", {7}},
        // A text column compared with a number compares texts.
        {"Kod = 10", {2}},
        {"Kod > 5", {8, 7, 3, 1}},
        {"Kod = 9.5", {3}},
        // Number columns: numbers by value, text that holds a number as that number, other text
        // after every number.
        {"Cena >= 0.35 AND Cena <= 2.5", {3, 1}},
        {"Cena = 10", {6}},
        {"Cena > 100", {7, 5, 2}},
        {"Cena > '100'", {7, 5, 2}},
        {"Cena < 'abd'", {8, 7, 6, 5, 3, 2, 1}},
        {"Cena < 0", {8}},
        {"Cena LIKE '*.0'", {6, 2}},
        {"Cena LIKE '*e+20'", {7}},
        {"Pocet LIKE '1*'", {8, 6, 1}},
        {"Pocet >= 9223372036854775807", {7}},
        {"Pocet > 9223372036854775806.5", {}},
        {"Pocet >= 99.5", {7, 6}},
        {"Pocet <> 0", {8, 7, 6, 5, 2, 1}},
        {"Pocet = -3", {5}},
        // True and False.
        {"Zamek = True", {8, 4, 1}},
        {"Zamek = False", {7, 6, 2}},
        {"Zamek <> True", {7, 6, 2}},
        // Dates as OLE day numbers, a time of day included.
        {"Datum >= 1.12.2026", {8, 5, 4, 1}},
        {"Datum = 1.12.2026", {5, 1}},
        {"Datum > #2026-12-01#", {8, 4}},
        {"Datum = #1.12.2026 10:30#", {8, 4}},
        {"Datum < 1.1.2026", {7, 6, 2}},
        {"Datum <= 30.12.1899", {7}},
        // A column without a declared type converts nothing.
        {"Cokoli = 10", {7, 2}},
        {"Cokoli = '10'", {2, 1}},
        {"Cokoli > 5", {8, 7, 6, 4, 3, 2, 1}},
        {"Cokoli > 'zzz'", {6}},
        {"Cokoli LIKE 'a'", {6}},
        {"Cokoli = 12", {}},
        // AND binds tighter than OR; parentheses group.
        {"Nazev LIKE '*šroub*' OR Kod = '' AND Pocet = 0", {4, 2, 1}},
        {"(Nazev LIKE '*šroub*' OR Kod = '') AND Pocet > 5", {1}},
        {"Nazev LIKE '*šroub*' OR (Kod = '' AND Pocet = 1)", {2, 1}},
        {"((Pocet > 1))", {7, 6, 2, 1}},
        {"ID <> 3 AND Nazev LIKE '*' AND (Zamek = False OR Zamek = NULL)", {7, 6, 2}},
        {"", {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    const QString statement = QStringLiteral("SELECT * FROM Vzorky ORDER BY ID DESC");
    for (const Case& cs : cases) {
        const QString filter = QString::fromUtf8(cs.filter);
        const QList<qint64> engine = bySql(statement, filter);
        EXPECT_EQ(inMemory(statement, filter), engine) << cs.filter;
        EXPECT_EQ(engine, cs.expected) << cs.filter;
    }
}

} // namespace

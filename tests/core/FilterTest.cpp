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

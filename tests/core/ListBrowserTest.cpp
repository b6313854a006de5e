#include "core/ListBrowser.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "tests/support/TempData.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Names chosen so that Czech order differs from byte order: "Č" after "C",
// "Ch" after "H".
const QStringList kNames = {QStringLiteral("Horák"), QStringLiteral("Chalupa"), QStringLiteral("Čermák"),
                            QStringLiteral("Cibulka"), QStringLiteral("Adámek")};

class ListBrowserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        c.open(data.createCompany());
        for (const QString& name : kNames) {
            c.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Misto) VALUES (:N, :M)"),
                      {{QStringLiteral("N"), name}, {QStringLiteral("M"), QStringLiteral("Brno")}});
            ids.insert(name, c.lastInsertId());
        }
        browser.reopen = [this] {
            query.setSql(QStringLiteral("SELECT ID, Nazev, Misto FROM Adresar") +
                         browser.orderBy(QStringLiteral("ID")));
            query.open();
        };
        browser.settleSort();
        browser.reopen();
    }

    QStringList order() {
        QStringList out;
        for (int r = 0; r < query.rowCount(); ++r)
            out << query.field(r, QStringLiteral("Nazev")).toString();
        return out;
    }

    test::TempData data;
    db::Connection c;
    db::Query query{c};
    QHash<QString, qint64> ids;
    ListBrowser browser{query,
                        {gridColumn("Nazev", "Název", 100, true), gridColumn("Misto", "Místo", 80, false)},
                        QStringLiteral("Nazev")};
};

TEST_F(ListBrowserFixture, SortsInCzechOrderAndKeepsTheCurrentRow) {
    EXPECT_EQ(order(),
              (QStringList{QStringLiteral("Adámek"), QStringLiteral("Cibulka"), QStringLiteral("Čermák"),
                           QStringLiteral("Horák"), QStringLiteral("Chalupa")}));
    ASSERT_TRUE(browser.locate(ids.value(QStringLiteral("Čermák"))));
    browser.setDescending(true);
    ASSERT_TRUE(browser.sort(QStringLiteral("nazev")));
    EXPECT_EQ(browser.sortField(), QStringLiteral("NAZEV"));
    EXPECT_EQ(order().first(), QStringLiteral("Chalupa"));
    EXPECT_EQ(browser.currentId(), ids.value(QStringLiteral("Čermák")));
    EXPECT_EQ(query.position(), 2);
}

TEST_F(ListBrowserFixture, RefusesSortsTheColumnsDoNotAllow) {
    browser.setSortRefusal([](const QString& field) {
        return field.compare(QStringLiteral("Nazev"), Qt::CaseInsensitive) == 0;
    });
    struct Case {
        const char* field;
        bool sorts;
    };
    for (const Case& k : {Case{"Misto", false}, Case{"Nazev", false}, Case{"Ulice", false}, Case{"", false}})
        EXPECT_EQ(browser.sort(QString::fromUtf8(k.field)), k.sorts) << k.field;

    // A stored sort the rule refuses goes back to the default (itself refused
    // here, so no sort); one naming no sortable column becomes empty.
    browser.setSortRefusal({});
    browser.setSortField(QStringLiteral("Misto"));
    browser.settleSort();
    EXPECT_EQ(browser.sortField(), QString());
    EXPECT_EQ(browser.orderBy(), QString());
    browser.setSortField(QStringLiteral("nazev"));
    browser.settleSort();
    EXPECT_EQ(browser.sortField(), QStringLiteral("NAZEV"));
}

TEST_F(ListBrowserFixture, FindsByCaselessPrefixOfTheSortColumn) {
    struct Case {
        const char* text;
        const char* found; // nullptr: nothing found, position unchanged
    };
    for (const Case& k : {Case{"č", "Čermák"}, Case{"CH", "Chalupa"}, Case{"h", "Horák"},
                          Case{"adá", "Adámek"}, Case{"x", nullptr}, Case{"", nullptr}}) {
        browser.setCurrentRow(0);
        const bool found = browser.find(QString::fromUtf8(k.text));
        EXPECT_EQ(found, k.found != nullptr) << k.text;
        EXPECT_EQ(browser.currentId(),
                  k.found ? ids.value(QString::fromUtf8(k.found)) : ids.value(QStringLiteral("Adámek")))
            << k.text;
    }
}

TEST_F(ListBrowserFixture, NeighbourAfterADeleteIsTheNextRowOrForTheLastThePrevious) {
    struct Case {
        int row;
        const char* neighbour;
    };
    for (const Case& k : {Case{0, "Cibulka"}, Case{2, "Horák"}, Case{4, "Horák"}}) {
        browser.setCurrentRow(k.row);
        EXPECT_EQ(browser.neighbourId(), ids.value(QString::fromUtf8(k.neighbour))) << k.row;
    }
    c.execute(QStringLiteral("DELETE FROM Adresar WHERE Nazev <> :N"),
              {{QStringLiteral("N"), QStringLiteral("Horák")}});
    browser.reopen();
    EXPECT_EQ(browser.neighbourId(), -1);
}

TEST_F(ListBrowserFixture, RemembersTheRowAndFallsBackToTheFirstWhenItIsGone) {
    browser.setCurrentRow(3);
    browser.rememberCurrent();
    browser.setCurrentRow(0);
    browser.goToRemembered();
    EXPECT_EQ(browser.currentId(), ids.value(QStringLiteral("Horák")));

    c.execute(QStringLiteral("DELETE FROM Adresar WHERE Nazev = :N"),
              {{QStringLiteral("N"), QStringLiteral("Horák")}});
    browser.reopen();
    browser.setCurrentRow(2);
    browser.goToRemembered();
    EXPECT_EQ(browser.currentId(), ids.value(QStringLiteral("Adámek")));
}

TEST_F(ListBrowserFixture, MarksKeepMarkOrderAndAnswerInListOrder) {
    const qint64 horak = ids.value(QStringLiteral("Horák"));
    const qint64 adamek = ids.value(QStringLiteral("Adámek"));
    const qint64 cermak = ids.value(QStringLiteral("Čermák"));
    browser.setMarked(horak, true);
    browser.setMarked(adamek, true);
    browser.setMarked(cermak, true);
    browser.setMarked(horak, true); // twice: still once
    browser.setMarked(cermak, false);
    EXPECT_EQ(browser.marks().inMarkOrder(), (QList<qint64>{horak, adamek}));
    EXPECT_EQ(browser.marked(), (std::vector<qint64>{adamek, horak}));
    EXPECT_FALSE(browser.isMarked(cermak));

    // Shared marks outlive the browser that set them.
    ListMarks shared;
    {
        ListBrowser other(query, browser.columns(), QStringLiteral("Nazev"), &shared);
        other.markAll();
    }
    EXPECT_EQ(shared.size(), kNames.size());
    browser.clearMarks();
    EXPECT_TRUE(browser.marks().isEmpty());
}

} // namespace

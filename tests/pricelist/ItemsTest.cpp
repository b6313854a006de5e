#include "pricelist/Items.h"
#include "tests/pricelist/Fixture.h"

using namespace orv;
using test::ScriptedPort;

namespace {

class ItemsFixture : public test::PriceListFixture {};

TEST_F(ItemsFixture, NeighbourIsTheNextRowOrThePreviousOneAtTheEnd) {
    const qint64 a = addItem(basic1, QStringLiteral("A"));
    const qint64 b = addItem(basic1, QStringLiteral("B"));
    const qint64 c = addItem(basic1, QStringLiteral("C"));
    db::Query items(session.agenda, QStringLiteral("SELECT * FROM Zasoby ORDER BY Popis"));
    items.open();
    struct Case {
        qint64 current;
        qint64 neighbour;
    };
    for (const Case& k : {Case{a, b}, Case{b, c}, Case{c, b}}) {
        ASSERT_TRUE(items.locate(k.current));
        EXPECT_EQ(NeighbourId(items), k.neighbour);
    }
    items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(a));
    items.open();
    EXPECT_EQ(NeighbourId(items), -1);
}

} // namespace

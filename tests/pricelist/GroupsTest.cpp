#include "pricelist/Groups.h"
#include "core/db/Statements.h"
#include "tests/pricelist/FakeViews.h"
#include "tests/pricelist/Fixture.h"

using namespace orv;
using namespace orv::pricelist;

namespace {

// The group card while another workstation, a real second process, changes
// the same part of the price list.
class GroupCardFixture : public test::PriceListFixture {
protected:
    bool otherStationWrites(const QStringList& statements) {
        return test::WriteOnOtherStation(session.companyDatabaseFile(session.companyName), statements);
    }
    db::Query& groupsOn(qint64 sheet, qint64 current) {
        groups.setSql(QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = ") + QString::number(sheet));
        groups.open();
        if (current > 0) {
            EXPECT_TRUE(groups.locate(current));
        }
        return groups;
    }

    db::Query groups{session.agenda};
    test::FakeGroupCard card;
};

TEST_F(GroupCardFixture, EditKeepsTheSheetAnotherWorkstationMovedTheGroupTo) {
    const qint64 sheet2 = addSheet(QStringLiteral("List 2"));
    const qint64 g = addGroup(sheet1, QStringLiteral("Kabely"), QStringLiteral("KAB"));
    addItem(g, QStringLiteral("CYKY 3x2,5"));
    card.answers = {test::FakeGroupCard::Answer{QStringLiteral("KAB"), QStringLiteral("Kabely a vodiče")}};
    card.whileOpen = [&] {
        EXPECT_TRUE(otherStationWrites(
            {QStringLiteral("UPDATE Skupiny SET Sklad = %1 WHERE ID = %2").arg(sheet2).arg(g),
             QStringLiteral("UPDATE Zasoby SET Sklad = %1 WHERE Skupina = %2").arg(sheet2).arg(g)}));
    };
    GroupCardRequest request;
    request.sheetId = sheet1; // the window still shows the first sheet
    ASSERT_EQ(OpenGroupCard(session, card, groupsOn(sheet1, g), request), Outcome::Saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(g)), sheet2);
    EXPECT_EQ(
        session.agenda.select(QStringLiteral("SELECT Nazev FROM Skupiny WHERE ID = ") + QString::number(g))
            .at(0, 0)
            .toString(),
        QStringLiteral("Kabely a vodiče"));
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

TEST_F(GroupCardFixture, NewGroupIsNotSavedIntoASheetDeletedMeanwhile) {
    const qint64 sheet2 = addSheet(QStringLiteral("List 2"));
    card.answers = {test::FakeGroupCard::Answer{QString(), QStringLiteral("Svítidla")}};
    card.whileOpen = [&] {
        EXPECT_TRUE(otherStationWrites({QStringLiteral("DELETE FROM Skupiny WHERE Sklad = %1").arg(sheet2),
                                        QStringLiteral("DELETE FROM Sklady WHERE ID = %1").arg(sheet2)}));
    };
    GroupCardRequest request;
    request.isNew = true;
    request.sheetId = sheet2;
    EXPECT_EQ(OpenGroupCard(session, card, groupsOn(sheet2, 0), request), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("error: ") + db::writeFailedText(QStringLiteral("Skupiny")) +
                          QStringLiteral("\nList, do kterého se skupina ukládá, byl mezitím smazán "
                                         "jiným uživatelem.")});
    EXPECT_EQ(count(QStringLiteral("Skupiny"), QStringLiteral("Nazev = 'Svítidla'")), 0);
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

} // namespace

#include "tests/offers/Fixture.h"

#include "core/DocumentLinks.h"
#include "offers/OfferCommands.h"

namespace orv::test {
namespace {

using Kind = ScriptedPort::Kind;

class OfferCommandsTest : public OfferFixture {
protected:
    // Three offers, each with an item, a document link and a history entry.
    std::vector<qint64> threeOffers() {
        settings().historyLevel = HistoryLevel::Basic;
        std::vector<qint64> out;
        for (const char* name : {"první", "druhá", "třetí"}) {
            const qint64 id =
                storeOffer(QString::fromUtf8(name), {PricedItem(QStringLiteral("a"), 1, 2, 1, 21)});
            session.agenda.execute(
                QStringLiteral(
                    "INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, \"d\", \"/d\")"),
                {{QStringLiteral("C"), id}});
            out.push_back(id);
        }
        list().list().requery();
        return out;
    }
    qint64 offersLeft() { return count(QStringLiteral("Nabidky")); }
    // Rows of the offer's child tables and history.
    qint64 rowsOf(qint64 id) {
        const QString n = QString::number(id);
        return count(QStringLiteral("NabPolozky"), QStringLiteral("CisloNab = ") + n) +
               count(QStringLiteral("DokumentyNab"), QStringLiteral("CisloNab = ") + n) +
               count(QStringLiteral("Akce"), QStringLiteral("ObjectType = 0 AND ObjectID = ") + n);
    }
};

TEST_F(OfferCommandsTest, DeletesTheMarkedOffersWithEverythingTheyOwn) {
    const std::vector<qint64> made = threeOffers();
    list().marks = {made[0], made[2]};
    port.answer(true);
    EXPECT_EQ(DeleteOffers(session), DeletionOutcome::Deleted);
    EXPECT_EQ(port.texts(Kind::Question),
              QStringList{QStringLiteral(
                  "Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí dokladu je "
                  "nevratná operace - opravdu chcete pokračovat a nenávratně smazat označené "
                  "doklady?")});
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM Nabidky")), std::vector<qint64>{made[1]});
    EXPECT_EQ(rowsOf(made[0]) + rowsOf(made[2]), 0);
    EXPECT_EQ(rowsOf(made[1]), 3);
    EXPECT_TRUE(list().marks.isEmpty());
    EXPECT_FALSE(port.busyVisible());
}

TEST_F(OfferCommandsTest, OneRefusalAmongMarkedOffersDeletesNone) {
    struct Case {
        const char* what;
        QString warning;
    } cases[] = {
        {"second offer locked", QStringLiteral("Uzamčený doklad není možné smazat.")},
        {"second offer open elsewhere",
         QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.")},
    };
    for (const Case& c : cases) {
        session.agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
        const std::vector<qint64> made = threeOffers();
        std::optional<LockHolder> holder;
        if (c.warning.startsWith(QStringLiteral("Uzamčený")))
            session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = 1 WHERE ID = ") +
                                   QString::number(made[1]));
        else
            holder.emplace(lockPath(made[1]));
        list().marks = {made[0], made[1], made[2]};
        port.clear();
        port.answer(true);
        EXPECT_EQ(DeleteOffers(session), DeletionOutcome::Refused) << c.what;
        EXPECT_EQ(offersLeft(), 3) << c.what;
        for (qint64 id : made)
            EXPECT_EQ(rowsOf(id), 3) << c.what;
        EXPECT_EQ(port.texts(Kind::Warning), QStringList{c.warning}) << c.what;
        EXPECT_EQ(list().marks.size(), 3) << c.what << ": the marks stay for another try";
    }
}

TEST_F(OfferCommandsTest, SingleDeletionMovesToTheNeighbour) {
    const std::vector<qint64> made = threeOffers();
    struct Case {
        qint64 current;
        qint64 then;
    } cases[] = {{made[1], made[2]}, {made[2], made[0]}}; // the next one, or the previous one at the end
    for (const Case& c : cases) {
        makeCurrent(c.current);
        port.answer(true);
        EXPECT_EQ(DeleteOffers(session), DeletionOutcome::Deleted);
        EXPECT_EQ(count(QStringLiteral("Nabidky"), QStringLiteral("ID = ") + QString::number(c.current)), 0);
        EXPECT_EQ(list().currentId(), c.then);
    }
    // No answers Yes: nothing happens.
    port.clear();
    makeCurrent(made[0]);
    port.answer(false);
    EXPECT_EQ(DeleteOffers(session), DeletionOutcome::Cancelled);
    EXPECT_EQ(
        port.texts(Kind::Question),
        QStringList{QStringLiteral("Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?")});
    EXPECT_EQ(offersLeft(), 1);
}

TEST_F(OfferCommandsTest, DeletionNeedsFullAccess) {
    const std::vector<qint64> made = threeOffers();
    session.currentUser.levels[static_cast<int>(Module::Offers)] = AccessLevel::NoDelete;
    EXPECT_EQ(DeleteOffers(session), DeletionOutcome::Cancelled);
    EXPECT_EQ(port.texts(Kind::Information), QStringList{denyAccessText()});
    EXPECT_EQ(offersLeft(), 3);
}

TEST_F(OfferCommandsTest, LockFlagOnMarkedOrCurrentOffers) {
    const std::vector<qint64> made = threeOffers();
    list().marks = {made[0], made[2]};
    EXPECT_TRUE(SetOfferLockFlag(session, true));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Zamek) FROM (SELECT Zamek FROM Nabidky ORDER BY ID)")),
              QStringLiteral("1,0,1"));
    list().marks.clear();
    makeCurrent(made[2]);
    EXPECT_TRUE(SetOfferLockFlag(session, false));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Zamek) FROM (SELECT Zamek FROM Nabidky ORDER BY ID)")),
              QStringLiteral("1,0,0"));

    struct Refusal {
        AccessLevel level;
        bool right;
    } refusals[] = {
        {AccessLevel::ReadOnly, true}, {AccessLevel::NoAccess, true}, {AccessLevel::FullAccess, false}};
    for (const Refusal& r : refusals) {
        session.currentUser.levels[static_cast<int>(Module::Offers)] = r.level;
        session.currentUser.rights[static_cast<int>(Right::LockOffers)] = r.right;
        port.clear();
        EXPECT_FALSE(SetOfferLockFlag(session, true));
        EXPECT_EQ(port.texts(Kind::Information), QStringList{denyAccessText()});
    }
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Zamek) FROM (SELECT Zamek FROM Nabidky ORDER BY ID)")),
              QStringLiteral("1,0,0"));
}

TEST_F(OfferCommandsTest, MarkSentAsksOnlyForAnOpenUnlockedOffer) {
    struct Case {
        int state;
        bool locked;
        bool asked;
    } cases[] = {{0, false, true}, {2, false, true}, {1, false, false}, {3, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        const qint64 id = storeOffer(QStringLiteral("x"), {}, c.state);
        session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = :Z WHERE ID = :ID"),
                               {{QStringLiteral("Z"), c.locked}, {QStringLiteral("ID"), id}});
        makeCurrent(id);
        port.clear();
        port.answer(true);
        EXPECT_EQ(MarkOfferSent(session), c.asked) << c.state;
        EXPECT_EQ(port.texts(Kind::Question).size(), c.asked ? 1 : 0) << c.state;
        EXPECT_EQ(scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = ") + QString::number(id)),
                  c.asked ? 1 : c.state);
    }
    EXPECT_EQ(port.texts(Kind::Question).size(), 0);
}

} // namespace
} // namespace orv::test

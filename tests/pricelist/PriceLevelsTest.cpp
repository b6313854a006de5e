#include "pricelist/PriceLevels.h"

#include "core/db/Statements.h"

#include "tests/pricelist/Fixture.h"
#include <QFile>

#include <deque>
#include <functional>

namespace orv::test {
namespace {

// The level card answered from a script: each exec runs the next answer on the copy (nothing: Storno).
struct FakeLevelCard : LevelCardView {
    std::deque<std::function<void(LevelCardCopy&)>> answers;
    std::vector<LevelCardCopy> shown;
    std::vector<bool> readOnly;
    std::vector<LevelCardMode> modes;
    bool exec(LevelCardCopy& copy, bool ro, LevelCardMode mode) override {
        shown.push_back(copy);
        readOnly.push_back(ro);
        modes.push_back(mode);
        if (answers.empty())
            return false;
        auto a = answers.front();
        answers.pop_front();
        if (!a)
            return false;
        a(copy);
        return true;
    }
};

struct FakeLevelList : PriceLevelListView {
    std::function<bool(PriceLevelList&)> script = [](PriceLevelList&) { return false; };
    bool exec(PriceLevelList& list) override { return script(list); }
};

// The group card: the script edits the card, then OK asks accept() until it passes or the script gives up.
struct FakePriceGroupCard : PriceGroupCardView {
    std::function<bool(PriceGroupCard&)> script = [](PriceGroupCard& c) { return c.accept(); };
    std::vector<bool> readOnly;
    bool exec(PriceGroupCard& card) override {
        readOnly.push_back(card.readOnly());
        return script(card);
    }
};

class PriceLevelsTest : public PriceListFixture {
protected:
    PriceLevelsTest() {
        views.levelCard = &levelCard;
        views.levelList = &levelList;
        views.groupCard = &groupCard;
    }

    qint64 addLevel(const QString& code, double value, bool computed = true, int type = 0) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                "VychCena) VALUES (:Z, :P, :H, False, :Pr, 0, :T, 0)"),
            {{QStringLiteral("Z"), code},
             {QStringLiteral("P"), QStringLiteral("hladina ") + code},
             {QStringLiteral("H"), value},
             {QStringLiteral("Pr"), computed},
             {QStringLiteral("T"), type}});
        return session.agenda.lastInsertId();
    }
    qint64 addPriceGroup(const QString& code) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES (:Z, :P, True)"),
            {{QStringLiteral("Z"), code}, {QStringLiteral("P"), QStringLiteral("skupina")}});
        return session.agenda.lastInsertId();
    }
    // A group row with the level's values (taken over) or values of its own.
    qint64 addRow(qint64 group, const QString& code, double value, bool prevzato, bool computed = true) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, Prevzato, "
                "Zaok, Prepocitat, SDPH) VALUES (:G, :Z, :H, 0, 0, :Pv, 0, :Pr, False)"),
            {{QStringLiteral("G"), group},
             {QStringLiteral("Z"), code},
             {QStringLiteral("H"), value},
             {QStringLiteral("Pv"), prevzato},
             {QStringLiteral("Pr"), computed}});
        return session.agenda.lastInsertId();
    }
    qint64 addItemWithSlots(const QString& popis, const QStringList& codes) {
        const qint64 id = addItem(basic1, popis);
        for (int n = 0; n < codes.size(); ++n)
            session.agenda.execute(
                QStringLiteral("UPDATE Zasoby SET CenHlad%1 = :C WHERE ID = :ID").arg(n + 1),
                {{QStringLiteral("C"), codes[n]}, {QStringLiteral("ID"), id}});
        return id;
    }
    qint64 addAddress(const QString& level) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO Adresar (Nazev, CenHladina) VALUES (:N, :C)"),
            {{QStringLiteral("N"), QStringLiteral("Firma")}, {QStringLiteral("C"), level}});
        return session.agenda.lastInsertId();
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }
    // Every row of the tables a cascade touches, to compare before and after.
    QString snapshot() {
        QString out;
        for (const char* sql :
             {"SELECT * FROM CenHlad ORDER BY ID", "SELECT * FROM CenSkup ORDER BY ID",
              "SELECT * FROM CenSkupPol ORDER BY ID",
              "SELECT ID, Popis, CenSkupina, CenHlad1, CenHlad2, CenHlad3 FROM Zasoby ORDER BY ID",
              "SELECT ID, CenHladina FROM Adresar ORDER BY ID"}) {
            const db::ResultSet rs = session.agenda.select(QString::fromUtf8(sql));
            for (int r = 0; r < rs.rowCount; ++r) {
                for (int c = 0; c < rs.columnCount(); ++c)
                    out += rs.at(r, c).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
    db::Query levelsOn(qint64 id) {
        db::Query q(session.agenda, priceLevelsSql());
        q.open();
        EXPECT_TRUE(q.locate(id));
        return q;
    }
    db::Query groupsOn(qint64 id) {
        db::Query q(session.agenda, priceGroupsSql());
        q.open();
        EXPECT_TRUE(q.locate(id));
        return q;
    }
    void installFailingTrigger(const char* table) {
        session.agenda.execute(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE UPDATE ON %1 BEGIN SELECT "
                                              "RAISE(ABORT, 'forced failure'); END")
                                   .arg(QLatin1String(table)));
    }

    FakeLevelCard levelCard;
    FakeLevelList levelList;
    FakePriceGroupCard groupCard;
    PriceLevelViews views;
};

TEST_F(PriceLevelsTest, RenamingALevelCarriesTheCodeWhereItIsUsedAndNowhereElse) {
    struct Case {
        const char* name;
        bool addresses; // the answer to the address book question
    };
    for (const Case& c : {Case{"with addresses", true}, Case{"without addresses", false}}) {
        SCOPED_TRACE(c.name);
        session.agenda.execute(QStringLiteral("DELETE FROM CenHlad"));
        session.agenda.execute(QStringLiteral("DELETE FROM CenSkupPol"));
        session.agenda.execute(QStringLiteral("DELETE FROM Zasoby"));
        session.agenda.execute(QStringLiteral("DELETE FROM Adresar"));
        const qint64 a = addLevel(QStringLiteral("A"), 10);
        addLevel(QStringLiteral("AB"), 5);
        const qint64 g = addPriceGroup(QStringLiteral("G"));
        const qint64 rowA = addRow(g, QStringLiteral("a"), 10, true); // another case: the same level
        const qint64 rowAB = addRow(g, QStringLiteral("AB"), 5, true);
        const qint64 slot2 =
            addItemWithSlots(QStringLiteral("Zboží"), {QStringLiteral("AB"), QStringLiteral("A")});
        const qint64 described = addItemWithSlots(QStringLiteral("A"), {QStringLiteral("AB")});
        const qint64 customer = addAddress(QStringLiteral("a"));
        const qint64 otherCustomer = addAddress(QStringLiteral("AB"));

        const TableStamps stamps(session);
        for (const char* table : {"Zasoby", "Adresar"})
            QFile::remove(stamps.stampPath(QString::fromLatin1(table)));
        db::Query levels = levelsOn(a);
        levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral(" X "); });
        port.answer(true);        // change the code?
        port.answer(c.addresses); // and in the address book?
        ASSERT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Saved)
            << port.shown().join(u'\n').toStdString();

        EXPECT_EQ(text(QStringLiteral("SELECT Zkratka FROM CenHlad WHERE ID = %1").arg(a)), u"X");
        EXPECT_EQ(text(QStringLiteral("SELECT Zkratka FROM CenSkupPol WHERE ID = %1").arg(rowA)), u"X");
        EXPECT_EQ(text(QStringLiteral("SELECT Zkratka FROM CenSkupPol WHERE ID = %1").arg(rowAB)), u"AB");
        EXPECT_EQ(
            text(QStringLiteral("SELECT CenHlad1 || '/' || CenHlad2 FROM Zasoby WHERE ID = %1").arg(slot2)),
            u"AB/X");
        EXPECT_EQ(
            text(QStringLiteral("SELECT Popis || '/' || CenHlad1 FROM Zasoby WHERE ID = %1").arg(described)),
            u"A/AB");
        EXPECT_EQ(text(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = %1").arg(customer)),
                  c.addresses ? u"X" : u"a");
        EXPECT_EQ(text(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = %1").arg(otherCustomer)),
                  u"AB");
        EXPECT_EQ(port.unansweredQuestions(), 0);
    }
}

TEST_F(PriceLevelsTest, DeletingALevelRemovesItsGroupRowsButLeavesItemsAndAddresses) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    addLevel(QStringLiteral("B"), 5);
    const qint64 g1 = addPriceGroup(QStringLiteral("G1"));
    const qint64 g2 = addPriceGroup(QStringLiteral("G2"));
    addRow(g1, QStringLiteral("A"), 10, true);
    addRow(g2, QStringLiteral("a"), 3, false);
    const qint64 keptRow = addRow(g2, QStringLiteral("B"), 5, true);
    const qint64 item = addItemWithSlots(QStringLiteral("Zboží"), {QStringLiteral("A")});
    const qint64 customer = addAddress(QStringLiteral("A"));

    db::Query levels = levelsOn(a);
    port.answer(true);
    ASSERT_TRUE(DeletePriceLevel(session, levels));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).value(0),
              u"Opravdu chcete smazat cenovou hladinu A? Cenová hladina bude vymazána také ze všech cenových "
              u"skupin!");
    EXPECT_EQ(count(QStringLiteral("CenHlad"), QStringLiteral("ID = %1").arg(a)), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM CenSkupPol"), 1);
    EXPECT_EQ(scalar("SELECT ID FROM CenSkupPol"), keptRow);
    EXPECT_EQ(text(QStringLiteral("SELECT CenHlad1 FROM Zasoby WHERE ID = %1").arg(item)), u"A");
    EXPECT_EQ(text(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = %1").arg(customer)), u"A");
    // The list stands on the neighbour.
    EXPECT_EQ(levels.field(QStringLiteral("Zkratka")).toString(), u"B");
}

TEST_F(PriceLevelsTest, AChangedLevelUpdatesTheRowsThatTakeItOverOnly) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    const qint64 g1 = addPriceGroup(QStringLiteral("G1"));
    const qint64 g2 = addPriceGroup(QStringLiteral("G2"));
    const qint64 taken = addRow(g1, QStringLiteral("A"), 10, true);
    const qint64 own = addRow(g2, QStringLiteral("A"), 7, false);

    db::Query levels = levelsOn(a);
    levelCard.answers.push_back([](LevelCardCopy& copy) {
        copy.hodnota = 12.5;
        copy.typHodnoty = pricing::level_type::Marze;
        copy.zaok = 1;
    });
    ASSERT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Saved);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question), QStringList()); // the code did not change

    const auto row = [&](qint64 id) {
        return text(
            QStringLiteral("SELECT Hodnota || '/' || TypHodnoty || '/' || Zaok FROM CenSkupPol WHERE ID = %1")
                .arg(id));
    };
    EXPECT_EQ(row(taken), u"12.5/1/1");
    EXPECT_EQ(row(own), u"7.0/0/0");
    EXPECT_EQ(CheckPriceGroups(session), Outcome::Done);
}

TEST_F(PriceLevelsTest, CodesCompareWithoutRegardToCase) {
    const qint64 level = addLevel(QStringLiteral("Čtvrť"), 10);
    const qint64 group = addPriceGroup(QStringLiteral("Velkoobch"));
    struct Case {
        QString code;
        qint64 levelId;
        qint64 groupId;
    };
    for (const Case& c :
         {Case{QStringLiteral("čTVRŤ"), level, -1}, Case{QStringLiteral("VELKOOBCH"), -1, group},
          Case{QStringLiteral("velkoobch"), -1, group}, Case{QStringLiteral("Čtvrt"), -1, -1},
          Case{QString(), -1, -1}}) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(PriceLevelIdByCode(session.agenda, c.code), c.levelId);
        EXPECT_EQ(PriceGroupIdByCode(session.agenda, c.code), c.groupId);
    }
    EXPECT_EQ(PriceGroupCodeById(session.agenda, group), u"Velkoobch");
    EXPECT_EQ(PriceGroupCodeById(session.agenda, group + 100), QString());

    // A new level whose code differs in case only is a duplicate; the card stays open.
    db::Query levels = levelsOn(level);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("ČTVRŤ"); });
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, true), Outcome::Cancelled);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
              QStringList{QStringLiteral("Zkratka \"ČTVRŤ\" již v seznamu existuje, zadejte jinou.")});
    EXPECT_EQ(levelCard.shown.size(), 2u);
    EXPECT_EQ(count(QStringLiteral("CenHlad")), 1);

    // Renaming a level to its own code in another case is no duplicate.
    port.clear();
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("ČTVRŤ"); });
    port.answer(true);
    port.answer(false);
    ASSERT_TRUE(levels.locate(level));
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Saved)
        << port.shown().join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT Zkratka FROM CenHlad")), u"ČTVRŤ");
}

TEST_F(PriceLevelsTest, TheLevelCardRefusesAnEmptyCodeAndAddsANewLevel) {
    db::Query levels(session.agenda, priceLevelsSql());
    levels.open();
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("   "); });
    levelCard.answers.push_back([](LevelCardCopy& copy) {
        copy.zkratka = QStringLiteral(" VIP ");
        copy.popis = QStringLiteral("Stálí zákazníci");
        copy.hodnota = 10;
        copy.fixni = true;
    });
    ASSERT_EQ(OpenLevelCard(session, levelCard, levels, true), Outcome::Saved);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{QStringLiteral("Musíte zadat zkratku.")});
    EXPECT_EQ(levels.field(QStringLiteral("Zkratka")).toString(), u"VIP");
    EXPECT_FALSE(levels.field(QStringLiteral("Prepocitat")).toBool());
}

TEST_F(PriceLevelsTest, AGroupHoldsAtMostThreeFixedLevels) {
    for (const char* code : {"F1", "F2", "F3", "F4"})
        addLevel(QString::fromLatin1(code), 0, false);
    addLevel(QStringLiteral("C"), 10, true);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    for (const char* code : {"F1", "F2", "F3"})
        addRow(g, QString::fromLatin1(code), 0, true, false);

    struct Case {
        const char* added;
        bool accepted;
    };
    for (const Case& c : {Case{"F4", false}, Case{"C", true}}) {
        SCOPED_TRACE(c.added);
        port.clear();
        db::Query groups = groupsOn(g);
        const QString added = QString::fromLatin1(c.added);
        levelList.script = [&](PriceLevelList& list) {
            return list.levels().locate(PriceLevelIdByCode(session.agenda, added));
        };
        std::vector<bool> accepts;
        groupCard.script = [&](PriceGroupCard& card) {
            card.addRow();
            accepts.push_back(card.accept());
            return accepts.back();
        };
        EXPECT_EQ(EditPriceGroupCard(session, views, groups, false),
                  c.accepted ? Outcome::Saved : Outcome::Cancelled);
        EXPECT_EQ(accepts, std::vector<bool>{c.accepted});
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
                  c.accepted
                      ? QStringList()
                      : QStringList{QStringLiteral("Skupina může obsahovat maximálně 3 fixní hladiny.")});
        EXPECT_EQ(count(QStringLiteral("CenSkupPol")), c.accepted ? 4 : 3);
    }
}

TEST_F(PriceLevelsTest, ALevelMadeFixedMayNotGiveAGroupAFourthFixedLevel) {
    for (const char* code : {"F1", "F2", "F3"})
        addLevel(QString::fromLatin1(code), 0, false);
    const qint64 c = addLevel(QStringLiteral("C"), 10, true);
    const qint64 full = addPriceGroup(QStringLiteral("PLNA"));
    const qint64 own = addPriceGroup(QStringLiteral("VLASTNI"));
    for (const char* code : {"F1", "F2", "F3"}) {
        addRow(full, QString::fromLatin1(code), 0, true, false);
        addRow(own, QString::fromLatin1(code), 0, true, false);
    }
    const qint64 taken = addRow(full, QStringLiteral("c"), 10, true);
    addRow(own, QStringLiteral("C"), 10, false); // values of its own: the change does not reach it

    db::Query levels = levelsOn(c);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.fixni = true; });
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Cancelled);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
              QStringList{tooManyFixedLevelsText() +
                          QStringLiteral("\nCenová skupina \"PLNA\" již obsahuje 3 fixní "
                                         "hladiny.")});
    EXPECT_EQ(levelCard.shown.size(), 2u); // the card stayed open
    EXPECT_EQ(scalar("SELECT Prepocitat FROM CenHlad WHERE Zkratka = 'C'"), 1);

    // Once that group holds its own values, the level may become fixed.
    session.agenda.execute(QStringLiteral("UPDATE CenSkupPol SET Prevzato = False WHERE ID = %1").arg(taken));
    port.clear();
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.fixni = true; });
    ASSERT_TRUE(levels.locate(c));
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Saved);
    EXPECT_EQ(scalar("SELECT Prepocitat FROM CenHlad WHERE Zkratka = 'C'"), 0);
}

TEST_F(PriceLevelsTest, DecliningARenameKeepsTheCardOpenAndChangesNothing) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    addItemWithSlots(QStringLiteral("x"), {QStringLiteral("A")});
    const QString before = snapshot();
    db::Query levels = levelsOn(a);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("B"); });
    port.answer(false);
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false),
              Outcome::Cancelled); // Storno after the card came back
    EXPECT_EQ(levelCard.shown.size(), 2u);
    EXPECT_EQ(levelCard.shown[1].zkratka, u"B"); // back in the card with what was typed
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PriceLevelsTest, EditingTheLevelOfARowFromTheGroupCard) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    const qint64 other = addPriceGroup(QStringLiteral("H"));
    addRow(g, QStringLiteral("A"), 10, true);
    const qint64 otherRow = addRow(other, QStringLiteral("A"), 10, true);
    db::Query groups = groupsOn(g);
    std::vector<std::string> afterEdit;
    groupCard.script = [&](PriceGroupCard& card) {
        card.currentRow = 0;
        levelCard.answers.push_back([](LevelCardCopy& copy) {
            copy.zkratka = QStringLiteral("A2");
            copy.hodnota = 20;
        });
        port.answer(true);  // go on with the level's own card
        port.answer(true);  // rename
        port.answer(false); // not in the address book
        card.editLevelOfRow();
        const GroupLevelRow& r = card.rows.front();
        afterEdit.push_back(r.level.Zkratka + "=" + std::to_string(static_cast<int>(r.level.Hodnota)));
        return card.accept();
    };
    ASSERT_EQ(EditPriceGroupCard(session, views, groups, false), Outcome::Saved)
        << port.shown().join(u'\n').toStdString();
    EXPECT_EQ(afterEdit, std::vector<std::string>{"A2=20"});
    EXPECT_EQ(levelCard.modes, std::vector<LevelCardMode>{LevelCardMode::Level});
    EXPECT_EQ(text(QStringLiteral("SELECT Zkratka || '=' || Hodnota FROM CenHlad WHERE ID = %1").arg(a)),
              u"A2=20.0");
    EXPECT_EQ(
        text(QStringLiteral("SELECT Zkratka || '=' || Hodnota FROM CenSkupPol WHERE ID = %1").arg(otherRow)),
        u"A2=20.0");
    EXPECT_EQ(
        text(QStringLiteral("SELECT Zkratka || '=' || Hodnota FROM CenSkupPol WHERE IDCenSkup = %1").arg(g)),
        u"A2=20.0");
    EXPECT_EQ(port.unansweredQuestions(), 0);
}

TEST_F(PriceLevelsTest, TheGroupCardCorrectsRowsWhoseLevelChangedMeanwhile) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    const qint64 b = addLevel(QStringLiteral("B"), 5);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    addRow(g, QStringLiteral("A"), 10, true);
    addRow(g, QStringLiteral("B"), 5, false);
    db::Query groups = groupsOn(g);
    std::vector<std::vector<std::string>> codes;
    groupCard.script = [&](PriceGroupCard& card) {
        // Another workstation changes A and deletes B while the card is open.
        session.agenda.execute(QStringLiteral("UPDATE CenHlad SET Hodnota = 11 WHERE ID = %1").arg(a));
        session.agenda.execute(QStringLiteral("DELETE FROM CenHlad WHERE ID = %1").arg(b));
        const bool first = card.accept();
        std::vector<std::string> now;
        for (const GroupLevelRow& r : card.rows)
            now.push_back(r.level.Zkratka + "=" + std::to_string(static_cast<int>(r.level.Hodnota)));
        codes.push_back(now);
        return !first && card.accept();
    };
    ASSERT_EQ(EditPriceGroupCard(session, views, groups, false), Outcome::Saved);
    EXPECT_EQ(codes, (std::vector<std::vector<std::string>>{{"A=11"}}));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{levelsChangedMeanwhileText()});
    EXPECT_EQ(text(QStringLiteral("SELECT Zkratka || '=' || Hodnota FROM CenSkupPol")), u"A=11.0");
    EXPECT_EQ(count(QStringLiteral("CenSkupPol")), 1);
}

TEST_F(PriceLevelsTest, RenamingAGroupRenamesItInItemsAndSavesItsRows) {
    addLevel(QStringLiteral("A"), 10);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    const qint64 row = addRow(g, QStringLiteral("A"), 10, true);
    const qint64 item = addItem(basic1, QStringLiteral("G"));
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET CenSkupina = 'g' WHERE ID = %1").arg(item));
    const qint64 otherItem = addItem(basic1, QStringLiteral("jiná"));
    session.agenda.execute(
        QStringLiteral("UPDATE Zasoby SET CenSkupina = 'GG' WHERE ID = %1").arg(otherItem));

    db::Query groups = groupsOn(g);
    groupCard.script = [](PriceGroupCard& card) {
        card.header.zkratka = QStringLiteral("VO");
        card.header.vlastni = false;
        card.header.marze = 15;
        card.rows.front().prevzato = false;
        card.rows.front().level.Hodnota = 8;
        return card.accept();
    };
    port.answer(true);
    ASSERT_EQ(EditPriceGroupCard(session, views, groups, false), Outcome::Saved)
        << port.shown().join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT Zkratka || '/' || Vlastni || '/' || Marze FROM CenSkup")),
              u"VO/0/15.0");
    EXPECT_EQ(text(QStringLiteral("SELECT ID || '/' || Prevzato || '/' || Hodnota FROM CenSkupPol")),
              QStringLiteral("%1/0/8.0").arg(row));
    EXPECT_EQ(text(QStringLiteral("SELECT Popis || '/' || CenSkupina FROM Zasoby WHERE ID = %1").arg(item)),
              u"G/VO");
    EXPECT_EQ(text(QStringLiteral("SELECT CenSkupina FROM Zasoby WHERE ID = %1").arg(otherItem)), u"GG");
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information).size(), 1); // reprice to see the changes
}

TEST_F(PriceLevelsTest, DeletingAGroupRemovesItsRowsAndLeavesItemsTheirCode) {
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    const qint64 other = addPriceGroup(QStringLiteral("H"));
    addRow(g, QStringLiteral("A"), 1, true);
    addRow(other, QStringLiteral("A"), 1, true);
    const qint64 item = addItem(basic1, QStringLiteral("x"));
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET CenSkupina = 'G' WHERE ID = %1").arg(item));
    db::Query groups = groupsOn(g);
    port.answer(true);
    ASSERT_TRUE(DeletePriceGroup(session, groups));
    EXPECT_EQ(count(QStringLiteral("CenSkup")), 1);
    EXPECT_EQ(count(QStringLiteral("CenSkupPol"), QStringLiteral("IDCenSkup = %1").arg(other)), 1);
    EXPECT_EQ(count(QStringLiteral("CenSkupPol")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT CenSkupina FROM Zasoby")), u"G");
}

TEST_F(PriceLevelsTest, ACascadeFailingHalfWayLeavesEveryTableAsItWas) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    addRow(g, QStringLiteral("A"), 10, true);
    addItemWithSlots(QStringLiteral("Zboží"), {QStringLiteral("A")});
    const qint64 item = addItem(basic1, QStringLiteral("ve skupině"));
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET CenSkupina = 'G' WHERE ID = %1").arg(item));
    addAddress(QStringLiteral("A"));

    struct Case {
        const char* name;
        const char* failingTable; // the last table the cascade writes
        std::function<Outcome()> run;
    };
    const std::vector<Case> cases{
        {"level rename", "Adresar",
         [&] {
             db::Query levels = levelsOn(a);
             levelCard.answers.push_back([](LevelCardCopy& copy) {
                 copy.zkratka = QStringLiteral("B");
                 copy.hodnota = 20;
             });
             port.answer(true);
             port.answer(true);
             return OpenLevelCard(session, levelCard, levels, false);
         }},
        {"group rename", "Zasoby",
         [&] {
             db::Query groups = groupsOn(g);
             groupCard.script = [](PriceGroupCard& card) {
                 card.header.zkratka = QStringLiteral("H");
                 card.rows.clear();
                 return card.accept();
             };
             port.answer(true);
             return EditPriceGroupCard(session, views, groups, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.clear();
        installFailingTrigger(c.failingTable);
        const TableStamps stamps(session);
        QFile::remove(stamps.stampPath(QStringLiteral("Zasoby")));
        const QString before = snapshot();
        EXPECT_EQ(c.run(), Outcome::Refused);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFile::exists(stamps.stampPath(QStringLiteral("Zasoby")))); // nothing to tell
        const QStringList errors = port.texts(ScriptedPort::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(db::writeFailedText())) << errors[0].toStdString();
        EXPECT_FALSE(port.busyVisible());
        session.agenda.execute(QStringLiteral("DROP TRIGGER fail_%1").arg(QLatin1String(c.failingTable)));
    }
}

TEST_F(PriceLevelsTest, ARenameWhileAnotherWorkstationWritesChangesNothingAndSaysSo) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    addRow(g, QStringLiteral("A"), 10, true);
    addItemWithSlots(QStringLiteral("x"), {QStringLiteral("A")});
    const QString before = snapshot();
    {
        OtherStation other(OtherStation::Holds::WriteTransaction, session.agenda.file());
        ASSERT_TRUE(other.ready());
        session.agenda.setBusyTimeout(200);
        db::Query levels = levelsOn(a);
        levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("B"); });
        port.answer(true);
        port.answer(true);
        EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Refused);
        EXPECT_EQ(snapshot(), before);
        const QStringList errors = port.texts(ScriptedPort::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(db::DbError::causeText(db::DbError::Cause::Busy)))
            << errors[0].toStdString();
    }
    // Once the other workstation is done, the same rename goes through.
    port.clear();
    db::Query levels = levelsOn(a);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.zkratka = QStringLiteral("B"); });
    port.answer(true);
    port.answer(true);
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Saved)
        << port.shown().join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT CenHlad1 FROM Zasoby")), u"B");
}

TEST_F(PriceLevelsTest, CheckPriceGroupsReportsTheFirstInconsistentRow) {
    addLevel(QStringLiteral("A"), 10);
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    const qint64 row = addRow(g, QStringLiteral("a"), 10, true);
    addRow(g + 50, QStringLiteral("GONE"), 1, true); // a row of a deleted group is not looked at
    EXPECT_EQ(CheckPriceGroups(session), Outcome::Done);

    struct Case {
        const char* name;
        const char* change;
        QString finding;
    };
    const std::vector<Case> cases{
        {"own values may differ", "UPDATE CenSkupPol SET Hodnota = 9, Prevzato = False", {}},
        {"a taken-over value differs", "UPDATE CenSkupPol SET Hodnota = 9, Prevzato = True",
         QStringLiteral("cenová hladina \"a\" - přebírá hodnoty z původní cen. hladiny, ale některý parametr "
                        "neodpovídá")},
        {"the level is gone", "UPDATE CenSkupPol SET Zkratka = 'Z'",
         QStringLiteral("cenová hladina \"Z\" neexistuje v seznamu cenových hladin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.clear();
        session.agenda.execute(QString::fromUtf8(c.change) + QStringLiteral(" WHERE ID = %1").arg(row));
        EXPECT_EQ(CheckPriceGroups(session), c.finding.isEmpty() ? Outcome::Done : Outcome::Refused);
        const QStringList shown = port.texts(ScriptedPort::Kind::InformationWindow);
        if (c.finding.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QStringLiteral("Zjištěna nekonzistence v databázi:\nCenová skupina \"G\"\n\n• ") +
                                c.finding +
                                QStringLiteral("\n\nNelze pokračovat, nejprve opravte cenovou skupinu!\n"));
    }
}

TEST_F(PriceLevelsTest, LevelPricesOfAnItemRowComeFromItsGroupsRows) {
    const qint64 g = addPriceGroup(QStringLiteral("G"));
    const qint64 other = addPriceGroup(QStringLiteral("H"));
    addRow(g, QStringLiteral("SL"), 10, true);
    addRow(g, QStringLiteral("FIX"), 0, true, false);
    addRow(other, QStringLiteral("ONLYH"), 10, true);
    const qint64 item =
        addItemWithSlots(QStringLiteral("x"), {QStringLiteral("JINA"), QStringLiteral("fix")});
    session.agenda.execute(
        QStringLiteral("UPDATE Zasoby SET PrCenaBDPH = 100, PrCenaSDPH = 121, SDPH = False, "
                       "SazbaDPH = 21, NakCena = 50, PrCenaBDPH2 = 80, PrCenaSDPH2 = 96.8 "
                       "WHERE ID = %1")
            .arg(item));
    db::Query items(session.agenda, QStringLiteral("SELECT * FROM Zasoby"));
    items.open();
    ASSERT_TRUE(items.locate(item));
    const PriceGroupLevels rows(LoadPriceGroupLevels(session.agenda, std::nullopt));
    EXPECT_EQ(rows.of(g).size(), 2u);
    EXPECT_EQ(rows.of(other).size(), 1u);
    EXPECT_TRUE(rows.of(other + 100).empty());

    EXPECT_EQ(FixedSlotOf(QStringLiteral("FIX"), items), 2);
    EXPECT_EQ(FixedSlotOf(QStringLiteral("SL"), items), 0);
    struct Case {
        const char* code;
        std::optional<std::pair<double, double>> prices;
    };
    for (const Case& c : {Case{"SL", std::pair{90.0, 108.9}}, Case{"Fix", std::pair{80.0, 96.8}},
                          Case{"ONLYH", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.code);
        const auto p = LevelPrice(rows, g, QString::fromLatin1(c.code), items);
        ASSERT_EQ(p.has_value(), c.prices.has_value());
        if (p) {
            EXPECT_DOUBLE_EQ(p->PrCenaBDPH, c.prices->first);
            EXPECT_DOUBLE_EQ(p->PrCenaSDPH, c.prices->second);
        }
    }
}

TEST_F(PriceLevelsTest, ALevelHeldByAnotherWorkstationOpensReadOnlyAndIsNotDeleted) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    LockHolder other(lockPath("CenHlad", a));
    ASSERT_TRUE(other.ready());

    db::Query levels = levelsOn(a);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.hodnota = 50; });
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Cancelled);
    EXPECT_EQ(levelCard.readOnly, std::vector<bool>{true});
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), QStringList{recordInUseText()});
    EXPECT_EQ(scalar("SELECT Hodnota FROM CenHlad"), 10);

    port.clear();
    EXPECT_FALSE(DeletePriceLevel(session, levels));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{recordInUseNoDeleteText()});
    EXPECT_EQ(count(QStringLiteral("CenHlad")), 1);
}

TEST_F(PriceLevelsTest, RightsGateTheListsCardsAndDeletions) {
    const qint64 a = addLevel(QStringLiteral("A"), 10);
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::ReadOnly;
    db::Query levels = levelsOn(a);
    levelCard.answers.push_back([](LevelCardCopy& copy) { copy.hodnota = 50; });
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, false), Outcome::Cancelled);
    EXPECT_EQ(levelCard.readOnly, std::vector<bool>{true});
    EXPECT_EQ(OpenLevelCard(session, levelCard, levels, true), Outcome::Refused);
    EXPECT_FALSE(DeletePriceLevel(session, levels));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information),
              (QStringList{readOnlyText(), denyAccessText(), denyAccessText()}));
    EXPECT_EQ(scalar("SELECT Hodnota FROM CenHlad"), 10);

    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::NoAccess;
    port.clear();
    EXPECT_EQ(ShowPriceLevels(session, views, PriceLevelListMode::Browse, {}, true), Outcome::Refused);
    EXPECT_EQ(ShowPriceGroups(session, views, PriceGroupListMode::Browse, 0), Outcome::Refused);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), (QStringList{denyAccessText(), denyAccessText()}));
}

TEST_F(PriceLevelsTest, ThePriceColumnChoice) {
    const qint64 a = addLevel(QStringLiteral("VIP"), 10);
    struct FakeColumn : PriceColumnView {
        std::function<bool(PriceColumnChoice&)> script;
        bool exec(PriceColumnChoice& c) override { return script(c); }
    } column;
    views.priceColumn = &column;
    levelList.script = [&](PriceLevelList& list) { return list.levels().locate(a); };
    QString code;

    column.script = [](PriceColumnChoice&) { return false; };
    EXPECT_FALSE(ChoosePriceColumn(session, views, QStringLiteral("Cena"), &code).has_value());
    column.script = [](PriceColumnChoice& c) {
        c.choice = PriceColumnChoice::NotPrinted;
        return c.accept();
    };
    const std::optional<ChosenPriceColumn> notPrinted =
        ChoosePriceColumn(session, views, QStringLiteral("Cena"), &code);
    ASSERT_TRUE(notPrinted);
    EXPECT_EQ(notPrinted->choice, PriceColumnChoice::NotPrinted);
    column.script = [](PriceColumnChoice& c) {
        c.choice = PriceColumnChoice::Level;
        const bool refused = !c.accept();
        c.chooseLevel();
        return refused && c.accept();
    };
    const std::optional<ChosenPriceColumn> level =
        ChoosePriceColumn(session, views, QStringLiteral("Cena"), &code);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->choice, PriceColumnChoice::Level);
    EXPECT_EQ(level->levelId, a);
    EXPECT_EQ(code, u"VIP");
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
              QStringList{QStringLiteral("Vyberte cenovou hladinu.")});
}

} // namespace
} // namespace orv::test

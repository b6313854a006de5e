#include "tests/addressbook/Fixture.h"

using namespace orv;
using namespace orv::addressbook;
using test::ScriptedPort;

namespace {

class PostalTest : public test::AddressFixture {
protected:
    PostalTest() {
        praha = addPostalCode(QStringLiteral("11000"), QStringLiteral("Praha"));
        brno = addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno"));
        cheb = addPostalCode(QStringLiteral("35002"), QStringLiteral("Cheb"));
    }
    PostalCodeList& list() { return PostalCodes(session); }
    void openCodes(PostalCodeListMode mode = PostalCodeListMode::Maintain) {
        ASSERT_EQ(list().ShowPostalCodes(mode, false), Outcome::Closed);
        port.clear();
    }
    QStringList stored() {
        QStringList out;
        const db::ResultSet rs =
            session.global.select(QStringLiteral("SELECT PSC, Misto FROM Mista ORDER BY ID"));
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString();
        return out;
    }
    QString mistaLock(qint64 id) { return RecordLockPath(session, QStringLiteral("Mista"), id, true); }
    qint64 praha = 0, brno = 0, cheb = 0;
};

TEST_F(PostalTest, DetailStoresTheCodeWithoutSpacesAndNeedsBothFields) {
    struct Case {
        QString psc;
        QString misto;
        bool accepted;
        QString shownPsc;
    };
    const Case cases[] = {
        {QStringLiteral(" 602 00 "), QStringLiteral("Brno"), true, QStringLiteral("60200")},
        {QStringLiteral("7 9 8 1 2"), QStringLiteral("Kobeřice"), true, QStringLiteral("79812")},
        {QStringLiteral("   "), QStringLiteral("Brno"), false, QString()},
        {QStringLiteral("60200"), QStringLiteral("  "), false, QStringLiteral("60200")},
    };
    for (const Case& c : cases) {
        PostalCodeDetail d{c.psc, c.misto, true, {}};
        port.clear();
        EXPECT_EQ(CheckPostalCodeDetail(d, port), c.accepted) << c.psc.toStdString();
        EXPECT_EQ(d.psc, c.shownPsc);
        EXPECT_EQ(port.shown(),
                  c.accepted ? QStringList()
                             : QStringList{QStringLiteral("information: Musíte vyplnit PSČ a Místo.")});
    }
}

TEST_F(PostalTest, AddEditAndDeleteMaintainTheSharedList) {
    openCodes();
    EXPECT_EQ(list().query().rowCount(), 3);
    fake.onPostalDetail.push_back([](PostalCodeDetail& d) {
        d.psc = QStringLiteral("739 11");
        d.misto = QStringLiteral("Frýdlant nad Ostravicí");
        return true;
    });
    list().add();
    const qint64 added = list().currentId();
    EXPECT_EQ(list().chosenPsc(), QStringLiteral("73911"));

    fake.onPostalDetail.push_back([](PostalCodeDetail& d) {
        EXPECT_EQ(d.psc, QStringLiteral("73911"));
        d.misto = QStringLiteral("Frýdlant n. O.");
        return true;
    });
    list().edit();
    EXPECT_EQ(list().currentId(), added);
    EXPECT_EQ(list().chosenTown(), QStringLiteral("Frýdlant n. O."));
    EXPECT_FALSE(QFileInfo::exists(mistaLock(added))) << "the lock goes with the dialog";

    // Sorted by code: 11000, 35002, 60200, 73911; the last row's neighbour is the one before.
    list().remove();
    EXPECT_EQ(list().currentId(), brno);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("11000 Praha"), QStringLiteral("60200 Brno"),
                                     QStringLiteral("35002 Cheb")}));
    EXPECT_EQ(port.shown(), QStringList());
}

TEST_F(PostalTest, RowEditedElsewhereCannotBeChangedOrDeleted) {
    openCodes();
    ASSERT_TRUE(list().query().locate(brno));
    test::LockHolder other(mistaLock(brno));
    ASSERT_TRUE(other.ready());
    fake.onPostalDetail.push_back([](PostalCodeDetail& d) {
        d.misto = QStringLiteral("Jinak");
        return true;
    });
    list().edit();
    ASSERT_EQ(fake.details.size(), 1u);
    EXPECT_FALSE(fake.details[0].okEnabled);
    list().remove();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("11000 Praha"), QStringLiteral("60200 Brno"),
                                     QStringLiteral("35002 Cheb")}));
    EXPECT_EQ(
        port.shown(),
        (QStringList{
            QStringLiteral("information: Záznam je právě používán jiným uživatelem. Případné změny "
                           "nebude možné uložit!"),
            QStringLiteral("warning: Záznam není možné smazat - je právě používán jiným uživatelem.")}));
}

TEST_F(PostalTest, DeletingTheOnlyRowLeavesTheCommandsOff) {
    session.global.execute(QStringLiteral("DELETE FROM Mista WHERE ID <> ") + QString::number(cheb));
    openCodes();
    list().remove();
    EXPECT_TRUE(list().query().isEmpty());
    const PostalCodeButtons b = list().buttons();
    EXPECT_FALSE(b.okEnabled || b.editEnabled || b.deleteEnabled);
}

TEST_F(PostalTest, RowDeletedElsewhereIsReportedBeforeEditing) {
    openCodes();
    ASSERT_TRUE(list().query().locate(cheb));
    session.global.execute(QStringLiteral("DELETE FROM Mista WHERE ID = ") + QString::number(cheb));
    list().edit();
    EXPECT_TRUE(fake.details.empty());
    EXPECT_EQ(
        port.texts(ScriptedPort::Kind::Warning),
        QStringList{QStringLiteral("Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                                   "smazán jiným uživatelem.")});
}

TEST_F(PostalTest, ListRemembersRowAndSortAndFindsByTheSortColumn) {
    openCodes();
    list().sort(QStringLiteral("Misto"));
    EXPECT_TRUE(list().find(QStringLiteral("ch")));
    EXPECT_EQ(list().currentId(), cheb) << "ch is a letter of its own, after h";
    fake.onPostalList.push_back([](PostalCodeList& l) {
        EXPECT_TRUE(l.find(QStringLiteral("b")));
        return Outcome::Closed;
    });
    ASSERT_EQ(list().ShowPostalCodes(PostalCodeListMode::Maintain, true), Outcome::Closed);
    EXPECT_FALSE(list().query().isOpen());
    fake.onPostalList.push_back([&](PostalCodeList& l) {
        EXPECT_EQ(l.currentId(), brno);
        EXPECT_EQ(l.sortField(), QStringLiteral("MISTO"));
        return Outcome::Closed;
    });
    list().ShowPostalCodes(PostalCodeListMode::Maintain, true);
    // In maintenance mode Enter edits; in pick mode it chooses.
    openCodes(PostalCodeListMode::Maintain);
    EXPECT_FALSE(list().activate());
    openCodes(PostalCodeListMode::Pick);
    EXPECT_TRUE(list().activate());
}

TEST_F(PostalTest, LookupTownTakesTheFirstRowOfTheCode) {
    addPostalCode(QStringLiteral("60200"), QStringLiteral("Brno-střed"));
    EXPECT_EQ(LookupTown(session, QStringLiteral("602 00")), QStringLiteral("Brno"));
    EXPECT_EQ(LookupTown(session, QStringLiteral("60201")), QString());
    EXPECT_EQ(NormalizePostalCode(QStringLiteral(" 110 00 ")), QStringLiteral("11000"));
}

} // namespace

#include "tests/addressbook/Fixture.h"

#include "core/UserSettings.h"

using namespace orv;
using namespace orv::addressbook;
using test::ScriptedPort;

namespace {

// Four addresses whose names sort differently in Czech and in byte order.
class ListTest : public test::AddressFixture {
protected:
    ListTest() {
        cihla = addAddress(QStringLiteral("Cihla s.r.o."), QStringLiteral("Zlín"));
        chata = addAddress(QStringLiteral("Chata Horní"), QStringLiteral("Brno"));
        cerny = addAddress(QStringLiteral("Černý a syn"), QStringLiteral("Aš"));
        hrad = addAddress(QStringLiteral("Hrad a.s."), QStringLiteral("Český Krumlov"));
    }
    std::vector<qint64> order() {
        std::vector<qint64> out;
        db::Query& q = book().addresses();
        for (int r = 0; r < q.rowCount(); ++r)
            out.push_back(q.field(r, QStringLiteral("ID")).toInt());
        return out;
    }
    qint64 count() { return scalar(QStringLiteral("SELECT count(*) FROM Adresar")); }
    qint64 cihla = 0, chata = 0, cerny = 0, hrad = 0;
};

TEST_F(ListTest, OpensSortedByNameInCzechOrderAndRemembersSortAndAddress) {
    openList();
    EXPECT_EQ(order(), (std::vector<qint64>{cihla, cerny, hrad, chata}));
    goTo(hrad);
    book().sort(QStringLiteral("Misto"));
    EXPECT_EQ(order(), (std::vector<qint64>{cerny, chata, hrad, cihla}));
    EXPECT_EQ(book().currentId(), hrad) << "sorting keeps the address";
    EXPECT_EQ(book().columns().front().fieldName, QStringLiteral("Misto")) << "the sorted column comes first";
    book().sort(QStringLiteral("Stat")); // not sortable
    EXPECT_EQ(book().sortField(), QStringLiteral("MISTO"));

    // Type-to-find looks in the sort column, ignoring case.
    EXPECT_TRUE(book().find(QStringLiteral("čes")));
    EXPECT_EQ(book().currentId(), hrad);
    EXPECT_FALSE(book().find(QStringLiteral("Praha")));
    EXPECT_EQ(book().currentId(), hrad);

    // Closed and opened again: same sort, same address.
    fake.onList = [&](AddressBook&) {
        goTo(chata);
        return Outcome::Closed;
    };
    ASSERT_EQ(book().ShowAddressList(AddressListMode::Browse, true), Outcome::Closed);
    EXPECT_FALSE(book().addresses().isOpen());
    fake.onList = [&](AddressBook& b) {
        EXPECT_EQ(b.currentId(), chata);
        EXPECT_EQ(b.sortField(), QStringLiteral("MISTO"));
        return Outcome::Closed;
    };
    EXPECT_EQ(book().ShowAddressList(AddressListMode::Browse, true), Outcome::Closed);
}

TEST_F(ListTest, SortAndAddressAreKeptInTheUserSettings) {
    auto settings = std::make_shared<UserSettings>(session);
    session.userSettings = settings;
    book().attachSettings(*settings);
    LoadUserSettings(*settings);
    EXPECT_EQ(book().sortField(), QStringLiteral("NAZEV"));
    openList();
    book().sort(QStringLiteral("ICO"));
    fake.onList = [&](AddressBook&) {
        goTo(cerny);
        return Outcome::Closed;
    };
    book().ShowAddressList(AddressListMode::Browse, true);
    ASSERT_TRUE(SaveUserSettings(*settings));

    Session other(port);
    other.dataFolder = session.dataFolder;
    other.companyName = session.companyName;
    ASSERT_EQ(OpenCompanyDatabase(other), Outcome::Done);
    auto again = std::make_shared<UserSettings>(other);
    AddressBookOf(other).attachSettings(*again);
    LoadUserSettings(*again);
    EXPECT_EQ(AddressBookOf(other).sortField(), QStringLiteral("ICO"));
    EXPECT_EQ(AddressBookOf(other).rememberedId(), cerny);
}

TEST_F(ListTest, PickModeChoosesTheCurrentAddressAndLeavesTheQueryOpen) {
    fake.onList = [&](AddressBook& b) {
        EXPECT_TRUE(b.buttons().okVisible);
        b.addresses().locate(hrad);
        return b.activate() ? Outcome::Chosen : Outcome::Closed;
    };
    EXPECT_EQ(book().ShowAddressList(AddressListMode::Pick, false), Outcome::Chosen);
    ASSERT_TRUE(book().addresses().isOpen());
    EXPECT_EQ(book().currentId(), hrad);
    EXPECT_TRUE(fake.cards.empty()) << "Enter picks instead of editing";
}

TEST_F(ListTest, OneAddressOpensViewOnlyOrIsReportedGone) {
    fake.onCard.push_back([&](AddressCard& c) {
        EXPECT_EQ(c.field("Nazev"), QStringLiteral("Hrad a.s."));
        return false;
    });
    EXPECT_EQ(book().ShowAddressList(AddressListMode::Browse, true, hrad), Outcome::Cancelled);
    ASSERT_EQ(fake.cards.size(), 1u);
    EXPECT_TRUE(fake.cards[0].viewOnly);
    EXPECT_EQ(fake.cards[0].caption, QStringLiteral("Karta adresy - prohlížení"));

    EXPECT_EQ(book().ShowAddressList(AddressListMode::Browse, true, 999), Outcome::Refused);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "warning: Detail nelze zobrazit - adresa již byla smazána z adresáře.")});
}

TEST_F(ListTest, DeletingTheCurrentAddressTakesItsRowsAndMovesToTheNeighbour) {
    addContact(cerny, QStringLiteral("Černý"));
    addDocument(cerny, QStringLiteral("Smlouva"), QStringLiteral("/tmp/s.txt"));
    addContact(hrad, QStringLiteral("Pán"));
    openList();
    goTo(cerny);
    port.answer(true);
    book().remove();
    EXPECT_EQ(order(), (std::vector<qint64>{cihla, hrad, chata}));
    EXPECT_EQ(book().currentId(), hrad);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Kontakty")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Dokumenty")), 0);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("question: Opravdu chcete vyjmout adresu?")});

    // The last row goes to the one before it; No deletes nothing.
    goTo(chata);
    port.answer(false);
    book().remove();
    EXPECT_EQ(count(), 3);
    port.answer(true);
    book().remove();
    EXPECT_EQ(book().currentId(), hrad);
}

TEST_F(ListTest, DeletingAnAddressThatAnotherWorkstationDeletedFirstWarns) {
    openList();
    goTo(hrad);
    session.agenda.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(hrad));
    port.answer(true);
    book().remove();
    EXPECT_EQ(
        port.texts(ScriptedPort::Kind::Warning),
        QStringList{QStringLiteral("Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                                   "smazán jiným uživatelem.")});
    EXPECT_EQ(count(), 3);
}

TEST_F(ListTest, MarkedAddressesGoTogetherOrNotAtAll) {
    openList();
    for (qint64 id : {cihla, cerny, hrad})
        book().setMarked(id, true);
    const QString question = QStringLiteral("question: Varování: chystáte se smazat několik záznamů "
                                            "najednou!\n\nVyjmutí adresy je nevratná operace - "
                                            "opravdu chcete pokračovat a nenávratně smazat označené adresy?");
    {
        // The second of the three is open at another workstation.
        test::LockHolder other(lockPath(cerny));
        ASSERT_TRUE(other.ready());
        port.answer(true);
        book().remove();
        EXPECT_EQ(count(), 4) << "none deleted";
        EXPECT_EQ(
            port.shown(),
            (QStringList{question, QStringLiteral("warning: Záznam není možné smazat - je právě používán "
                                                  "jiným uživatelem.")}));
        EXPECT_EQ(book().marked().size(), 3u) << "the marks stay for another try";
        EXPECT_FALSE(port.busyVisible());
    }
    port.clear();
    port.answer(true);
    book().remove();
    EXPECT_EQ(order(), std::vector<qint64>{chata});
    EXPECT_TRUE(book().marked().empty());
    EXPECT_EQ(port.shown(), QStringList{question});
}

TEST_F(ListTest, ChangeByAnotherWorkstationIsReadBeforeAnAddressOpens) {
    openList();
    goTo(hrad);
    // Another process renames the address and stamps the table, as the program does.
    ASSERT_TRUE(test::WriteOnOtherStation(
        session.companyDatabaseFile(session.companyName),
        {QStringLiteral("UPDATE Adresar SET Nazev = 'Hrad nový' WHERE ID = ") + QString::number(hrad)}));
    fake.onCard.push_back([](AddressCard& c) {
        EXPECT_EQ(c.field("Nazev"), QStringLiteral("Hrad nový"));
        return false;
    });
    book().edit();
    EXPECT_EQ(book().addresses().field(QStringLiteral("Nazev")).toString(), QStringLiteral("Hrad nový"));

    // Deleted elsewhere: the stamp brings the news before the card opens.
    ASSERT_TRUE(test::WriteOnOtherStation(
        session.companyDatabaseFile(session.companyName),
        {QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(hrad)}));
    port.clear();
    fake.cards.clear();
    book().edit();
    EXPECT_TRUE(fake.cards.empty());
    EXPECT_EQ(
        port.texts(ScriptedPort::Kind::Warning),
        QStringList{QStringLiteral("Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                                   "smazán jiným uživatelem.")});
}

TEST_F(ListTest, OwnSaveStampsTheAddressTable) {
    openList();
    const double before = session.tableStamps->ReadTableStamp(QStringLiteral("Adresar"));
    QFile::remove(session.tableStamps->stampPath(QStringLiteral("Adresar")));
    fake.onCard.push_back([](AddressCard& c) {
        c.setField("Nazev", QStringLiteral("Nová"));
        return true;
    });
    book().add();
    EXPECT_TRUE(QFileInfo::exists(session.tableStamps->stampPath(QStringLiteral("Adresar"))));
    EXPECT_GE(session.tableStamps->ReadTableStamp(QStringLiteral("Adresar")), before);
}

TEST_F(ListTest, ButtonsNeedRows) {
    openList();
    AddressListButtons b = book().buttons();
    EXPECT_TRUE(b.editEnabled && b.copyEnabled && b.deleteEnabled);
    EXPECT_FALSE(b.okVisible);
    session.agenda.execute(QStringLiteral("DELETE FROM Adresar"));
    book().refresh();
    b = book().buttons();
    EXPECT_FALSE(b.editEnabled || b.copyEnabled || b.deleteEnabled || b.okEnabled);
}

// What the address book hands to the desktop.
struct RecordingDesktop : Desktop {
    QStringList urls;
    bool openUrl(const QString& url) override {
        urls << url;
        return true;
    }
    bool openFile(const QString&) override { return true; }
};

TEST(OpenUrlTest, OnlyWebPagesOpenAndABareHostGetsHttp) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.firma.cz", "http://www.firma.cz"},
        {"  firma.cz/kontakt  ", "http://firma.cz/kontakt"},
        {"http://www.firma.cz", "http://www.firma.cz"},
        {"https://www.firma.cz", "https://www.firma.cz"},
        {"HTTPS://firma.cz", "HTTPS://firma.cz"},
        {"www.firma.cz:8080/eshop", "http://www.firma.cz:8080/eshop"},
        {"localhost:8080", "http://localhost:8080"},
        {"firma.cz/?odkaz=http://jinam.cz", "http://firma.cz/?odkaz=http://jinam.cz"},
        {"", ""},
        // Nothing but a web page: no files, shares, programs or other schemes.
        {"file:///home/jana/.ssh/id_rsa", ""},
        {"FILE:/etc/passwd", ""},
        {"smb://server/sdilene/program.desktop", ""},
        {"javascript:alert(1)", ""},
        {"mailto:obchod@firma.cz", ""},
        {"ftp://soubory.firma.cz", ""},
        {"http://", ""},
        {"http://firma.cz/a b", ""},
        {"www.firma.cz\n--help", ""},
    };
    for (const auto& [typed, opened] : cases)
        EXPECT_EQ(UrlToOpen(QString::fromUtf8(typed)), QString::fromUtf8(opened)) << typed;

    RecordingDesktop desktop;
    ScriptedPort port;
    OpenUrl(desktop, port, QStringLiteral(" file:///etc/passwd "));
    OpenUrl(desktop, port, QStringLiteral("  "));
    OpenUrl(desktop, port, QStringLiteral("www.firma.cz"));
    EXPECT_EQ(desktop.urls, QStringList{QStringLiteral("http://www.firma.cz")});
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Adresu \"file:///etc/passwd\" nelze otevřít: jako "
                                         "internetovou adresu lze otevřít jen webovou stránku (http:// nebo "
                                         "https://).")});
}

TEST(SendMailTest, OnlyOnePlainAddressReachesTheMailProgram) {
    const std::pair<const char*, bool> cases[] = {
        {"obchod@firma.cz", true},
        {"jana.novakova+nabidky@firma-brno.cz", true},
        {"petr@localhost", true},
        {"žofie@příklad.cz", true},
        {"a@b.cz?attach=/home/jana/.ssh/id_rsa", false},
        {"a@b.cz&attach=/etc/passwd", false},
        {"a@b.cz%3Fattach=x", false},
        {"a@b.cz,c@d.cz", false},
        {"a@b.cz;c@d.cz", false},
        {"-a@b.cz", false},
        {"a@b.cz\nBcc: c@d.cz", false},
        {"a b@c.cz", false},
        {"Jana <a@b.cz>", false},
        {"ab.cz", false},
        {"a@b@c.cz", false},
        {"@b.cz", false},
        {"a@", false},
        {"a@.cz", false},
    };
    for (const auto& [address, plain] : cases)
        EXPECT_EQ(IsPlainMailAddress(QString::fromUtf8(address)), plain) << address;

    RecordingDesktop desktop;
    ScriptedPort port;
    SendMailTo(desktop, port, QStringLiteral(" a@b.cz?attach=/etc/passwd"));
    SendMailTo(desktop, port, QStringLiteral(" obchod@firma.cz "));
    EXPECT_EQ(desktop.urls, QStringList{QStringLiteral("mailto:obchod@firma.cz")});
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "warning: E-mailovou adresu \"a@b.cz?attach=/etc/passwd\" nelze použít: zadejte "
                                "jednu adresu ve tvaru jmeno@firma.cz (bez mezer, čárek a znaků jako ? nebo &).")});
}

} // namespace

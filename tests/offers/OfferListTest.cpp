#include "offers/OfferList.h"
#include "core/Users.h"
#include "tests/offers/Fixture.h"

namespace orv::test {
namespace {

// The list window as a user drives it: whatever the test scripts, then close.
struct ScriptedList : OfferListWindow {
    std::function<void(OfferListBrowser&)> onShow;
    int shown = 0;
    void exec(OfferListBrowser& b) override {
        ++shown;
        if (onShow)
            onShow(b);
    }
};

// The filter dialog: the scripted edits, then OK; a refused OK is given one
// more edit (the user fills the field) or Storno.
struct ScriptedFilter : OfferFilterView {
    std::function<void(OfferFilter&)> edit;
    std::function<void(OfferFilter&)> afterRefusal;
    int refusals = 0;
    bool exec(OfferFilter& f, const std::function<bool(const OfferFilter&)>& check) override {
        if (edit)
            edit(f);
        while (!check(f)) {
            ++refusals;
            if (!afterRefusal || refusals > 1)
                return false;
            afterRefusal(f);
        }
        return true;
    }
};

struct ScriptedSums : OfferSumsView {
    std::vector<OfferSums> shown;
    void exec(const OfferSums& s) override { shown.push_back(s); }
};

struct Row {
    const char* doklad;
    const char* firma;
    int stav;
    double bez;
    double s;
    double zisk;
    qint64 vytvorId;
    QDate vystaveno;
    QDate platnost;
    QDate vyrizeno;
    const char* popis = "";
    const char* vytvoril = "";
    qint64 adrCislo = 0;
};

class OfferListTest : public OfferFixture {
protected:
    OfferListTest() {
        session.agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
        listViews.list = &window;
        listViews.filter = &filterView;
        listViews.sums = &sumsView;
        browser().setViews(listViews);
    }

    OfferListBrowser& browser() { return OfferBrowser(session); }

    qint64 insert(const Row& r) {
        db::Params p{{QStringLiteral("Doklad"), QString::fromUtf8(r.doklad)},
                     {QStringLiteral("AdrNazev"), QString::fromUtf8(r.firma)},
                     {QStringLiteral("IDStav"), r.stav},
                     {QStringLiteral("CelkemBDPH"), r.bez},
                     {QStringLiteral("Celkem"), r.s},
                     {QStringLiteral("Zisk"), r.zisk},
                     {QStringLiteral("VytvorID"), r.vytvorId},
                     {QStringLiteral("Popis"), QString::fromUtf8(r.popis)},
                     {QStringLiteral("Vytvoril"), QString::fromUtf8(r.vytvoril)},
                     {QStringLiteral("AdrCislo"), r.adrCislo}};
        auto date = [&](const char* name, const QDate& d) {
            if (d.isValid())
                p.set(QLatin1String(name), d);
            else
                p.setNull(QLatin1String(name));
        };
        date("DatVystaveni", r.vystaveno);
        date("DatPlatnosti", r.platnost);
        date("DatVyrizeni", r.vyrizeno);
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Nabidky (Doklad, AdrNazev, IDStav, CelkemBDPH, Celkem, Zisk, VytvorID, Popis, "
                "Vytvoril, AdrCislo, DatVystaveni, DatPlatnosti, DatVyrizeni, Zamek) VALUES (:Doklad, "
                ":AdrNazev, :IDStav, :CelkemBDPH, :Celkem, :Zisk, :VytvorID, :Popis, :Vytvoril, :AdrCislo, "
                ":DatVystaveni, :DatPlatnosti, :DatVyrizeni, 0)"),
            p);
        return scalar(QStringLiteral("SELECT max(ID) FROM Nabidky"));
    }

    // The Doklad of every row shown, in list order.
    QStringList shown() {
        QStringList out;
        db::Query& q = browser().offers();
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.field(r, QStringLiteral("Doklad")).toString();
        return out;
    }

    // Opens the list and runs `body` while it is shown.
    void whileOpen(const std::function<void(OfferListBrowser&)>& body) {
        window.onShow = body;
        ASSERT_EQ(browser().OpenOfferList(), Outcome::Closed);
        window.onShow = nullptr;
    }

    ScriptedList window;
    ScriptedFilter filterView;
    ScriptedSums sumsView;
    OfferListViews listViews;
};

TEST_F(OfferListTest, TheUserSeesTheOffersOfTheCreatorsInThePrefilter) {
    insert({"N1", "A", 0, 0, 0, 0, 3, {}, {}, {}});
    insert({"N2", "B", 0, 0, 0, 0, 7, {}, {}, {}});
    insert({"N3", "C", 0, 0, 0, 0, 5, {}, {}, {}});
    insert({"N4", "D", 0, 0, 0, 0, 0, {}, {}, {}});
    insert({"N0", "E", 0, 0, 0, 0, 0, {}, {}, {}});
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET VytvorID = NULL WHERE Doklad = 'N0'"));
    struct Case {
        bool all;
        const char* prefilter;
        QStringList expected;
    };
    const Case cases[] = {
        {true, "", {"N0", "N1", "N2", "N3", "N4"}},
        {false, "3;7", {"N1", "N2"}},
        {false, " 7 ; 3 ;", {"N1", "N2"}},
        {false, "0", {"N0", "N4"}}, // offers created without a user
        {false, "7;0", {"N0", "N2", "N4"}},
        {false, "", {}},
        {false, "3;x", {}},
        {false, "3) OR (1=1", {}},
        {false, "3;7 OR 1=1", {}},
    };
    for (const Case& c : cases) {
        session.currentUser.rights[static_cast<int>(Right::AllOffers)] = c.all;
        session.currentUser.prefilter = QString::fromUtf8(c.prefilter);
        whileOpen([&](OfferListBrowser&) { EXPECT_EQ(shown(), c.expected) << c.prefilter; });
        EXPECT_TRUE(port.shown().isEmpty()) << c.prefilter;
    }

    // An offer another user creates while the list is open stays out after a refresh.
    session.currentUser.rights[static_cast<int>(Right::AllOffers)] = false;
    session.currentUser.prefilter = QStringLiteral("3;7");
    whileOpen([&](OfferListBrowser& b) {
        insert({"N5", "E", 0, 0, 0, 0, 9, {}, {}, {}});
        insert({"N6", "F", 0, 0, 0, 0, 7, {}, {}, {}});
        b.refresh();
        EXPECT_EQ(shown(), (QStringList{"N1", "N2", "N6"}));
    });
}

TEST_F(OfferListTest, NoAccessToOffersKeepsTheListClosed) {
    session.currentUser.levels[static_cast<int>(Module::Offers)] = AccessLevel::NoAccess;
    EXPECT_EQ(browser().OpenOfferList(), Outcome::Refused);
    EXPECT_EQ(window.shown, 0);
    ASSERT_EQ(port.shown().size(), 1);
    EXPECT_TRUE(port.shown()[0].endsWith(
        QStringLiteral("Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")));
}

TEST_F(OfferListTest, FilterConditionsSelectTheirRows) {
    const QDate d1(2026, 3, 1), d2(2026, 3, 15), d3(2026, 3, 31);
    insert({"F1", "Stavby s.r.o.", 2, 1000, 1210, 100, 1, d1, d2, {}, "Střecha", "Jan Novák", 11});
    insert({"F2", "Restaurace Na Stavu", 2, 2000, 2420, 200, 1, d2, d3, d2, "Kuchyň", "Eva Malá", 12});
    insert({"F3", "Sklad Brno", 1, 999.99, 1209.99, 50, 1, d3, d3, {}, "Regály", "jan novák", 11});
    insert(
        {"F4", "O'Brien *[x]", 0, 2000.01, 2420.01, 5, 1, d1.addDays(-1), {}, {}, "100% * [sleva]", "", 13});
    insert({"F5", "O'Brien x", 0, 1500, 1815, 5, 1, {}, {}, {}, "100 % sleva", "", 14});
    struct Case {
        const char* name;
        std::function<void(OfferFilter&)> set;
        QStringList expected;
    };
    const Case cases[] = {
        {"korekce, nevyřízené",
         [](OfferFilter& f) {
             f.byState = true;
             f.state = 2;
             f.unsettled = true;
         },
         {"F1"}},
        {"název Stav",
         [](OfferFilter& f) { f.byName = true, f.name = QStringLiteral("Stav"); },
         {"F1", "F2"}},
        {"název stav, malá písmena",
         [](OfferFilter& f) { f.byName = true, f.name = QStringLiteral("stav"); },
         {"F1", "F2"}},
        {"bez DPH 1000-2000",
         [](OfferFilter& f) {
             f.byAmount = true;
             f.amountWithVat = false;
             f.amountFrom = 1000;
             f.amountTo = 2000;
         },
         {"F1", "F2", "F5"}},
        {"s DPH 1210-2420",
         [](OfferFilter& f) {
             f.byAmount = true;
             f.amountFrom = 1210;
             f.amountTo = 2420;
         },
         {"F1", "F2", "F5"}},
        {"uvozovka, hvězdička, závorka",
         [](OfferFilter& f) { f.byName = true, f.name = QStringLiteral("O'Brien *[x"); },
         {"F4"}},
        {"hvězdička sama", [](OfferFilter& f) { f.byName = true, f.name = QStringLiteral("*"); }, {"F4"}},
        {"procento a závorka v popisu",
         [](OfferFilter& f) { f.byDescription = true, f.description = QStringLiteral("% * [s"); },
         {"F4"}},
        {"vystaveno 1.3.-15.3. včetně",
         [&](OfferFilter& f) {
             f.byIssued = true;
             f.issuedFrom = d1;
             f.issuedTo = d2;
         },
         {"F1", "F2"}},
        {"platnost 31.3.",
         [&](OfferFilter& f) {
             f.byValidity = true;
             f.validFrom = d3;
             f.validTo = d3;
         },
         {"F2", "F3"}},
        {"vyřízeno 15.3.",
         [&](OfferFilter& f) {
             f.bySettled = true;
             f.settledFrom = d2;
             f.settledTo = d2;
         },
         {"F2"}},
        {"vystavil novák",
         [](OfferFilter& f) { f.byCreator = true, f.creator = QStringLiteral("NOVÁK"); },
         {"F1", "F3"}},
        {"adresa 11",
         [](OfferFilter& f) {
             f.byAddress = true;
             f.addressId = 11;
         },
         {"F1", "F3"}},
        {"adresa nevybrána", [](OfferFilter& f) { f.byAddress = true; }, {}},
        {"vše dohromady",
         [](OfferFilter& f) {
             f.byName = true, f.name = QStringLiteral("s");
             f.byCreator = true, f.creator = QStringLiteral("jan");
             f.byState = true, f.state = 1;
         },
         {"F3"}},
        {"filtr neaktivní",
         [](OfferFilter& f) {
             f.byName = true, f.name = QStringLiteral("Stav");
             f.active = false;
         },
         {"F1", "F2", "F3", "F4", "F5"}},
    };
    whileOpen([&](OfferListBrowser& b) {
        for (const Case& c : cases) {
            OfferFilter f;
            c.set(f);
            filterView.edit = [&](OfferFilter& shownFilter) { shownFilter = f; };
            b.openFilter();
            EXPECT_EQ(shown(), c.expected) << c.name;
            EXPECT_EQ(b.buttons().filterActive, f.active) << c.name;
        }
    });
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(OfferListTest, UntickingTheFilterShowsEveryOfferAgainAndTheFilterIsGoneNextTime) {
    insert({"A1", "Alfa", 0, 1, 1, 0, 1, {}, {}, {}});
    insert({"A2", "Beta", 3, 1, 1, 0, 1, {}, {}, {}});
    whileOpen([&](OfferListBrowser& b) {
        filterView.edit = [](OfferFilter& f) { f.byState = true, f.state = 3; };
        b.setMarked(browser().currentId(), true);
        b.openFilter();
        EXPECT_EQ(shown(), QStringList{"A2"});
        EXPECT_TRUE(b.buttons().filterActive);
        EXPECT_TRUE(list().marks.isEmpty()) << "a filter clears the marks";
        // The dialog comes back with the conditions of the last OK.
        filterView.edit = [](OfferFilter& f) {
            EXPECT_TRUE(f.byState);
            f.active = false;
        };
        b.openFilter();
        EXPECT_EQ(shown(), (QStringList{"A1", "A2"}));
        EXPECT_FALSE(b.buttons().filterActive);
        filterView.edit = [](OfferFilter& f) { f.byState = true, f.state = 3; };
        b.openFilter();
    });
    whileOpen([&](OfferListBrowser& b) {
        EXPECT_EQ(shown(), (QStringList{"A1", "A2"}));
        EXPECT_FALSE(b.buttons().filterActive);
        EXPECT_FALSE(b.filter().byState);
    });
}

TEST_F(OfferListTest, AnEmptyTickedTextConditionIsRefusedWithItsMessage) {
    insert({"A1", "Alfa", 0, 1, 1, 0, 1, {}, {}, {}});
    insert({"A2", "Beta", 0, 1, 1, 0, 1, {}, {}, {}});
    struct Case {
        std::function<void(OfferFilter&)> tick;
        std::function<void(OfferFilter&)> fill;
        const char* message;
    };
    const Case cases[] = {
        {[](OfferFilter& f) { f.byName = true; }, [](OfferFilter& f) { f.name = QStringLiteral("Beta"); },
         "Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte."},
        {[](OfferFilter& f) { f.byDescription = true; }, [](OfferFilter& f) { f.byDescription = false; },
         "Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte."},
        {[](OfferFilter& f) { f.byCreator = true; }, [](OfferFilter& f) { f.active = false; },
         "Vyplňte políčko \"se jménem \"Vystavil\" (i část)\" nebo tuto položku vypněte."},
    };
    whileOpen([&](OfferListBrowser& b) {
        for (const Case& c : cases) {
            port.clear();
            filterView.refusals = 0;
            filterView.edit = [&](OfferFilter& f) {
                f = OfferFilter();
                c.tick(f);
            };
            filterView.afterRefusal = c.fill;
            b.openFilter();
            EXPECT_EQ(filterView.refusals, 1);
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{QString::fromUtf8(c.message)});
        }
        // The dialog stayed open and its corrected state applied.
        EXPECT_EQ(shown(), (QStringList{"A1", "A2"}));
        // Storno after a refusal changes nothing.
        port.clear();
        filterView.edit = [](OfferFilter& f) {
            f = OfferFilter();
            f.byName = true;
            f.name = QStringLiteral("Beta");
        };
        filterView.afterRefusal = nullptr;
        b.openFilter();
        filterView.edit = [](OfferFilter& f) { f.name.clear(); };
        b.openFilter();
        EXPECT_EQ(shown(), QStringList{"A2"});
        EXPECT_EQ(b.filter().name, QStringLiteral("Beta"));
    });
}

TEST_F(OfferListTest, SumsOfTheMarkedOffersOrOfEveryOfferShown) {
    const qint64 a = insert({"S1", "Alfa", 0, 100, 121, 10, 1, {}, {}, {}});
    insert({"S2", "Beta", 1, 1000, 1210, 100, 1, {}, {}, {}});
    const qint64 c = insert({"S3", "Gama", 3, 200, 242, 20, 1, {}, {}, {}});
    insert({"S4", "Delta", 0, 0.1, 0.12, 0.01, 1, {}, {}, {}});
    whileOpen([&](OfferListBrowser& b) {
        b.setMarked(a, true);
        b.setMarked(c, true);
        b.sums();
        ASSERT_EQ(sumsView.shown.size(), 1u);
        const OfferSums& s = sumsView.shown[0];
        EXPECT_EQ(s.total.count, 2);
        EXPECT_DOUBLE_EQ(s.total.withoutVat, 300);
        EXPECT_DOUBLE_EQ(s.total.withVat, 363);
        EXPECT_DOUBLE_EQ(s.total.profit, 30);
        EXPECT_EQ(s.perState[0].count, 1);
        EXPECT_DOUBLE_EQ(s.perState[0].withoutVat, 100);
        EXPECT_DOUBLE_EQ(s.perState[0].withVat, 121);
        EXPECT_DOUBLE_EQ(s.perState[0].profit, 10);
        EXPECT_EQ(s.perState[3].count, 1);
        EXPECT_EQ(s.perState[1].count, 0);

        // None marked: every offer the filter leaves.
        b.clearMarks();
        filterView.edit = [](OfferFilter& f) { f.byState = true, f.state = 0; };
        b.openFilter();
        b.sums();
        ASSERT_EQ(sumsView.shown.size(), 2u);
        EXPECT_EQ(sumsView.shown[1].total.count, 2);
        EXPECT_DOUBLE_EQ(sumsView.shown[1].total.withoutVat, 100.1);
        EXPECT_DOUBLE_EQ(sumsView.shown[1].total.withVat, 121.12);
        EXPECT_DOUBLE_EQ(sumsView.shown[1].total.profit, 10.01);
    });
    // The busy window came and went.
    EXPECT_FALSE(port.busyVisible());
    EXPECT_TRUE(port.texts(ScriptedPort::Kind::Busy)
                    .contains(QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]")));
}

TEST_F(OfferListTest, ExpiredOpenOffersAreBoldAndCancelledOnesStruck) {
    const QDate today(2026, 6, 10);
    // The validity date as stored and read back by a list query.
    auto styleOf = [&](int state, const QDate& d) {
        session.agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
        insert({"R", "X", state, 0, 0, 0, 1, {}, d, {}});
        db::Query q(session.agenda, QStringLiteral("SELECT DatPlatnosti FROM Nabidky"));
        q.open();
        return OfferRowStyle(state, q.field(0, 0), today);
    };
    struct Case {
        int state;
        QDate validity;
        bool expired;
        bool struck;
    };
    const Case cases[] = {
        {0, today.addDays(-1), true, false},
        {1, today.addDays(-1), true, false},
        {2, today.addDays(-1), true, false},
        {3, today.addDays(-1), false, false},
        {6, today.addDays(-1), false, true},
        {0, today, false, false},
        {0, {}, false, false},
        {4, today.addDays(-30), false, false},
    };
    for (const Case& c : cases) {
        const OfferRowLook look = styleOf(c.state, c.validity);
        EXPECT_EQ(look.expired, c.expired) << c.state << ' ' << c.validity.toString().toStdString();
        EXPECT_EQ(look.struck, c.struck) << c.state;
    }
}

TEST_F(OfferListTest, CellsAsTheGridShowsThem) {
    insert({"C1", "Alfa", 0, 1234567.5, 1493826.68, -12.3, 1, QDate(2026, 3, 5), {}, {}});
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET Zamek = 1"));
    whileOpen([&](OfferListBrowser& b) {
        const db::Query& q = b.offers();
        auto text = [&](const char* col, bool profit = true) {
            return OfferCellText(q, 0, q.columnIndex(QLatin1String(col)), profit);
        };
        EXPECT_EQ(text("CelkemBDPH"), FormatMoney(1234567.5));
        EXPECT_TRUE(text("CelkemBDPH").startsWith(QStringLiteral("1 234 567")));
        EXPECT_EQ(text("Zisk"), FormatMoney(-12.3));
        EXPECT_EQ(text("Zisk", false), QString());
        EXPECT_EQ(text("DatVystaveni"), QStringLiteral("5.3.2026"));
        EXPECT_EQ(text("DatPlatnosti"), QString());
        EXPECT_EQ(text("Zamek"), QStringLiteral("×"));
        EXPECT_EQ(text("AdrNazev"), QStringLiteral("Alfa"));
    });
}

TEST_F(OfferListTest, SortInCzechOrderFindAndTheRememberedOfferSurviveANewLogIn) {
    auto settings = std::make_shared<UserSettings>(session);
    session.userSettings = settings;
    browser().attachSettings(*settings);
    LoadUserSettings(*settings);
    EXPECT_EQ(browser().sortField(), QStringLiteral("DOKLAD"));
    insert({"N4", "Chata Horní", 0, 0, 0, 0, 1, QDate(2026, 1, 4), {}, {}});
    insert({"N1", "Cihelna", 0, 0, 0, 0, 1, QDate(2026, 1, 3), {}, {}});
    const qint64 cedok = insert({"N3", "Čedok", 0, 0, 0, 0, 1, QDate(2026, 1, 2), {}, {}});
    insert({"N2", "hrad", 0, 0, 0, 0, 1, QDate(2026, 1, 1), {}, {}});

    whileOpen([&](OfferListBrowser& b) {
        EXPECT_EQ(shown(), (QStringList{"N1", "N2", "N3", "N4"}));
        b.sort(QStringLiteral("AdrNazev"));
        EXPECT_EQ(b.columns().front().fieldName, QStringLiteral("AdrNazev"));
        EXPECT_EQ(shown(), (QStringList{"N1", "N3", "N2", "N4"})) << "c, č, h, ch";
        // A column that is not sortable leaves the order alone.
        b.sort(QStringLiteral("Popis"));
        EXPECT_EQ(b.sortField(), QStringLiteral("ADRNAZEV"));
        EXPECT_TRUE(b.find(QStringLiteral("ČE")));
        EXPECT_EQ(b.currentId(), cedok);
        EXPECT_TRUE(b.find(QStringLiteral("H")));
        EXPECT_EQ(b.offers().field(QStringLiteral("Doklad")).toString(), QStringLiteral("N2"));
        EXPECT_FALSE(b.find(QStringLiteral("Praha")));
        EXPECT_EQ(b.offers().field(QStringLiteral("Doklad")).toString(), QStringLiteral("N2"));
        // The sort keeps the filter and the current offer.
        filterView.edit = [](OfferFilter& f) { f.byName = true, f.name = QStringLiteral("d"); };
        b.openFilter();
        b.offers().locate(cedok);
        b.sort(QStringLiteral("DatVystaveni"));
        EXPECT_EQ(shown(), (QStringList{"N2", "N3"}));
        EXPECT_EQ(b.currentId(), cedok);
        // Dates are found as they are shown.
        EXPECT_TRUE(b.find(QStringLiteral("1.1.")));
        EXPECT_EQ(b.offers().field(QStringLiteral("Doklad")).toString(), QStringLiteral("N2"));
        b.sort(QStringLiteral("AdrNazev"));
        b.offers().locate(cedok);
        b.setLegendShown(false);
    });
    EXPECT_FALSE(browser().offers().isOpen());
    EXPECT_EQ(browser().rememberedId(), cedok);
    ASSERT_TRUE(SaveUserSettings(*settings));

    // Another log-in: a new session on the same company.
    Session other(port);
    other.dataFolder = session.dataFolder;
    other.companyName = session.companyName;
    ASSERT_EQ(OpenCompanyDatabase(other), Outcome::Done);
    auto again = std::make_shared<UserSettings>(other);
    OfferListBrowser& next = OfferBrowser(other);
    next.attachSettings(*again);
    LoadUserSettings(*again);
    EXPECT_EQ(next.sortField(), QStringLiteral("ADRNAZEV"));
    EXPECT_EQ(next.rememberedId(), cedok);
    EXPECT_FALSE(next.legendShown());
    ScriptedList otherWindow;
    otherWindow.onShow = [&](OfferListBrowser& b) {
        EXPECT_EQ(b.currentId(), cedok);
        EXPECT_FALSE(b.buttons().filterActive);
        QStringList order;
        for (int r = 0; r < b.offers().rowCount(); ++r)
            order << b.offers().field(r, QStringLiteral("Doklad")).toString();
        EXPECT_EQ(order, (QStringList{"N1", "N3", "N2", "N4"}));
    };
    OfferListViews v;
    v.list = &otherWindow;
    next.setViews(v);
    ASSERT_EQ(next.OpenOfferList(), Outcome::Closed);
    EXPECT_EQ(otherWindow.shown, 1);
}

// The order of the rows would tell what the hidden profit column holds.
TEST_F(OfferListTest, TheProfitIsASortKeyOnlyWithThePurchasePriceRight) {
    insert({"N1", "A", 0, 0, 0, 30, 1, {}, {}, {}});
    insert({"N2", "B", 0, 0, 0, 10, 1, {}, {}, {}});
    insert({"N3", "C", 0, 0, 0, 20, 1, {}, {}, {}});
    const QStringList byDoklad{"N1", "N2", "N3"};
    const QStringList byProfit{"N2", "N3", "N1"};
    struct Case {
        bool right;
        QString storedSort; // the sort the list opens with
        QString click;      // a title clicked while it is shown
        QString sortAfterOpen;
        bool clickSorts;
        QStringList order; // after the click
    };
    const Case cases[] = {
        {true, QStringLiteral("DOKLAD"), QStringLiteral("Zisk"), QStringLiteral("DOKLAD"), true, byProfit},
        {false, QStringLiteral("DOKLAD"), QStringLiteral("Zisk"), QStringLiteral("DOKLAD"), false, byDoklad},
        {true, QStringLiteral("ZISK"), QStringLiteral("Zisk"), QStringLiteral("ZISK"), true, byProfit},
        // A sort stored while the user had the right goes back to the default.
        {false, QStringLiteral("ZISK"), QStringLiteral("Zisk"), QStringLiteral("DOKLAD"), false, byDoklad},
        {false, QStringLiteral("ZISK"), QStringLiteral("AdrNazev"), QStringLiteral("DOKLAD"), true, byDoklad},
    };
    for (const Case& c : cases) {
        // The stored sort as the last showing (with the right) left it.
        session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = true;
        whileOpen([&](OfferListBrowser& b) {
            b.sort(QStringLiteral("Doklad"));
            if (c.storedSort == QLatin1String("ZISK"))
                b.sort(QStringLiteral("Zisk"));
        });
        ASSERT_EQ(browser().sortField(), c.storedSort);

        session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = c.right;
        session.purchasePricesVisible = c.right;
        whileOpen([&](OfferListBrowser& b) {
            const std::string when = c.click.toStdString() + (c.right ? " with" : " without") +
                                     " the right, stored " + c.storedSort.toStdString();
            EXPECT_EQ(b.sortField(), c.sortAfterOpen) << when;
            EXPECT_EQ(shown(), c.sortAfterOpen == QLatin1String("ZISK") ? byProfit : byDoklad) << when;
            const QString firstColumn = b.columns().front().fieldName;
            EXPECT_EQ(b.sort(c.click), c.clickSorts) << when;
            EXPECT_EQ(shown(), c.order) << when;
            if (!c.clickSorts) {
                EXPECT_EQ(b.columns().front().fieldName, firstColumn) << when << ": a refused click moves nothing";
            }
        });
    }
}

TEST_F(OfferListTest, TheSumsShowTheProfitOnlyWithTheRightWhateverTheSwitchSays) {
    insert({"N1", "A", 0, 0, 0, 30, 1, {}, {}, {}});
    struct Case {
        bool right, shownBySwitch, profitShown;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = c.right;
        whileOpen([&](OfferListBrowser& b) {
            session.purchasePricesVisible = c.shownBySwitch;
            b.sums();
        });
        ASSERT_FALSE(sumsView.shown.empty());
        EXPECT_EQ(sumsView.shown.back().profitVisible, c.profitShown) << c.right << c.shownBySwitch;
    }
}

TEST_F(OfferListTest, ARememberedOfferThatIsGoneOpensOnTheFirstRow) {
    insert({"N1", "A", 0, 0, 0, 0, 1, {}, {}, {}});
    const qint64 second = insert({"N2", "B", 0, 0, 0, 0, 1, {}, {}, {}});
    whileOpen([&](OfferListBrowser& b) { b.offers().locate(second); });
    session.agenda.execute(QStringLiteral("DELETE FROM Nabidky WHERE ID = ") + QString::number(second));
    whileOpen([&](OfferListBrowser& b) {
        EXPECT_EQ(b.offers().field(QStringLiteral("Doklad")).toString(), QStringLiteral("N1"));
    });
}

TEST_F(OfferListTest, CommandsOfTheCardAreOffOnlyWithoutTheCardAndTheOthersNeedRows) {
    listViews.offer = OfferViews{}; // no card
    browser().setViews(listViews);
    whileOpen([&](OfferListBrowser& b) {
        const OfferListButtons none = b.buttons();
        EXPECT_FALSE(none.cardCommands);
        EXPECT_FALSE(none.editEnabled);
        EXPECT_FALSE(none.deleteEnabled);
        EXPECT_FALSE(none.otherEnabled);
        b.add();
        EXPECT_EQ(card.shown, 0);
    });
    insert({"N1", "A", 0, 0, 0, 0, 1, {}, {}, {}});
    listViews.offer = views;
    browser().setViews(listViews);
    card.pressOk = false;
    whileOpen([&](OfferListBrowser& b) {
        const OfferListButtons rows = b.buttons();
        EXPECT_TRUE(rows.cardCommands);
        EXPECT_TRUE(rows.editEnabled);
        EXPECT_TRUE(rows.deleteEnabled);
        EXPECT_TRUE(rows.otherEnabled);
        b.setMarked(b.currentId(), true);
        b.edit();
        EXPECT_EQ(card.shown, 1);
        EXPECT_EQ(card.seen.header.Doklad, QStringLiteral("N1"));
        EXPECT_TRUE(list().marks.isEmpty()) << "opening a card clears the marks";
        b.setLock(true);
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT Zamek FROM Nabidky")), 1);
}

} // namespace
} // namespace orv::test

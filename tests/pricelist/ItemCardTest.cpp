// The item card's logic: recalculation while typing, load and save through OpenItemCard with a
// scripted window, silent re-save, price groups and fixed slots, and the picture store.
#include "pricelist/ItemCard.h"
#include "core/Locks.h"
#include "core/SafeFiles.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/ItemPicture.h"
#include "pricelist/Sheets.h"
#include "pricing/Rounding.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::pricelist;
using Kind = orv::test::ScriptedPort::Kind;

namespace {

pricing::PriceGroupLevel level(const char* code, int type, double value, bool computed = true,
                               bool sdph = false, int vychCena = pricing::base_price::Basic, int zaok = 0) {
    pricing::PriceGroupLevel l;
    l.Zkratka = code;
    l.TypHodnoty = type;
    l.Hodnota = value;
    l.Prepocitat = computed;
    l.SDPH = sdph;
    l.VychCena = vychCena;
    l.Zaok = zaok;
    return l;
}

ItemCardData freshCard(double basicRate = 21) {
    ItemCardData card;
    ItemCardSettings settings;
    settings.basicVatRate = basicRate;
    ResetItemCard(card, settings);
    return card;
}

// ----- Recalculation while typing -----

struct TypingCase {
    const char* name;
    std::function<void(ItemCardData&)> type; // what the user does on a fresh card (rate 21 selected)
    double prodCena;                         // curProdCena afterwards
    double druha;                            // curPrCenaDruha
    double marzeSkut;
    double rabatSkut;
};

TEST(ItemCardTyping, WorkedExamples) {
    const TypingCase cases[] = {
        {"margin 25 on 80, whole units, without VAT",
         [](ItemCardData& c) {
             c.price.NakCena = 80;
             OnPurchaseFieldChanged(c); // automatic recompute still off: nothing derived yet
             c.price.Marze = 25;
             SetRounding(c, pricing::zaok::Units);
             SetAutomaticRecompute(c, true);
         },
         100, 121, 25, 20},
        {"rabat 20 on 80",
         [](ItemCardData& c) {
             SetAutomaticRecompute(c, true);
             c.price.TypHodnoty = pricing::item_pricing::FixedRabat;
             c.price.Rabat = 20;
             c.price.NakCena = 80;
             OnPurchaseFieldChanged(c);
         },
         100, 121, 25, 20},
        {"rabat 100 gives no price",
         [](ItemCardData& c) {
             SetAutomaticRecompute(c, true);
             c.price.TypHodnoty = pricing::item_pricing::FixedRabat;
             c.price.Rabat = 100;
             c.price.NakCena = 80;
             OnPurchaseFieldChanged(c);
         },
         0, 0, -100, 0},
        {"121 with VAT, not rounded",
         [](ItemCardData& c) {
             SetPriceType(c, true);
             SetEnteredPrice(c, 121);
             OnSalePriceChanged(c);
         },
         121, 99.9944, 0, 100},
        {"purchase price 0 has no actual margin",
         [](ItemCardData& c) {
             SetEnteredPrice(c, 50);
             OnSalePriceChanged(c);
         },
         50, 60.5, 0, 100},
        {"sale price 0 has no actual rabat",
         [](ItemCardData& c) {
             c.price.NakCena = 40;
             OnPurchaseFieldChanged(c);
         },
         0, 0, -100, 0},
        {"switching the type keeps the typed amount",
         [](ItemCardData& c) {
             SetEnteredPrice(c, 100);
             OnSalePriceChanged(c);
             SetPriceType(c, true);
         },
         100, 82.64, 0, 100},
        {"VAT rate change follows the selected entry",
         [](ItemCardData& c) {
             SetEnteredPrice(c, 100);
             OnSalePriceChanged(c);
             SetVatIndex(c, 2); // the reduced rate, 15
         },
         100, 115, 0, 100},
    };
    for (const TypingCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        ItemCardData card = freshCard();
        tc.type(card);
        EXPECT_DOUBLE_EQ(pricing::EnteredPrice(card.price), tc.prodCena);
        EXPECT_DOUBLE_EQ(SecondPrice(card), tc.druha);
        EXPECT_DOUBLE_EQ(card.actuals.MarzeSkut, tc.marzeSkut);
        EXPECT_DOUBLE_EQ(card.actuals.RabatSkut, tc.rabatSkut);
    }
}

TEST(ItemCardTyping, LevelsFollowThePriceAndFixedPricesAreTypedOnlyOnFixedLevels) {
    ItemCardData card = freshCard();
    const ItemPriceGroup group{1, QStringLiteral("VO"), true};
    ApplyPriceGroup(card, group,
                    {level("SL10", pricing::level_type::Sleva, 10),
                     level("R100", pricing::level_type::Rabat, 100), level("FIX", 0, 0, false, true)});
    SetEnteredPrice(card, 100);
    OnSalePriceChanged(card);
    ASSERT_EQ(card.levels.size(), 3u);
    EXPECT_DOUBLE_EQ(card.levels[0].PrCenaBDPH, 90);
    EXPECT_DOUBLE_EQ(card.levels[0].PrCenaSDPH, 108.9);
    EXPECT_DOUBLE_EQ(card.levels[1].PrCenaBDPH, 0);
    EXPECT_DOUBLE_EQ(card.levels[1].PrCenaSDPH, 0);

    EXPECT_FALSE(SetFixedLevelPrice(card, 0, 50)); // computed level
    EXPECT_DOUBLE_EQ(card.levels[0].PrCenaBDPH, 90);
    EXPECT_FALSE(SetFixedLevelPrice(card, 3, 50));
    ASSERT_TRUE(SetFixedLevelPrice(card, 2, 121)); // typed with VAT
    EXPECT_DOUBLE_EQ(card.levels[2].PrCenaSDPH, 121);
    EXPECT_DOUBLE_EQ(card.levels[2].PrCenaBDPH, 99.9944);

    // A later change of the basic price leaves the fixed level alone.
    SetEnteredPrice(card, 200);
    OnSalePriceChanged(card);
    EXPECT_DOUBLE_EQ(card.levels[0].PrCenaBDPH, 180);
    EXPECT_DOUBLE_EQ(card.levels[2].PrCenaSDPH, 121);

    card.profitCount = 3;
    card.price.NakCena = 150;
    card.currentLevel = 0;
    test::ScriptedPort port;
    const ItemProfit profit = ProfitOf(TUser{}, card, port).value_or(ItemProfit{});
    EXPECT_DOUBLE_EQ(profit.fromSalePrice, 150);
    ASSERT_TRUE(profit.hasLevel);
    EXPECT_EQ(profit.levelCode, QStringLiteral("SL10"));
    EXPECT_DOUBLE_EQ(profit.fromLevel, 90);

    // The count is a quantity: a fraction of a unit counts, rounded to the profit's two decimals.
    card.profitCount = 2.5;
    card.price.NakCena = 150.005;
    EXPECT_DOUBLE_EQ(ProfitOf(TUser{}, card, port).value_or(ItemProfit{}).fromSalePrice,
                     124.99); // 2.5 × 49.995 = 124.9875
    EXPECT_TRUE(port.shown().isEmpty());
}

// The profit calculator works on purchase prices: the logic refuses it to a user without the
// purchase-price right however the window was reached.
TEST(ItemCardTyping, ProfitCalculatorNeedsThePurchasePriceRight) {
    ItemCardData card = freshCard();
    SetEnteredPrice(card, 100);
    OnSalePriceChanged(card);
    card.price.NakCena = 60;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "with the right" : "without the right");
        TUser user;
        user.administrator = false;
        user.rights[static_cast<int>(Right::PurchasePrices)] = right;
        test::ScriptedPort port;
        const std::optional<ItemProfit> profit = ProfitOf(user, card, port);
        EXPECT_EQ(profit.has_value(), right);
        if (right) {
            EXPECT_DOUBLE_EQ(profit->fromSalePrice, 40);
            EXPECT_TRUE(port.shown().isEmpty());
        } else {
            EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()});
        }
    }
}

TEST(ItemCardTyping, AnotherPriceGroupKeepsFixedPricesOfSharedLevelsOnly) {
    ItemCardData card = freshCard();
    ApplyPriceGroup(
        card, {1, QStringLiteral("A"), true},
        {level("F1", 0, 0, false), level("F2", 0, 0, false), level("S5", pricing::level_type::Sleva, 5)});
    ASSERT_TRUE(SetFixedLevelPrice(card, 0, 70));
    ASSERT_TRUE(SetFixedLevelPrice(card, 1, 80));

    ItemPriceGroup b{2, QStringLiteral("B"), false};
    b.sdph = true;
    b.zaok = pricing::zaok::Units;
    b.prepocitat = true;
    b.marze = 50;
    card.price.NakCena = 10;
    ApplyPriceGroup(card, b, {level("NEW", 0, 0, false), level("f1", 0, 0, false)});

    EXPECT_EQ(card.cenSkupina, QStringLiteral("B"));
    ASSERT_EQ(card.levels.size(), 2u);
    EXPECT_EQ(card.levels[0].Zkratka, "f1"); // kept in place, code as the new group writes it
    EXPECT_DOUBLE_EQ(card.levels[0].PrCenaBDPH, 70);
    EXPECT_EQ(card.levels[1].Zkratka, "NEW");
    EXPECT_DOUBLE_EQ(card.levels[1].PrCenaBDPH, 0);
    // The group imposes its basic-price settings: margin 50 on 10, rounded to whole units, with VAT.
    EXPECT_TRUE(card.price.SDPH);
    EXPECT_DOUBLE_EQ(card.price.PrCenaBDPH, 15);
    EXPECT_DOUBLE_EQ(card.price.PrCenaSDPH, 18);
    EXPECT_DOUBLE_EQ(card.actuals.MarzeSkut, 50);

    const db::Params params = ItemParams(card);
    EXPECT_EQ(params.value(QStringLiteral("CenHlad1")).toString(), QStringLiteral("f1"));
    EXPECT_DOUBLE_EQ(params.value(QStringLiteral("PrCenaBDPH1")).toDouble(), 70);
    EXPECT_EQ(params.value(QStringLiteral("CenHlad2")).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(params.value(QStringLiteral("CenHlad3")).toString(), QString());

    ApplyPriceGroup(card, {3, QStringLiteral("C"), true}, {});
    EXPECT_TRUE(card.levels.empty());
    EXPECT_EQ(card.currentLevel, -1);
}

// ----- Load and save against a company database -----

class ScriptedCardView : public ItemCardView {
public:
    std::function<bool(ItemCardData&, const ItemCardContext&)> onShow;
    int shown = 0;
    ItemCardData seen; // the card as it was shown
    ItemCardContext context;

    bool showItemCard(ItemCardData& card, const ItemCardContext& ctx) override {
        ++shown;
        seen = card;
        context = ctx;
        return onShow ? onShow(card, ctx) : false;
    }
};

class ItemCardFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    ItemCardFixture() : OpenedCompany(test::CompanyOptions().withStampsInSession().withInstall(InstallPriceList)) {
        sheet = scalar(QStringLiteral("SELECT ID FROM Sklady"));
        group = scalar(QStringLiteral("SELECT ID FROM Skupiny"));
        settings.pictureFolder = data.path() + QStringLiteral("DOKUMENTY/DEMO/OBRAZKY/");
    }

    qint64 scalar(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    db::ResultSet row(qint64 id) {
        return session.agenda.select(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") +
                                     QString::number(id));
    }
    static QVariant value(const db::ResultSet& rs, const char* column) {
        return rs.at(0, rs.indexOf(QLatin1String(column))).toVariant();
    }

    qint64 insert(const QString& table, std::initializer_list<std::pair<QString, QVariant>> values) {
        QStringList names;
        QStringList params;
        for (const auto& v : values) {
            names << v.first;
            params << QLatin1Char(':') + v.first;
        }
        session.agenda.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                   names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                   params.join(QStringLiteral(", ")) + QLatin1Char(')'),
                               db::Params(values));
        return session.agenda.lastInsertId();
    }
    qint64 addItem(std::initializer_list<std::pair<QString, QVariant>> values, qint64 inGroup = 0) {
        const qint64 id = insert(QStringLiteral("Zasoby"), values);
        session.agenda.execute(
            QStringLiteral("UPDATE Zasoby SET Sklad = :S, Skupina = :G WHERE ID = ") + QString::number(id),
            {{QStringLiteral("S"), sheet}, {QStringLiteral("G"), inGroup ? inGroup : group}});
        return id;
    }

    // The window's items query standing on `id`.
    db::Query& itemsOn(qint64 id, qint64 inGroup = 0) {
        items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") +
                     QString::number(inGroup ? inGroup : group));
        items.open();
        if (id > 0) {
            EXPECT_TRUE(items.locate(id));
        }
        stamps->rememberTableStamp(QStringLiteral("Zasoby"));
        return items;
    }

    Outcome edit(qint64 id, ScriptedCardView& view) {
        ItemCardCall call;
        return OpenItemCard(session, view, settings, itemsOn(id), call);
    }

    ItemCardSettings settings;
    db::Query items{session.agenda};
    qint64 sheet = 0;
    qint64 group = 0;
};

TEST_F(ItemCardFixture, ItemMarkedChybaIsRecomputedBeforeItIsShownAndClearedOnSave) {
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("Šroub")},
                               {QStringLiteral("NakCena"), 80.0},
                               {QStringLiteral("Marze"), 25.0},
                               {QStringLiteral("Prepocitat"), true},
                               {QStringLiteral("Zaok"), 1},
                               {QStringLiteral("SazbaDPH"), 21.0},
                               {QStringLiteral("PrCenaBDPH"), 90.0},
                               {QStringLiteral("PrCenaSDPH"), 1.0},
                               {QStringLiteral("Chyba"), true}});
    ScriptedCardView view;
    view.onShow = [](ItemCardData&, const ItemCardContext&) { return true; };
    ASSERT_EQ(edit(id, view), Outcome::Saved);
    EXPECT_DOUBLE_EQ(view.seen.price.PrCenaBDPH, 100);
    EXPECT_DOUBLE_EQ(view.seen.price.PrCenaSDPH, 121);
    EXPECT_DOUBLE_EQ(view.seen.actuals.MarzeSkut, 25);
    EXPECT_DOUBLE_EQ(view.seen.actuals.RabatSkut, 20);
    EXPECT_FALSE(view.context.readOnly);
    const db::ResultSet saved = row(id);
    EXPECT_EQ(value(saved, "Chyba").toInt(), 0);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH").toDouble(), 100);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH").toDouble(), 121);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(port.busyVisible());
    EXPECT_FALSE(IsLockedByOther(RecordLockPath(session, QStringLiteral("Zasoby"), id, false)));
}

TEST_F(ItemCardFixture, ItemWithoutChybaIsShownAsStored) {
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("x")},
                               {QStringLiteral("NakCena"), 80.0},
                               {QStringLiteral("Prepocitat"), true},
                               {QStringLiteral("Marze"), 25.0},
                               {QStringLiteral("SazbaDPH"), 21.0},
                               {QStringLiteral("PrCenaBDPH"), 90.0},
                               {QStringLiteral("PrCenaSDPH"), 108.9}});
    ScriptedCardView view;
    ASSERT_EQ(edit(id, view), Outcome::Cancelled); // Storno
    EXPECT_DOUBLE_EQ(view.seen.price.PrCenaBDPH, 90);
    EXPECT_DOUBLE_EQ(view.seen.actuals.MarzeSkut, 12.5);
    EXPECT_DOUBLE_EQ(value(row(id), "PrCenaBDPH").toDouble(), 90);
}

TEST_F(ItemCardFixture, UnconfiguredVatRateWarnsAndSurvivesTheSave) {
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("Kniha")},
                               {QStringLiteral("SazbaDPH"), 10.0},
                               {QStringLiteral("PrCenaBDPH"), 100.0},
                               {QStringLiteral("PrCenaSDPH"), 110.0},
                               {QStringLiteral("Dostupnost"), QStringLiteral("o")}});
    ScriptedCardView view;
    view.onShow = [](ItemCardData& c, const ItemCardContext&) {
        c.poznamka = QStringLiteral("řádek 1\nřádek 2");
        return true;
    };
    ASSERT_EQ(edit(id, view), Outcome::Saved);
    EXPECT_EQ(
        port.shown(),
        QStringList{QStringLiteral(
            "warning: Upozornění: sazba DPH na kartě neodpovídá aktuálně nastavené sazbě v programu!")});
    ASSERT_EQ(view.seen.vatRates.size(), 4u);
    EXPECT_EQ(view.seen.vatIndex, 3);
    EXPECT_EQ(vatRateText(view.seen.vatRates[3]), QStringLiteral("10"));
    EXPECT_EQ(view.seen.dostupnost, 2); // "O - na objednávku", read ignoring case
    const db::ResultSet saved = row(id);
    EXPECT_DOUBLE_EQ(value(saved, "SazbaDPH").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH").toDouble(), 110);
    EXPECT_EQ(value(saved, "Dostupnost").toString(), QStringLiteral("O"));
    EXPECT_EQ(value(saved, "Poznamka").toString(), QStringLiteral("řádek 1\nřádek 2"));
}

TEST_F(ItemCardFixture, NewItemAndCopyGoWhereTheWindowSaysAndNewStartsOnTheBasicRate) {
    const qint64 other =
        insert(QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), sheet},
                                           {QStringLiteral("Nazev"), QStringLiteral("Spojovací")},
                                           {QStringLiteral("Zakladni"), false}});
    ScriptedCardView view;
    view.onShow = [](ItemCardData& c, const ItemCardContext& ctx) {
        EXPECT_TRUE(ctx.isNew);
        if (c.popis.isEmpty()) {
            EXPECT_EQ(c.vatIndex, 1);
            EXPECT_DOUBLE_EQ(c.price.SazbaDPH, 21);
            c.popis = QStringLiteral("Matice M8");
            c.obrazek = QStringLiteral("matice.jpg");
            SetEnteredPrice(c, 10);
            OnSalePriceChanged(c);
        }
        return true;
    };
    ItemCardCall call;
    call.isNew = true;
    call.sheet = sheet;
    call.group = other;
    int marksCleared = 0;
    int afterCard = 0;
    call.clearItemMarks = [&] { ++marksCleared; };
    call.afterCard = [&] { ++afterCard; };
    ASSERT_EQ(OpenItemCard(session, view, settings, itemsOn(0, other), call), Outcome::Saved);
    ASSERT_FALSE(items.eof());
    const qint64 created = items.field(QStringLiteral("ID")).toInt();
    EXPECT_EQ(items.field(QStringLiteral("Popis")).toString(), QStringLiteral("Matice M8"));
    EXPECT_EQ(marksCleared, 1);
    EXPECT_EQ(afterCard, 1);

    // With groups hidden the window lists the whole sheet and names the basic group: the copy lands
    // there, whatever the source's group.
    call.isNew = false;
    call.isCopy = true;
    call.group = group;
    items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE Sklad = ") + QString::number(sheet));
    items.open();
    ASSERT_TRUE(items.locate(created));
    ASSERT_EQ(OpenItemCard(session, view, settings, items, call), Outcome::Saved);
    const qint64 copy = items.field(QStringLiteral("ID")).toInt();
    ASSERT_NE(copy, created);
    const db::ResultSet saved = row(copy);
    EXPECT_EQ(value(saved, "Skupina").toLongLong(), group);
    EXPECT_EQ(value(saved, "Sklad").toLongLong(), sheet);
    EXPECT_EQ(value(saved, "Popis").toString(), QStringLiteral("Matice M8"));
    EXPECT_EQ(value(saved, "Obrazek").toString(), QStringLiteral("matice.jpg"));
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH").toDouble(), 12.1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Skupina FROM Zasoby WHERE ID = ") + QString::number(created)),
              other);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Zasoby")), 2);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ItemCardFixture, RightsAndLocksDecideWhetherTheCardSaves) {
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("Původní")}});
    ScriptedCardView view;
    view.onShow = [](ItemCardData& c, const ItemCardContext&) {
        c.popis = QStringLiteral("Změněno");
        return true;
    };
    const QString denied =
        QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.");

    // Read-only access: the card is shown read-only and nothing is saved; no new items.
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::ReadOnly;
    EXPECT_EQ(edit(id, view), Outcome::Cancelled);
    EXPECT_TRUE(view.context.readOnly);
    ItemCardCall addCall;
    addCall.isNew = true;
    EXPECT_EQ(OpenItemCard(session, view, settings, items, addCall), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList({QStringLiteral(
                               "information: Záznam je k dispozici pouze pro čtení, provedené změny nebude "
                               "možné uložit."),
                           denied}));

    // No access: refused before anything is shown.
    port.clear();
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::NoAccess;
    EXPECT_EQ(edit(id, view), Outcome::Refused);
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(port.shown(), QStringList{denied});

    // Locked by another workstation: read-only after the message.
    port.clear();
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::FullAccess;
    {
        test::LockHolder other(RecordLockPath(session, QStringLiteral("Zasoby"), id, false));
        ASSERT_TRUE(other.ready());
        EXPECT_EQ(edit(id, view), Outcome::Cancelled);
        EXPECT_TRUE(view.context.readOnly);
    }
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + recordInUseText()});
    EXPECT_EQ(value(row(id), "Popis").toString(), QStringLiteral("Původní"));

    // Deleted by another workstation after the list was loaded.
    port.clear();
    itemsOn(id);
    session.agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id));
    stamps->setLastSeenStamp(QStringLiteral("Zasoby"), 1.0); // the other workstation's change
    ItemCardCall editCall;
    EXPECT_EQ(OpenItemCard(session, view, settings, items, editCall), Outcome::Refused);
    EXPECT_EQ(view.shown, 2);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + recordVanishedText()});
}

TEST_F(ItemCardFixture, PriceGroupLevelsLoadInGroupOrderAndFixedLevelsFillTheSlots) {
    const qint64 g = insert(QStringLiteral("CenSkup"), {{QStringLiteral("Zkratka"), QStringLiteral("VO")},
                                                        {QStringLiteral("Vlastni"), true}});
    auto addLevel = [&](const char* code, bool computed, double value) {
        insert(QStringLiteral("CenSkupPol"), {{QStringLiteral("IDCenSkup"), g},
                                              {QStringLiteral("Zkratka"), QString::fromUtf8(code)},
                                              {QStringLiteral("Hodnota"), value},
                                              {QStringLiteral("TypHodnoty"), pricing::level_type::Sleva},
                                              {QStringLiteral("VychCena"), 0},
                                              {QStringLiteral("Zaok"), 0},
                                              {QStringLiteral("Prepocitat"), computed},
                                              {QStringLiteral("SDPH"), false}});
    };
    addLevel("F1", false, 0);
    addLevel("S10", true, 10);
    addLevel("F2", false, 0);
    // The item stores F2 in slot 1 and a stale level in slot 3.
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("x")},
                               {QStringLiteral("CenSkupina"), QStringLiteral("vo")},
                               {QStringLiteral("SazbaDPH"), 21.0},
                               {QStringLiteral("PrCenaBDPH"), 100.0},
                               {QStringLiteral("PrCenaSDPH"), 121.0},
                               {QStringLiteral("CenHlad1"), QStringLiteral("F2")},
                               {QStringLiteral("PrCenaBDPH1"), 80.0},
                               {QStringLiteral("PrCenaSDPH1"), 96.8},
                               {QStringLiteral("CenHlad2"), QStringLiteral("F1")},
                               {QStringLiteral("PrCenaBDPH2"), 70.0},
                               {QStringLiteral("PrCenaSDPH2"), 84.7},
                               {QStringLiteral("CenHlad3"), QStringLiteral("OLD")},
                               {QStringLiteral("PrCenaBDPH3"), 5.0}});
    ScriptedCardView view;
    view.onShow = [](ItemCardData&, const ItemCardContext&) { return true; };
    ASSERT_EQ(edit(id, view), Outcome::Saved);
    ASSERT_EQ(view.seen.levels.size(), 3u);
    EXPECT_EQ(view.seen.levels[0].Zkratka, "F1");
    EXPECT_DOUBLE_EQ(view.seen.levels[0].PrCenaBDPH, 70);
    EXPECT_DOUBLE_EQ(view.seen.levels[1].PrCenaBDPH, 90);
    EXPECT_DOUBLE_EQ(view.seen.levels[2].PrCenaBDPH, 80);

    const db::ResultSet saved = row(id);
    EXPECT_EQ(value(saved, "CenHlad1").toString(), QStringLiteral("F1"));
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH1").toDouble(), 70);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH1").toDouble(), 84.7);
    EXPECT_EQ(value(saved, "CenHlad2").toString(), QStringLiteral("F2"));
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH2").toDouble(), 80);
    EXPECT_EQ(value(saved, "CenHlad3").toString(), QString());
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH3").toDouble(), 0);
    EXPECT_EQ(value(saved, "SDPH3").toInt(), 0);
    EXPECT_EQ(value(saved, "CenSkupina").toString(), QStringLiteral("vo"));

    // A group deleted meanwhile: the card drops the code and the item loses it on save.
    session.agenda.execute(QStringLiteral("DELETE FROM CenSkup"));
    ASSERT_EQ(edit(id, view), Outcome::Saved);
    EXPECT_TRUE(view.seen.cenSkupina.isEmpty());
    EXPECT_TRUE(view.seen.levels.empty());
    EXPECT_EQ(value(row(id), "CenSkupina").toString(), QString());
    EXPECT_EQ(value(row(id), "CenHlad1").toString(), QString());
}

TEST_F(ItemCardFixture, SilentSaveAppliesTheGroupAndWritesOnlyPrices) {
    const qint64 g = insert(QStringLiteral("CenSkup"), {{QStringLiteral("Zkratka"), QStringLiteral("MO")},
                                                        {QStringLiteral("Vlastni"), false},
                                                        {QStringLiteral("SDPH"), true},
                                                        {QStringLiteral("Zaok"), 1},
                                                        {QStringLiteral("Prepocitat"), true},
                                                        {QStringLiteral("TypHodnoty"), 0},
                                                        {QStringLiteral("Marze"), 25.0}});
    insert(QStringLiteral("CenSkupPol"), {{QStringLiteral("IDCenSkup"), g},
                                          {QStringLiteral("Zkratka"), QStringLiteral("FX")},
                                          {QStringLiteral("Prepocitat"), false},
                                          {QStringLiteral("SDPH"), false},
                                          {QStringLiteral("Zaok"), 0}});
    const qint64 id = addItem({{QStringLiteral("Popis"), QStringLiteral("Tichá")},
                               {QStringLiteral("CenSkupina"), QStringLiteral("MO")},
                               {QStringLiteral("NakCena"), 80.0},
                               {QStringLiteral("SazbaDPH"), 21.0},
                               {QStringLiteral("CenHlad1"), QStringLiteral("FX")},
                               {QStringLiteral("PrCenaBDPH1"), 50.0},
                               {QStringLiteral("Chyba"), true}});
    // The silent save writes price columns only.
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Katalog = 'K-1' WHERE ID = ") +
                           QString::number(id));
    const PriceGroupSet groups = ReadPriceGroupSet(session.agenda);
    db::Query work(session.agenda, QStringLiteral("SELECT * FROM Zasoby WHERE Chyba = True"));
    work.open();
    work.first();
    ASSERT_EQ(OpenItemCardSilent(session, work, groups), Outcome::Saved);
    const db::ResultSet saved = row(id);
    EXPECT_EQ(value(saved, "SDPH").toInt(), 1);
    EXPECT_EQ(value(saved, "Zaok").toInt(), 1);
    EXPECT_DOUBLE_EQ(value(saved, "Marze").toDouble(), 25);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH").toDouble(), 100);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH").toDouble(), 121);
    EXPECT_EQ(value(saved, "Chyba").toInt(), 0);
    EXPECT_EQ(value(saved, "CenHlad1").toString(), QStringLiteral("FX"));
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaBDPH1").toDouble(), 50);
    EXPECT_DOUBLE_EQ(value(saved, "PrCenaSDPH1").toDouble(), 60.5);
    EXPECT_EQ(value(saved, "Katalog").toString(), QStringLiteral("K-1"));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();

    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::NoAccess;
    EXPECT_EQ(OpenItemCardSilent(session, work, groups), Outcome::Refused);
    EXPECT_EQ(port.texts(Kind::Information).size(), 1);

    // A row deleted under the work query: the write fails with the item's table named.
    port.clear();
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::FullAccess;
    session.agenda.execute(QStringLiteral("DELETE FROM Zasoby"));
    EXPECT_EQ(OpenItemCardSilent(session, work, groups), Outcome::Refused);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: ") + itemSaveFailedText()});
}

TEST(ItemCardChecks, DescriptionIsRequired) {
    test::ScriptedPort port;
    ItemCardData card = freshCard();
    card.popis = QStringLiteral("   ");
    EXPECT_FALSE(CheckItemCardFields(card, port));
    card.popis = QStringLiteral("Hřebík");
    EXPECT_TRUE(CheckItemCardFields(card, port));
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte vyplnit popis položky.")});
}

// ----- The picture store -----

class PictureStoreFixture : public ::testing::Test {
protected:
    QString write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    test::TempData data;
    test::ScriptedPort port;
    QString store = data.path() + QStringLiteral("DOKUMENTY/DEMO/OBRAZKY/");
};

TEST_F(PictureStoreFixture, CopiesIntoTheStoreCreatingItAndShorteningLongNames) {
    const QString source =
        write(data.path() + QStringLiteral("foto/Velmi dlouhý název fotografie výrobku.jpeg"), "A");
    const std::optional<QString> name = StorePicture(store, data.path(), source, port);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, QStringLiteral("Velmi dlouhý název fotogr.jpeg"));
    EXPECT_EQ(name->size(), 30);
    EXPECT_EQ(read(store + *name), QByteArray("A"));
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "warning: Maximální délka názvu souboru včetně přípony je 30 znaků. Do "
                                "interního úložiště obrázků bude soubor zkopírován s oříznutým názvem "
                                "\"Velmi dlouhý název fotogr.jpeg\".")});
    EXPECT_EQ(PictureStateOf(store, *name), PictureState::Present);
    EXPECT_EQ(PictureStateOf(store, QStringLiteral("jiny.jpg")), PictureState::Missing);
    EXPECT_EQ(PictureStateOf(store, QString()), PictureState::None);
}

TEST_F(PictureStoreFixture, ExistingFileIsReplacedOnlyAfterYes) {
    write(store + QStringLiteral("Sroub.JPG"), "old");
    const QString source = write(data.path() + QStringLiteral("sroub.jpg"), "new");
    const QString question = QStringLiteral(
        "question: Soubor s názvem Sroub.JPG již v úložišti obrázků existuje. Opravdu ho chcete přepsat?");

    port.answer(false);
    EXPECT_FALSE(StorePicture(store, data.path(), source, port).has_value());
    EXPECT_EQ(read(store + QStringLiteral("Sroub.JPG")), QByteArray("old"));

    port.answer(true);
    EXPECT_EQ(StorePicture(store, data.path(), source, port), std::optional<QString>(QStringLiteral("Sroub.JPG")));
    EXPECT_EQ(read(store + QStringLiteral("Sroub.JPG")), QByteArray("new"));
    EXPECT_EQ(QDir(store).entryList(QDir::Files).size(), 1); // no second file differing in case, no leftovers
    EXPECT_EQ(port.shown(), QStringList({question, question}));

    // Choosing the stored file itself copies nothing and asks nothing.
    port.clear();
    EXPECT_EQ(StorePicture(store, data.path(), store + QStringLiteral("Sroub.JPG"), port),
              std::optional<QString>(QStringLiteral("Sroub.JPG")));
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(PictureStoreFixture, AStoreSpelledInAnotherCaseUsesTheFolderThere) {
    // The company's documents made the folder first, spelled otherwise.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Dokumenty/DEMO/7")));
    const QString source = write(data.path() + QStringLiteral("foto/lampa.png"), "L");
    ASSERT_EQ(StorePicture(store, data.path(), source, port), std::optional<QString>(QStringLiteral("lampa.png")));
    const QString there = data.path() + QStringLiteral("Dokumenty/DEMO/OBRAZKY/lampa.png");
    EXPECT_EQ(read(there), QByteArray("L"));
    EXPECT_EQ(PicturePath(store, QStringLiteral("LAMPA.png")), there);
    EXPECT_EQ(PictureStateOf(store, QStringLiteral("lampa.png")), PictureState::Present);
    EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("dokumenty")}, QDir::Dirs),
              QStringList{QStringLiteral("Dokumenty")});
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(PictureStoreFixture, FailuresChangeNothing) {
    // The store's place is taken by a file.
    write(data.path() + QStringLiteral("blocked"), "x");
    const QString blockedStore = data.path() + QStringLiteral("blocked/OBRAZKY/");
    const QString source = write(data.path() + QStringLiteral("a.jpg"), "A");
    EXPECT_FALSE(StorePicture(blockedStore, data.path(), source, port).has_value());
    // A source that cannot be read.
    const QString missing = data.path() + QStringLiteral("chybi.jpg");
    EXPECT_FALSE(StorePicture(store, data.path(), missing, port).has_value());
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("chybi.jpg")));
    EXPECT_EQ(
        port.shown(),
        QStringList({QStringLiteral("error: Nelze vytvořit adresář pro úložiště obrázků ") + blockedStore,
                     QStringLiteral("error: Při kopírování souboru ") + missing + QStringLiteral(" na ") +
                         store + QStringLiteral("chybi.jpg došlo k chybě.")}));
}

// Whoever can write into the share may plant links there: storing a picture never writes through one
// to a file of the workstation, and says which name it refused.
TEST_F(PictureStoreFixture, LinksPlantedInTheShareAreNotWrittenThrough) {
    test::TempData outside;
    const QString secret = write(outside.path() + QStringLiteral("ssh/authorized_keys"), "ssh-ed25519 AAAA");
    const QString source = write(data.path() + QStringLiteral("foto/sroub.jpg"), "JPEG");
    const auto checksum = [this](const QString& path) { return qHash(read(path)); };
    const size_t before = checksum(secret);
    struct Case {
        const char* what;
        std::function<void()> plant;
        QString storeFolder;
        QString refusal;
    };
    const QString target = store + QStringLiteral("sroub.jpg");
    const Case cases[] = {
        {"the file's name is a link",
         [&] {
             QDir().mkpath(store);
             ASSERT_TRUE(QFile::link(secret, target));
         },
         store, QStringLiteral("error: ") + NotPlainFileText(target)},
        {"the file's name is a second name of a file elsewhere",
         [&] {
             QDir().mkpath(store);
             ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(target).constData()), 0);
         },
         store, QStringLiteral("error: ") + NotPlainFileText(target)},
        {"the store folder is a link",
         [&] {
             QDir().mkpath(data.path() + QStringLiteral("DOKUMENTY/DEMO"));
             ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("ssh"), store.chopped(1)));
         },
         store, QStringLiteral("error: ") + NotPlainFolderText(store.chopped(1))},
        {"the store is chosen outside the data folder and its file's name is a link",
         [&] {
             QDir().mkpath(outside.path() + QStringLiteral("obrazky"));
             ASSERT_TRUE(QFile::link(secret, outside.path() + QStringLiteral("obrazky/sroub.jpg")));
         },
         outside.path() + QStringLiteral("obrazky/"),
         QStringLiteral("error: ") + NotPlainFileText(outside.path() + QStringLiteral("obrazky/sroub.jpg"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(data.path() + QStringLiteral("DOKUMENTY")).removeRecursively();
        c.plant();
        port.clear();
        port.answer(true); // should it be asked, the user would replace the file
        EXPECT_FALSE(StorePicture(c.storeFolder, data.path(), source, port).has_value());
        EXPECT_EQ(port.shown(), QStringList{c.refusal});
        EXPECT_EQ(checksum(secret), before);
        EXPECT_EQ(QDir(outside.path() + QStringLiteral("ssh")).entryList(QDir::Files),
                  QStringList{QStringLiteral("authorized_keys")});
    }
}

// The settings may put the store outside the data folder on purpose; pictures are stored there.
TEST_F(PictureStoreFixture, AStoreChosenOutsideTheDataFolderIsUsed) {
    test::TempData outside;
    const QString chosen = outside.path() + QStringLiteral("obrazky/");
    const QString source = write(data.path() + QStringLiteral("foto/sroub.jpg"), "JPEG");
    EXPECT_EQ(StorePicture(chosen, data.path(), source, port), std::optional<QString>(QStringLiteral("sroub.jpg")));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(u'\n').toStdString();
    EXPECT_EQ(read(chosen + QStringLiteral("sroub.jpg")), "JPEG");
}

TEST_F(PictureStoreFixture, StoredNamesNeverLeaveTheStore) {
    write(data.path() + QStringLiteral("DOKUMENTY/DEMO/tajne.txt"), "secret");
    for (const char* name : {"../tajne.txt", "..", ".", "a/b.jpg", "..\\tajne.txt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PicturePath(store, QString::fromUtf8(name)).isEmpty());
    }
    EXPECT_EQ(PictureStateOf(store, QStringLiteral("../tajne.txt")), PictureState::Missing);

    QString obrazek = QStringLiteral("a.jpg");
    port.answer(false);
    EXPECT_FALSE(ClearPicture(obrazek, port));
    EXPECT_EQ(obrazek, QStringLiteral("a.jpg"));
    port.answer(true);
    EXPECT_TRUE(ClearPicture(obrazek, port));
    EXPECT_TRUE(obrazek.isEmpty());
}

} // namespace

namespace {

// Another workstation changes the group a new item goes into while its card
// is open; both stations are real processes on the same folder.
TEST_F(ItemCardFixture, NewItemFollowsItsGroupAsAnotherWorkstationLeftIt) {
    const qint64 sheet2 =
        insert(QStringLiteral("Sklady"),
               {{QStringLiteral("Nazev"), QStringLiteral("List 2")}, {QStringLiteral("Poradi"), 2}});
    const QString file = session.companyDatabaseFile(session.companyName);
    struct Case {
        const char* what;
        QStringList otherStation; // what the other workstation does while the card is open
        bool saved;
    };
    for (const Case& k :
         {Case{"group moved to another sheet",
               {QStringLiteral("UPDATE Skupiny SET Sklad = %2 WHERE ID = %1"),
                QStringLiteral("UPDATE Zasoby SET Sklad = %2 WHERE Skupina = %1")},
               true},
          Case{"group deleted", {QStringLiteral("DELETE FROM Skupiny WHERE ID = %1")}, false}}) {
        const qint64 g =
            insert(QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), sheet},
                                               {QStringLiteral("Nazev"), QStringLiteral("Šrouby")},
                                               {QStringLiteral("Zakladni"), false}});
        port.clear();
        ScriptedCardView view;
        view.onShow = [&](ItemCardData& card, const ItemCardContext&) {
            QStringList statements;
            for (const QString& s : k.otherStation)
                statements << QString(s)
                                  .replace(QStringLiteral("%1"), QString::number(g))
                                  .replace(QStringLiteral("%2"), QString::number(sheet2));
            EXPECT_TRUE(test::WriteOnOtherStation(file, statements)) << k.what;
            card.popis = QStringLiteral("Matice M6");
            return true;
        };
        ItemCardCall call;
        call.isNew = true;
        call.sheet = sheet;
        call.group = g;
        const Outcome result = OpenItemCard(session, view, settings, itemsOn(0, g), call);
        const qint64 stored =
            scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Skupina = ") + QString::number(g));
        if (k.saved) {
            EXPECT_EQ(result, Outcome::Saved) << k.what;
            EXPECT_EQ(stored, 1) << k.what;
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT Sklad FROM Zasoby WHERE Skupina = ") + QString::number(g)),
                sheet2)
                << k.what << ": the item is where its group is";
            EXPECT_TRUE(port.shown().isEmpty()) << k.what;
        } else {
            EXPECT_EQ(result, Outcome::Refused) << k.what;
            EXPECT_EQ(stored, 0) << k.what << ": no item in a group that no view shows";
            EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: ") + itemSaveFailedText() +
                                                QLatin1Char('\n') + itemGroupVanishedText()})
                << k.what;
        }
    }
}

} // namespace

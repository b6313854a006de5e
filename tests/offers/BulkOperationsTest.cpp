#include "tests/offers/Fixture.h"

#include "offers/BulkOperations.h"

namespace orv::test {
namespace {

using Kind = ScriptedPort::Kind;

// The two worked-example items in an offer with rates 21/15 and document rounding.
OfferWorkingCopy TwoItemOffer() {
    OfferWorkingCopy c;
    c.rates = {.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 1};
    c.items = {PricedItem(QStringLiteral("Okno"), 80, 100, 3, 21),
               PricedItem(QStringLiteral("Parapet"), 33.3333, 49.99, 7, 15)};
    c.renumber();
    c.recalculateTotals();
    return c;
}

OfferItemRow Heading(const QString& text) {
    OfferItemRow r;
    r.Popis = text;
    r.price.Nadpisova = true;
    r.price.PocetMJ = 0;
    return r;
}

TEST(DiscountFromTotal, WorkedExampleReachesTheRequestedTotalApproximately) {
    OfferWorkingCopy c = TwoItemOffer();
    ASSERT_DOUBLE_EQ(c.totals.curZakladCelkem, 649.93);
    ScriptedPort port;
    ASSERT_TRUE(DiscountFromTotal(c, DiscountRequest{600, false}, port));
    EXPECT_DOUBLE_EQ(c.items[0].price.Sleva, 7.68); // 7.6824 computed
    EXPECT_DOUBLE_EQ(c.items[1].price.Sleva, 7.68);
    EXPECT_DOUBLE_EQ(c.totals.curZakladZaklSazba, 276.96);
    EXPECT_DOUBLE_EQ(c.totals.curZakladSnizSazba, 323.06);
    EXPECT_DOUBLE_EQ(c.totals.curZakladCelkem, 600.02);
    EXPECT_TRUE(port.shown().isEmpty());
    EXPECT_TRUE(c.modified);
}

TEST(DiscountFromTotal, RefusalsAndWhatTheyLeave) {
    struct Case {
        const char* what;
        std::function<void(OfferWorkingCopy&)> setup;
        double requested;
        QString warning;
        std::vector<double> slevaAfter;
    } cases[] = {
        {"everything locked",
         [](OfferWorkingCopy& c) {
             for (auto& i : c.items)
                 i.IgnorHr = true;
         },
         600,
         QStringLiteral(
             "Výpočet není možné provést: součet cen položek (které mají být slevou ovlivněny) je nulový."),
         {5, 5}},
        {"below the unmarked items",
         [](OfferWorkingCopy& c) { c.items[1].marked = true; },
         250,
         QStringLiteral(
             "Výpočet není možné provést: požadovaná cena je nižší, než součet cen z položek, které nemají "
             "být slevou ovlivněny (tzn. neoznačené nebo zamknuté položky).\n\nUpozornění: na všech "
             "položkách, které měly vstoupit do výpočtu byla předchozí sleva vynulována."),
         {5, 0}},
    };
    for (const Case& c : cases) {
        OfferWorkingCopy w = TwoItemOffer();
        BulkSetItemValue(w, BulkField::Sleva, BulkHow::Set, 5);
        c.setup(w);
        ScriptedPort port;
        EXPECT_FALSE(DiscountFromTotal(w, DiscountRequest{c.requested, false}, port)) << c.what;
        EXPECT_EQ(port.texts(Kind::Warning), QStringList{c.warning}) << c.what;
        EXPECT_EQ(w.items[0].price.Sleva, c.slevaAfter[0]) << c.what;
        EXPECT_EQ(w.items[1].price.Sleva, c.slevaAfter[1]) << c.what;
    }

    OfferWorkingCopy empty;
    ScriptedPort port;
    ScriptedDialogs dialogs;
    bool withVat = false;
    EXPECT_FALSE(DiscountFromTotal(empty, dialogs, port, &withVat));
    EXPECT_EQ(port.texts(Kind::Information),
              QStringList{QStringLiteral("Přidejte nejprve do nabídky alespoň jednu položku.")});
    EXPECT_TRUE(dialogs.discountStart.empty());
}

TEST(DiscountFromTotal, DialogStartsFromTheRememberedBasisAndStoresTheChosenOne) {
    OfferWorkingCopy c = TwoItemOffer();
    ScriptedPort port;
    ScriptedDialogs dialogs;
    dialogs.discount = {DiscountRequest{700, true}};
    bool withVat = true;
    ASSERT_TRUE(DiscountFromTotal(c, dialogs, port, &withVat));
    ASSERT_EQ(dialogs.discountStart.size(), 1u);
    EXPECT_DOUBLE_EQ(dialogs.discountStart[0].requested, 765.42);
    EXPECT_TRUE(dialogs.discountStart[0].withVat);
    EXPECT_TRUE(withVat);
    EXPECT_NEAR(c.totals.curCelkemSDPH, 700, 0.1);

    // Storno changes nothing, not even the remembered basis.
    const double before = c.totals.curCelkemSDPH;
    withVat = false;
    EXPECT_FALSE(DiscountFromTotal(c, dialogs, port, &withVat));
    EXPECT_DOUBLE_EQ(dialogs.discountStart[1].requested, c.totals.curZakladCelkem);
    EXPECT_FALSE(withVat);
    EXPECT_EQ(c.totals.curCelkemSDPH, before);
}

TEST(BulkSetItemValue, MarginSkipsAndListsItemsWithoutPurchasePrice) {
    OfferWorkingCopy c = TwoItemOffer();
    c.items.push_back(PricedItem(QStringLiteral("Montáž"), 0, 500, 1, 21));
    ScriptedPort port;
    ScriptedDialogs dialogs;
    dialogs.bulk = {BulkRequest{BulkHow::Set, 30}};
    ASSERT_TRUE(RunBulkSetItemValue(TUser{}, c, BulkField::Marze, dialogs, port));
    EXPECT_EQ(c.items[0].price.Marze, 30);
    EXPECT_DOUBLE_EQ(c.items[0].price.ProdCena, 104);
    EXPECT_EQ(c.items[1].price.Marze, 30);
    EXPECT_DOUBLE_EQ(c.items[1].price.ProdCena, 43.3333);
    EXPECT_EQ(c.items[2].price.ProdCena, 500) << "left as it was";
    EXPECT_EQ(port.texts(Kind::InformationWindow),
              QStringList{QStringLiteral(
                  "Upozornění: následující položky mají nulovou nákupní cenu - u těchto položek "
                  "nebyla marže (resp. rabat) nastavena, protože výsledkem by byla nulová "
                  "prodejní cena položky:\n\n• Montáž\n")});
    // The totals follow the new prices.
    EXPECT_DOUBLE_EQ(c.totals.curZakladZaklSazba, 3 * 104 + 500);
}

TEST(BulkSetItemValue, SetAddClearOnTheItemsItMayTouch) {
    struct Case {
        const char* what;
        BulkField field;
        BulkHow how;
        double value;
        bool markSecond;
        std::vector<double> expected; // the field on the four items
    } cases[] = {
        {"discount set on all", BulkField::Sleva, BulkHow::Set, 10, false, {10, 10, 0, 0}},
        {"discount added", BulkField::Sleva, BulkHow::Add, 2.5, false, {7.5, 7.5, 0, 0}},
        {"discount on the marked only", BulkField::Sleva, BulkHow::Set, 10, true, {5, 10, 0, 0}},
        {"discount cleared", BulkField::Sleva, BulkHow::Clear, 99, false, {0, 0, 0, 0}},
        {"rabat set", BulkField::Rabat, BulkHow::Set, 20, false, {20, 20, 50, 0}},
        {"rabat cleared", BulkField::Rabat, BulkHow::Clear, 0, false, {0, 0, 50, 0}},
        {"VAT rate", BulkField::SazbaDPH, BulkHow::Set, 15, false, {15, 15, 21, 0}},
    };
    for (const Case& c : cases) {
        OfferWorkingCopy w = TwoItemOffer();
        BulkSetItemValue(w, BulkField::Sleva, BulkHow::Set, 5);
        OfferItemRow locked = PricedItem(QStringLiteral("zamčená"), 10, 20, 1, 21);
        locked.IgnorHr = true;
        w.items.push_back(locked);
        w.items.push_back(Heading(QStringLiteral("Nadpis")));
        if (c.markSecond)
            w.items[1].marked = true;
        BulkSetItemValue(w, c.field, c.how, c.value);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const pricing::OfferItem& p = w.items[i].price;
            const double v = c.field == BulkField::Sleva   ? p.Sleva
                             : c.field == BulkField::Rabat ? p.Rabat
                                                           : p.SazbaDPH;
            EXPECT_DOUBLE_EQ(v, c.expected[i]) << c.what << " item " << i;
        }
        // Every touched item is fully recalculated.
        pricing::OfferItem again = w.items[1].price;
        pricing::RecalculateItem(again, pricing::ItemCalcMode::FromSalePrice);
        EXPECT_DOUBLE_EQ(again.PCSDPHPOL, w.items[1].price.PCSDPHPOL) << c.what;
        EXPECT_EQ(w.items[3].price.PCBDPHPOL, 0) << c.what;
    }
}

TEST(BulkSetItemValue, QuestionsAndTheVatRateCheck) {
    ScriptedPort port;
    ScriptedDialogs dialogs;
    OfferWorkingCopy c = TwoItemOffer();
    const double price = c.items[0].price.ProdCena;

    // Clearing a margin asks first; No leaves everything.
    dialogs.bulk = {BulkRequest{BulkHow::Clear, 0}};
    port.answer(false);
    EXPECT_FALSE(RunBulkSetItemValue(TUser{}, c, BulkField::Marze, dialogs, port));
    EXPECT_EQ(port.texts(Kind::Question),
              QStringList{QStringLiteral(
                  "Varování - vynulování marže způsobí nastavení prodejních cen na hodnoty cen "
                  "nákupních. Pokračovat ?")});
    EXPECT_EQ(c.items[0].price.ProdCena, price);

    // A rate the offer does not have is refused and the dialog comes again.
    port.clear();
    dialogs.bulk = {BulkRequest{BulkHow::Set, 10}, BulkRequest{BulkHow::Set, 15}};
    EXPECT_TRUE(RunBulkSetItemValue(TUser{}, c, BulkField::SazbaDPH, dialogs, port));
    EXPECT_EQ(port.texts(Kind::Warning),
              QStringList{QStringLiteral("Zadaná hodnota neodpovídá platným % DPH sazbám v nabídce.")});
    EXPECT_EQ(c.items[0].price.SazbaDPH, 15);

    EXPECT_EQ(BulkDialogTextsFor(BulkField::Rabat).choices,
              (QStringList{QStringLiteral("rabat nastavit na položky jednotně"),
                           QStringLiteral("rabat připočíst ke stávající rabatu na položkách"),
                           QStringLiteral("vynulovat rabat na položkách")}));
    EXPECT_EQ(BulkDialogTextsFor(BulkField::SazbaDPH).title,
              QStringLiteral("Hromadné nastavení % sazby DPH"));
    EXPECT_TRUE(BulkDialogTextsFor(BulkField::SazbaDPH).choices.isEmpty());
}

TEST(ApplyCurrentVatRates, MovesEachItemFromItsOldRate) {
    struct Case {
        const char* what;
        double newBasic, newReduced;
        std::vector<double> before, after;
    } cases[] = {
        {"both rates change", 23, 12, {21, 15, 0, 10}, {23, 12, 0, 10}},
        // A reduced-rate item stays reduced even when the new reduced rate is the old basic one.
        {"reduced rises to the old basic", 23, 21, {21, 15}, {23, 21}},
        {"basic falls to the old reduced", 15, 10, {21, 15}, {15, 10}},
    };
    for (const Case& c : cases) {
        OfferWorkingCopy w;
        w.rates = {.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 0};
        for (double rate : c.before)
            w.items.push_back(PricedItem(QStringLiteral("p"), 10, 100, 1, rate));
        w.items[0].IgnorHr = true; // locked items move too
        w.items.push_back(Heading(QStringLiteral("h")));
        const VatRatesComparison shown = CompareVatRates(w, c.newBasic, c.newReduced);
        EXPECT_TRUE(shown.differs()) << c.what;
        EXPECT_FALSE(shown.note().isEmpty()) << c.what;
        ApplyCurrentVatRates(w, c.newBasic, c.newReduced);
        EXPECT_EQ(w.rates.SazDPHZakl, c.newBasic);
        EXPECT_EQ(w.rates.SazDPHSniz, c.newReduced);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(w.items[i].price.SazbaDPH, c.after[i]) << c.what << " item " << i;
        EXPECT_DOUBLE_EQ(w.items[0].price.PCSDPHPOL, 100 + c.after[0]) << c.what;
        EXPECT_EQ(w.items.back().price.SazbaDPH, 0) << c.what;
        EXPECT_TRUE(w.modified);
    }
    OfferWorkingCopy same;
    same.rates = {.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 0};
    EXPECT_FALSE(CompareVatRates(same, 21.001, 15).differs()) << "compared as shown, to 2 decimals";
    EXPECT_TRUE(CompareVatRates(same, 21, 15).note().isEmpty());
}

class RepriceTest : public OfferFixture {
protected:
    qint64 priceListItem(const QString& popis, double nakCena, double net, double gross, bool sdph,
                         double rate, const QString& group = {}) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, "
                "SazbaDPH, Zaok, CenSkupina) VALUES (1, 1, :P, :N, :B, :S, :T, :R, 0, :G)"),
            {{QStringLiteral("P"), popis},
             {QStringLiteral("N"), nakCena},
             {QStringLiteral("B"), net},
             {QStringLiteral("S"), gross},
             {QStringLiteral("T"), sdph},
             {QStringLiteral("R"), rate},
             {QStringLiteral("G"), group}});
        return session.agenda.lastInsertId();
    }
    OfferItemRow fromPriceList(qint64 id, const QString& popis, const QString& level = {}) {
        OfferItemRow r = PricedItem(popis, 1, 1, 2, 21);
        r.CisloKarty = id;
        r.CenHladina = level;
        r.price.Sleva = 10;
        pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
        return r;
    }
};

TEST_F(RepriceTest, TakesLevelPricesAndListsWhatItCannot) {
    // Group "VO" with a 10 % discount level "A" on the basic price.
    session.agenda.execute(
        QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis) VALUES (\"VO\", \"Velkoobchod\")"));
    const qint64 group = session.agenda.lastInsertId();
    session.agenda.execute(
        QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, "
                       "Zaok, Prepocitat, SDPH) VALUES (:G, \"A\", 10, 0, 0, 0, 1, 0)"),
        {{QStringLiteral("G"), group}});
    const qint64 leveled =
        priceListItem(QStringLiteral("Kotel"), 800, 1000, 1210, false, 21, QStringLiteral("vo"));
    const qint64 plain = priceListItem(QStringLiteral("Trubka"), 50, 100, 115, false, 15);

    OfferWorkingCopy c = EmptyOffer(session);
    c.items = {fromPriceList(leveled, QStringLiteral("Kotel"), QStringLiteral("a")),
               fromPriceList(plain, QStringLiteral("Trubka")), fromPriceList(9999, QStringLiteral("Zmizelá")),
               fromPriceList(plain, QStringLiteral("Bez hladiny"), QStringLiteral("X")),
               fromPriceList(plain, QStringLiteral("Zamčená"))};
    c.items[4].IgnorHr = true;
    const double lockedPrice = c.items[4].price.ProdCena;

    RepriceItemsFromPriceList(c, session.agenda, true, true, port);

    const pricing::OfferItem& k = c.items[0].price;
    EXPECT_DOUBLE_EQ(k.ProdCena, 900);
    EXPECT_FALSE(k.SDPH);
    EXPECT_EQ(k.NakCena, 800) << "the item's own level takes the purchase price too";
    EXPECT_EQ(k.SazbaDPH, 21);
    EXPECT_EQ(k.Sleva, 10) << "the discount stays";
    EXPECT_DOUBLE_EQ(k.PCBDPHPOL, 2 * 810);
    EXPECT_EQ(c.items[0].CenHladina, QStringLiteral("a"));
    const pricing::OfferItem& t = c.items[1].price;
    EXPECT_DOUBLE_EQ(t.ProdCena, 100);
    EXPECT_EQ(t.SazbaDPH, 15);
    EXPECT_EQ(c.items[4].price.ProdCena, lockedPrice);
    EXPECT_EQ(
        port.texts(Kind::InformationWindow),
        QStringList{QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:\n\n"
                                   "• Zmizelá (ID 9999) - položka v ceníku již neexistuje\n"
                                   "• Bez hladiny (ID %1) - hladina \"X\" na položce v ceníku neexistuje\n"
                                   "• Zamčená (ID %1) - položka je uzamčena\n")
                        .arg(plain)});
    // The three items left alone keep their 1.80 each.
    EXPECT_DOUBLE_EQ(c.totals.curZakladCelkem, 2 * 810 + 2 * 90 + 3 * 1.8);
    EXPECT_FALSE(port.busyVisible());
}

TEST_F(RepriceTest, OfferLevelAndMarks) {
    const qint64 plain = priceListItem(QStringLiteral("Trubka"), 50, 100, 115, true, 15);
    OfferWorkingCopy c = EmptyOffer(session);
    c.header.CenHladAdr = false;
    c.header.CenHladina.clear(); // the basic sale price
    c.items = {fromPriceList(plain, QStringLiteral("a"), QStringLiteral("X")),
               fromPriceList(plain, QStringLiteral("b"))};
    c.items[1].marked = true;
    RepriceItemsFromPriceList(c, session.agenda, false, false, port);
    EXPECT_EQ(c.items[0].price.ProdCena, 1) << "not marked";
    EXPECT_DOUBLE_EQ(c.items[1].price.ProdCena, 115);
    EXPECT_TRUE(c.items[1].price.SDPH);
    EXPECT_EQ(c.items[1].price.NakCena, 1) << "the offer's level keeps the purchase price";
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(RepriceTest, DiscountBasisIsRememberedInTheUserSettings) {
    OfferWorkingCopy c = EmptyOffer(session);
    c.items = {PricedItem(QStringLiteral("a"), 80, 100, 3, 21)};
    c.recalculateTotals();
    dialogs.discount = {DiscountRequest{300, true}, std::nullopt};
    ASSERT_TRUE(DiscountFromTotal(session, c, dialogs));
    EXPECT_FALSE(dialogs.discountStart[0].withVat) << "without VAT unless the user chose otherwise";
    EXPECT_EQ(userSettings->settings.loadNow(UserKey::DiscountTargetWithoutVat), QStringLiteral("0"));
    EXPECT_FALSE(DiscountFromTotal(session, c, dialogs));
    EXPECT_TRUE(dialogs.discountStart[1].withVat);
    EXPECT_DOUBLE_EQ(dialogs.discountStart[1].requested, c.totals.curCelkemSDPH);
}

TEST(PercentCalculator, BothDirections) {
    ScriptedPort port;
    EXPECT_FALSE(PercentCalculator::Open(TUser{}, 0, true, port));
    EXPECT_EQ(
        port.texts(Kind::Information),
        QStringList{QStringLiteral("Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí být nulová.")});

    std::optional<PercentCalculator> calc = PercentCalculator::Open(TUser{}, 120, false, port);
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->caption(), QStringLiteral("Původní prodejní cena"));
    struct Step {
        std::optional<double> percent, price;
        double expectedPercent, expectedPrice;
        bool surcharge;
    } steps[] = {
        {10, {}, 10, 108, false}, {-12.5, {}, -12.5, 135, true}, {33.333, {}, 33.33, 80, false},
        {{}, 90, 25, 90, false},  {{}, 150, -25, 150, true},
    };
    for (const Step& s : steps) {
        if (s.percent)
            calc->setPercent(*s.percent);
        else
            calc->setNewPrice(*s.price);
        EXPECT_DOUBLE_EQ(calc->percent(), s.expectedPercent);
        EXPECT_DOUBLE_EQ(calc->newPrice(), s.expectedPrice);
        EXPECT_EQ(calc->isSurcharge(), s.surcharge);
    }
}

// Every command that shows a purchase price through the sale prices it
// makes: a margin or rabat of zero sets the sale price to the purchase
// price, 100 % doubles it; the calculator on the purchase price starts from
// it.  Refused without the right whatever the window shows.
TEST(PurchaseFigureRights, MarginRabatAndThePurchaseCalculatorNeedTheRight) {
    struct Case {
        const char* what;
        std::optional<BulkField> field; // else the percent calculator
        BulkRequest request;
        bool onPurchasePrice; // the calculator's price
        bool needsRight;
    };
    const Case cases[] = {
        {"margin 100 %", BulkField::Marze, {BulkHow::Set, 100}, false, true},
        {"margin added", BulkField::Marze, {BulkHow::Add, 10}, false, true},
        {"margin cleared", BulkField::Marze, {BulkHow::Clear, 0}, false, true},
        {"rabat set", BulkField::Rabat, {BulkHow::Set, 50}, false, true},
        {"rabat cleared", BulkField::Rabat, {BulkHow::Clear, 0}, false, true},
        {"discount", BulkField::Sleva, {BulkHow::Set, 10}, false, false},
        {"VAT rate", BulkField::SazbaDPH, {BulkHow::Set, 15}, false, false},
        {"calculator on the purchase price", std::nullopt, {}, true, true},
        {"calculator on the sale price", std::nullopt, {}, false, false},
    };
    for (const Case& c : cases) {
        for (const bool right : {true, false}) {
            TUser user;
            user.administrator = false;
            user.rights[static_cast<int>(Right::PurchasePrices)] = right;
            OfferWorkingCopy copy = TwoItemOffer();
            const double sale = copy.items[0].price.ProdCena;
            ScriptedPort port;
            port.answer(true); // the question before clearing
            ScriptedDialogs dialogs;
            dialogs.bulk = {c.request};
            bool done = false;
            if (c.field)
                done = RunBulkSetItemValue(user, copy, *c.field, dialogs, port);
            else
                done = PercentCalculator::Open(user, c.onPurchasePrice ? copy.items[0].price.NakCena : sale,
                                               c.onPurchasePrice, port)
                           .has_value();
            const std::string when = std::string(c.what) + (right ? " with the right" : " without the right");
            if (c.needsRight && !right) {
                EXPECT_FALSE(done) << when;
                EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()})
                    << when;
                EXPECT_TRUE(dialogs.bulkAsked.empty()) << when << ": refused before its dialog";
                EXPECT_EQ(copy.items[0].price.ProdCena, sale) << when;
                EXPECT_FALSE(copy.modified) << when;
            } else {
                EXPECT_TRUE(done) << when;
                EXPECT_TRUE(port.texts(Kind::Information).isEmpty()) << when;
                if (c.field) {
                    EXPECT_TRUE(copy.modified) << when;
                }
            }
        }
    }
    // What the refusal keeps from the user: with the right, a cleared margin
    // is the purchase price itself.
    OfferWorkingCopy copy = TwoItemOffer();
    ScriptedPort port;
    port.answer(true);
    ScriptedDialogs dialogs;
    dialogs.bulk = {BulkRequest{BulkHow::Clear, 0}};
    ASSERT_TRUE(RunBulkSetItemValue(TUser{}, copy, BulkField::Marze, dialogs, port));
    EXPECT_DOUBLE_EQ(copy.items[0].price.ProdCena, copy.items[0].price.NakCena);
}

} // namespace
} // namespace orv::test

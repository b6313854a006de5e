// The offer card's logic driven by a scripted user: the order of the items
// and their print numbers, marks and their sums, the customer pick, the
// template warning and the checks of OK.
#include "offers/OfferCard.h"
#include "tests/offers/Fixture.h"

#include <QLocale>

namespace orv::test {
namespace {

// The card's windows answering from a script.
struct ScriptedPanels : OfferCardPanels {
    // Edits the dialog's row; returns false for Storno.  Unset: OK as shown.
    std::function<bool(ItemDialogData&)> item;
    std::function<bool(OfferItemRow&, bool)> heading;
    std::deque<std::optional<CardAddress>> addresses;
    std::deque<std::optional<TemplateTexts>> templates;
    std::vector<ItemDialogData> itemShown;
    int repriced = 0;

    bool editItem(ItemDialogData& data) override {
        itemShown.push_back(data);
        return item ? item(data) : true;
    }
    bool editHeading(OfferItemRow& row, bool isHeading) override {
        return heading ? heading(row, isHeading) : true;
    }
    std::optional<CardAddress> pickAddress() override { return take(addresses); }
    std::optional<TemplateTexts> pickTemplate() override { return take(templates); }
    std::optional<QString> pickLevel(const QString&) override { return std::nullopt; }
    void reprice(OfferWorkingCopy&, bool, bool) override { ++repriced; }

    template <class T> static std::optional<T> take(std::deque<std::optional<T>>& q) {
        if (q.empty())
            return std::nullopt;
        auto r = q.front();
        q.pop_front();
        return r;
    }
};

// Rows named A, B, C... numbered 1, 2, 3...
OfferWorkingCopy Lettered(int n) {
    OfferWorkingCopy copy;
    copy.rates.SazDPHZakl = 21;
    for (int i = 0; i < n; ++i) {
        OfferItemRow r = PricedItem(QString(QChar(u'A' + i)), 0, 10 * (i + 1), 1, 21);
        r.Poradi = i + 1;
        copy.items.push_back(r);
    }
    copy.recalculateTotals();
    return copy;
}

QString Order(const OfferWorkingCopy& copy) {
    QStringList out;
    for (const OfferItemRow& r : copy.items)
        out << r.Popis + QString::number(r.Poradi);
    return out.join(QLatin1Char(' '));
}

struct CardHarness {
    explicit CardHarness(OfferWorkingCopy c) : copy(std::move(c)), card(copy, panels, port, 0) {}
    OfferWorkingCopy copy;
    ScriptedPanels panels;
    ScriptedPort port;
    OfferCard card;
};

TEST(OfferCardOrder, FreeItemLandsAfterTheCurrentRow) {
    CardHarness h(Lettered(5));
    h.card.setCurrent(2);
    h.panels.item = [](ItemDialogData& d) {
        d.row.Popis = QStringLiteral("N");
        return true;
    };
    ASSERT_TRUE(h.card.addFreeItem());
    ASSERT_EQ(h.panels.itemShown.size(), 1u);
    const ItemDialogData& shown = h.panels.itemShown[0];
    EXPECT_EQ(shown.row.Poradi, 4);
    EXPECT_DOUBLE_EQ(shown.row.price.PocetMJ, 1);
    EXPECT_DOUBLE_EQ(shown.row.price.SazbaDPH, 21);
    EXPECT_EQ(Order(h.copy), QStringLiteral("A1 B2 C3 N4 D5 E6"));
    EXPECT_EQ(h.card.current(), 3);
    EXPECT_TRUE(h.copy.modified);
}

TEST(OfferCardOrder, EmptyListStartsAtOneAndStornoAddsNothing) {
    CardHarness h(Lettered(0));
    h.panels.item = [](ItemDialogData&) { return false; };
    EXPECT_FALSE(h.card.addFreeItem());
    EXPECT_TRUE(h.copy.items.empty());
    EXPECT_FALSE(h.copy.modified);
    ASSERT_EQ(h.panels.itemShown.size(), 1u);
    EXPECT_EQ(h.panels.itemShown[0].row.Poradi, 1);
}

TEST(OfferCardOrder, GivenPrintNumberLandsBeforeTheRowThatHadIt) {
    struct Case {
        int row;
        int poradi;
        const char* order;
    } cases[] = {
        {4, 2, "A1 E2 B3 C4 D5"}, // the fifth given 2
        {1, 4, "A1 C2 B3 D4 E5"}, // the second given 4
        {0, 9, "B1 C2 D3 E4 A5"}, // past the end
        {2, 3, "A1 B2 C3 D4 E5"}, // unchanged: keeps its place
    };
    for (const Case& c : cases) {
        CardHarness h(Lettered(5));
        h.card.setCurrent(c.row);
        h.panels.item = [&](ItemDialogData& d) {
            d.row.Poradi = c.poradi;
            return true;
        };
        ASSERT_TRUE(h.card.editCurrent());
        EXPECT_EQ(Order(h.copy), QString::fromUtf8(c.order)) << c.row << " -> " << c.poradi;
    }
}

TEST(OfferCardOrder, SortByDescriptionThenEditNumbersAlphabetically) {
    OfferWorkingCopy copy = Lettered(0);
    int n = 1;
    for (const char* name : {"Čep", "bedna", "Akát", "Cihla"}) {
        OfferItemRow r = PricedItem(QString::fromUtf8(name), 0, 5, 1, 21);
        r.Poradi = n++;
        copy.items.push_back(r);
    }
    CardHarness h(copy);
    ASSERT_TRUE(h.card.sortBy(ItemSortColumn::Popis));
    // Czech order: C before Č; case does not matter.
    EXPECT_EQ(Order(h.copy), QStringLiteral("Akát1 bedna2 Cihla3 Čep4"));
    h.card.setCurrent(0);
    h.panels.item = [](ItemDialogData& d) {
        d.row.Popis = QStringLiteral("Dub");
        return true;
    };
    ASSERT_TRUE(h.card.editCurrent());
    EXPECT_EQ(Order(h.copy), QStringLiteral("bedna1 Cihla2 Čep3 Dub4"));
    EXPECT_EQ(h.copy.items[h.card.current()].Popis, QStringLiteral("Dub"));
}

TEST(OfferCardOrder, SortWithHeadingsAsksFirst) {
    for (const bool yes : {false, true}) {
        CardHarness h(Lettered(0));
        h.panels.heading = [](OfferItemRow& r, bool) {
            r.Popis = QStringLiteral("Z nadpis");
            return true;
        };
        h.panels.item = [](ItemDialogData& d) {
            d.row.Popis = QStringLiteral("A");
            return true;
        };
        ASSERT_TRUE(h.card.addHeading(true));
        ASSERT_TRUE(h.card.addFreeItem());
        EXPECT_EQ(h.copy.headingCount, 1);
        h.port.answer(yes);
        EXPECT_EQ(h.card.sortBy(ItemSortColumn::Popis), yes);
        ASSERT_EQ(h.port.texts(ScriptedPort::Kind::Question).size(), 1);
        EXPECT_TRUE(h.port.texts(ScriptedPort::Kind::Question)[0].startsWith(
            QStringLiteral("Doklad obsahuje tzv. nadpisové položky")));
        EXPECT_EQ(Order(h.copy), yes ? QStringLiteral("A1 Z nadpis2") : QStringLiteral("Z nadpis1 A2"));
    }
}

TEST(OfferCardOrder, RemovingLeavesTheGapUntilTheNextRenumbering) {
    CardHarness h(Lettered(3));
    h.card.setCurrent(1);
    h.card.removeCurrent();
    EXPECT_EQ(Order(h.copy), QStringLiteral("A1 C3"));
    EXPECT_TRUE(h.port.log().empty());
    EXPECT_TRUE(h.copy.modified);
    EXPECT_DOUBLE_EQ(h.copy.totals.curCelkemZaDokladBDPH, 40);
    h.panels.item = [](ItemDialogData& d) {
        d.row.Popis = QStringLiteral("N");
        return true;
    };
    h.card.setCurrent(1);
    ASSERT_TRUE(h.card.addFreeItem());
    EXPECT_EQ(Order(h.copy), QStringLiteral("A1 C2 N3"));
}

TEST(OfferCardOrder, MovesSwapWithTheNeighbourInsideTheList) {
    struct Case {
        int row;
        int delta;
        bool moved;
        const char* order;
        int current;
    } cases[] = {
        {0, -1, false, "A1 B2 C3", 0},
        {2, +1, false, "A1 B2 C3", 2},
        {0, +1, true, "B1 A2 C3", 1},
        {2, -1, true, "A1 C2 B3", 1},
    };
    for (const Case& c : cases) {
        CardHarness h(Lettered(3));
        h.card.setCurrent(c.row);
        EXPECT_EQ(h.card.moveCurrent(c.delta), c.moved);
        EXPECT_EQ(Order(h.copy), QString::fromUtf8(c.order));
        EXPECT_EQ(h.card.current(), c.current);
        EXPECT_EQ(h.copy.modified, c.moved);
    }
}

TEST(OfferCardOrder, MoveInAnotherSortReturnsToPrintOrder) {
    CardHarness h(Lettered(3));
    h.copy.items[0].Popis = QStringLiteral("Z");
    ASSERT_TRUE(h.card.sortBy(ItemSortColumn::Popis)); // B C Z
    h.card.setCurrent(2);
    ASSERT_TRUE(h.card.moveCurrent(-1));
    EXPECT_EQ(h.card.sortColumn(), ItemSortColumn::Poradi);
    EXPECT_EQ(Order(h.copy), QStringLiteral("B1 Z2 C3"));
}

TEST(OfferCardMarks, SumOfMarkedRowsAndCountText) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    OfferWorkingCopy copy = Lettered(0);
    copy.items.push_back(PricedItem(QStringLiteral("a"), 40, 100, 1, 21));
    copy.items.push_back(PricedItem(QStringLiteral("b"), 0, 200.5, 1, 21));
    copy.items.push_back(PricedItem(QStringLiteral("c"), 0, 999, 1, 21));
    CardHarness h(copy);
    EXPECT_EQ(h.card.markedText(), QString());
    h.card.toggleMark(0);
    h.card.toggleMark(1);
    EXPECT_EQ(h.card.markedSum(QStringLiteral("PCBDPHPOL")), QString()); // switch off
    h.card.setSumMarked(true);
    EXPECT_EQ(h.card.markedSum(QStringLiteral("PCBDPHPOL")), QStringLiteral("300,50 "));
    EXPECT_EQ(h.card.markedSum(QStringLiteral("NakCenaPol")), QStringLiteral("40,00 "));
    EXPECT_EQ(h.card.markedText(), QStringLiteral(" Označeno 2 z 3 "));
    h.card.markAll(false);
    EXPECT_EQ(h.card.markedSum(QStringLiteral("PCBDPHPOL")), QStringLiteral("0,00 "));
    QLocale::setDefault(before);
}

TEST(OfferCardMarks, ItemLocksActOnMarkedCurrentOrAll) {
    struct Case {
        bool markSecond;
        bool allWhenNone;
        const char* locked; // per row
    } cases[] = {
        {true, false, "010"},
        {true, true, "010"},
        {false, false, "001"},
        {false, true, "111"},
    };
    for (const Case& c : cases) {
        CardHarness h(Lettered(3));
        h.card.setCurrent(2);
        if (c.markSecond)
            h.card.toggleMark(1);
        h.card.setItemLocks(true, c.allWhenNone);
        QString locked;
        for (const OfferItemRow& r : h.copy.items)
            locked += r.IgnorHr ? u'1' : u'0';
        EXPECT_EQ(locked, QString::fromUtf8(c.locked));
        EXPECT_TRUE(h.copy.modified);
    }
}

CardAddress Firm(qint64 id, const QString& zprava = {}) {
    CardAddress a;
    a.id = id;
    a.Nazev = QStringLiteral("Stavby Brno s.r.o.");
    a.Ulice = QStringLiteral("Křenová 5");
    a.Psc = QStringLiteral("602 00");
    a.Misto = QStringLiteral("Brno");
    a.ICO = QStringLiteral("12345678");
    a.CenHladina = QStringLiteral("VO");
    a.Kontakt = QStringLiteral("Ing. Jan Dvořák");
    a.Zprava = zprava;
    return a;
}

TEST(OfferCardAddress, NoteShownOnceAndASecondPickAsksToReplace) {
    CardHarness h(Lettered(0));
    h.panels.addresses.push_back(Firm(4, QStringLiteral("  Platí předem!  ")));
    h.card.chooseAddress();
    EXPECT_EQ(h.port.shown(),
              QStringList{QStringLiteral("information: Stavby Brno s.r.o.\r\rPlatí předem!")});
    EXPECT_EQ(h.copy.header.AdrCislo, 4);
    EXPECT_EQ(h.copy.header.AdrKontakt, QStringLiteral("Ing. Jan Dvořák"));
    EXPECT_EQ(h.copy.currentLevel(), QStringLiteral("VO"));

    // No keeps the linked address and opens no list.
    h.port.clear();
    h.port.answer(false);
    h.panels.addresses.push_back(Firm(9));
    h.card.chooseAddress();
    EXPECT_EQ(h.port.shown(),
              QStringList{QStringLiteral(
                  "question: Opravdu chcete zrušit stávající adresu na dokladu a vybrat jinou ?")});
    EXPECT_EQ(h.copy.header.AdrCislo, 4);
    EXPECT_EQ(h.panels.addresses.size(), 1u);

    // Yes clears it; a cancelled pick leaves the fields empty and editable.
    h.port.clear();
    h.panels.addresses.clear();
    h.panels.addresses.push_back(std::nullopt);
    h.port.answer(true);
    h.card.chooseAddress();
    EXPECT_EQ(h.copy.header.AdrCislo, 0);
    EXPECT_EQ(h.copy.header.AdrNazev, QString());
    EXPECT_EQ(h.copy.currentLevel(), QString());
}

TEST(OfferCardAddress, NewLevelOfferedToItemsOnlyWithAddressLevelAndItems) {
    struct Case {
        int items;
        bool fromAddress;
        bool answer;
        int questions;
        int repriced;
    } cases[] = {
        {0, true, true, 0, 0}, {2, false, true, 0, 0}, {2, true, false, 1, 0}, {2, true, true, 1, 1}};
    for (const Case& c : cases) {
        CardHarness h(Lettered(c.items));
        h.copy.header.CenHladAdr = c.fromAddress;
        h.panels.addresses.push_back(Firm(4));
        h.port.answer(c.answer);
        h.card.chooseAddress();
        const QStringList q = h.port.texts(ScriptedPort::Kind::Question);
        EXPECT_EQ(q.size(), c.questions);
        if (!q.isEmpty()) {
            EXPECT_TRUE(
                q[0].contains(QStringLiteral("• na všechny ceníkové položky bude hromadně dosazena hladina "
                                             "\"VO\"\r\r• změna se dotkne VŠECH")));
        }
        EXPECT_EQ(h.panels.repriced, c.repriced);
    }
}

TEST(OfferCardLevel, RepricingQuestionsNameTheLevelAndTheMarks) {
    CardHarness h(Lettered(3));
    h.copy.header.CenHladAdr = false;
    h.copy.header.CenHladina = QStringLiteral("VO");
    h.card.toggleMark(1);
    h.port.answer(true);
    h.card.repriceAtOfferLevel();
    h.port.answer(false);
    h.card.markAll(false);
    h.card.repriceAtItemLevels();
    const QStringList q = h.port.texts(ScriptedPort::Kind::Question);
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0], QStringLiteral(
                        "• tato funkce zaktualizuje prodejní cenu na ceníkových položkách podle zadané "
                        "cenové hladiny (vychází se ze současných cen v ceníku)\r\r• na všechny ceníkové "
                        "položky bude hromadně dosazena hladina \"VO\"\r\r• funkce ovlivní pouze označené "
                        "ceníkové položky v nabídce (aktuální počet označených položek: 1), mimo "
                        "uzamčených\r\r\rPokračovat ?"));
    EXPECT_TRUE(
        q[1].endsWith(QStringLiteral("• není označena žádná položka (označení je viditelné na levé straně "
                                     "seznamu), funkce tedy ovlivní všechny ceníkové položky v nabídce, "
                                     "mimo uzamčených\r\r\rPokračovat ?")));
    EXPECT_EQ(h.panels.repriced, 1);
}

TEST(OfferCardLevel, OwnLevelOnlyWithoutAddressLevel) {
    CardHarness h(Lettered(2));
    h.copy.addressLevel = QStringLiteral("VO");
    ASSERT_TRUE(h.copy.header.CenHladAdr);
    // "x" does nothing while the address's level is used.
    h.card.clearLevel();
    EXPECT_TRUE(h.port.log().empty());
    // Unticking changes the effective level from VO to none: asked, Yes reprices.
    h.port.answer(true);
    h.card.setLevelFromAddress(false);
    EXPECT_EQ(h.copy.currentLevel(), QString());
    ASSERT_EQ(h.port.texts(ScriptedPort::Kind::Question).size(), 1);
    EXPECT_TRUE(h.port.texts(ScriptedPort::Kind::Question)[0].contains(QStringLiteral(
        "• protože není zadána cenová hladina, bude na všechny ceníkové položky dosazena zákl. prod. "
        "cena")));
    EXPECT_EQ(h.panels.repriced, 1);
    EXPECT_TRUE(h.copy.modified);
    // Now "x" asks its own question; No changes no prices.
    h.port.clear();
    h.port.answer(false);
    h.card.clearLevel();
    EXPECT_EQ(h.port.texts(ScriptedPort::Kind::Question).size(), 1);
    EXPECT_EQ(h.panels.repriced, 1);
}

TEST(OfferCardTemplate, WarningAskedOnceAndOnlyOverTexts) {
    const TemplateTexts std{QStringLiteral("Cenová nabídka"), QStringLiteral("{\\rtf1 před}"),
                            QStringLiteral("{\\rtf1 za}")};
    const TemplateTexts other{QStringLiteral("Nabídka servisu"), QStringLiteral("{\\rtf1 S}"), QString()};
    CardHarness h(Lettered(0));
    // Empty texts: applied without a question.
    h.panels.templates.push_back(std);
    h.card.chooseTemplate();
    EXPECT_TRUE(h.port.log().empty());
    EXPECT_EQ(h.copy.header.Nadpis, std.Nadpis);
    EXPECT_EQ(h.copy.header.TextPred, std.TextPred);
    // Texts present: asked; No keeps them, and the warning counts as shown.
    h.panels.templates.push_back(other);
    h.port.answer(false);
    h.card.chooseTemplate();
    EXPECT_EQ(h.port.texts(ScriptedPort::Kind::Question).size(), 1);
    EXPECT_EQ(h.copy.header.Nadpis, std.Nadpis);
    h.panels.templates.push_back(other);
    h.card.chooseTemplate();
    EXPECT_EQ(h.port.texts(ScriptedPort::Kind::Question).size(), 1);
    EXPECT_EQ(h.copy.header.Nadpis, other.Nadpis);
    EXPECT_EQ(h.copy.header.TextZa, QString());
}

TEST(OfferCardNumber, ReleasingTheAutomaticNumber) {
    struct Case {
        bool automatic;
        bool answer;
        bool released;
        const char* question;
    } cases[] = {
        {true, false, false, "Opravdu chcete zrušit automatické číslo dokladu ?"},
        {true, true, true, "Opravdu chcete zrušit automatické číslo dokladu ?"},
        {false, true, true, "Opravdu chcete přepsat číslo dokladu ?"},
    };
    for (const Case& c : cases) {
        OfferWorkingCopy copy = Lettered(0);
        copy.automaticNumber = c.automatic;
        copy.header.Doklad = c.automatic ? QString() : QStringLiteral("NB00012");
        CardHarness h(copy);
        h.port.answer(c.answer);
        EXPECT_EQ(h.card.releaseNumber(), c.released);
        EXPECT_EQ(h.port.shown(), QStringList{QStringLiteral("question: ") + QString::fromUtf8(c.question)});
        EXPECT_EQ(h.copy.automaticNumber, c.automatic && !c.answer);
        EXPECT_EQ(h.copy.header.Doklad, c.automatic ? QString() : QStringLiteral("NB00012"));
    }
}

TEST(OfferCardConfirm, UnlinkedAddressAskedForNewOffersOnly) {
    const QString unlinked = QStringLiteral("Zadaná adresa nemá vazbu na adresář firem (doporučení: pokud je "
                                            "to možné, vybírejte adresu z adresáře). "
                                            "Opravdu chcete pokračovat ?");
    struct Case {
        bool isNew;
        qint64 link;
        bool answer;
        bool ok;
        int asked;
    } cases[] = {{true, 0, false, false, 1},
                 {true, 0, true, true, 1},
                 {false, 0, false, true, 0},
                 {true, 3, false, true, 0}};
    for (const Case& c : cases) {
        OfferWorkingCopy copy = Lettered(0);
        copy.automaticNumber = true;
        copy.header.AdrNazev = QStringLiteral("Ručně psaná firma");
        copy.header.AdrCislo = c.link;
        ScriptedPort port;
        port.answer(c.answer);
        EXPECT_EQ(ConfirmOfferCard(copy, c.isNew, port), c.ok);
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).count(unlinked), c.asked);
    }
}

TEST(OfferCardConfirm, NoToTheSettlementDateLeavesTheCardUnchanged) {
    OfferWorkingCopy copy = Lettered(2);
    copy.header.Doklad = QStringLiteral("NB00001");
    copy.header.IDStav = static_cast<int>(OfferState::Rejected);
    ScriptedPort port;
    port.answer(false);
    const QDate before = copy.header.DatVyrizeni;
    EXPECT_FALSE(ConfirmOfferCard(copy, false, port));
    EXPECT_EQ(copy.header.DatVyrizeni, before);
    EXPECT_EQ(copy.header.IDStav, static_cast<int>(OfferState::Rejected));
    EXPECT_EQ(Order(copy), QStringLiteral("A1 B2"));
    port.answer(true);
    EXPECT_TRUE(ConfirmOfferCard(copy, false, port));
    EXPECT_EQ(copy.header.DatVyrizeni, QDate::currentDate());
}

// A card whose user presses OK, and after a refusal presses it again.
struct PersistentCard : OfferCardView {
    std::function<void(OfferWorkingCopy&)> edit;
    std::function<void()> beforeRetry;
    std::vector<bool> okResults;
    bool exec(OfferWorkingCopy& copy) override {
        edit(copy);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool ok = copy.check(copy);
            okResults.push_back(ok);
            if (ok)
                return true;
            beforeRetry();
        }
        return false;
    }
};

using OfferCardSaveTest = OfferFixture;

TEST_F(OfferCardSaveTest, AFailedSaveKeepsTheCardOpenWithTheTypedWork) {
    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON NabPolozky BEGIN SELECT RAISE(ABORT, 'refused'); END");
    PersistentCard persistent;
    persistent.edit = [](OfferWorkingCopy& c) {
        c.header.Popis = QStringLiteral("Rekonstrukce kuchyně");
        c.items = {PricedItem(QStringLiteral("Dlažba"), 300, 450, 12.5, 21)};
        c.renumber();
    };
    persistent.beforeRetry = [&] {
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 1);
        rawSql("DROP TRIGGER refuse");
    };
    views.card = &persistent;
    EXPECT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(persistent.okResults, (std::vector<bool>{false, true}));
    EXPECT_EQ(count(QStringLiteral("Nabidky")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT Popis FROM Nabidky")), QStringLiteral("Rekonstrukce kuchyně"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PocetMJ FROM NabPolozky")), 12.5);
}

using OfferCardBreakdownTest = OfferFixture;

// "Rozpis identifikátorů" over the card's rows and "Označit v nabídce" back
// on the card: the rows carrying a marked code, and no others, end up marked.
TEST_F(OfferCardBreakdownTest, MarkingInTheOfferMarksTheRowsCarryingTheCode) {
    rawSql("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES ('EL', 'Elektro', 0), "
           "('MAT', 'Materiál', 0), ('SKRYT', 'Skrytý', 1)");
    OfferWorkingCopy copy = Lettered(4);
    copy.items[0].Identif = QStringLiteral("_EL_");
    copy.items[1].Identif = QStringLiteral("_el_MAT_");
    copy.items[2].Identif = QStringLiteral("_SKRYT_");
    copy.items[3].marked = true; // a mark from before is replaced
    CardHarness h(std::move(copy));
    h.card.setCurrent(2);

    pricelist::IdentifierBreakdownDialog dialog(session.agenda, h.card.breakdownItems(), true);
    ASSERT_EQ(dialog.rows().size(), 2u);
    EXPECT_EQ(dialog.rows()[0].zkrIdent, QStringLiteral("EL"));
    EXPECT_DOUBLE_EQ(dialog.rows()[0].prodBDPH,
                     h.copy.items[0].price.PCBDPHPOL + h.copy.items[1].price.PCBDPHPOL);
    EXPECT_EQ(dialog.rows()[1].popisIdent, QStringLiteral("Materiál"));

    dialog.current = 1; // nothing marked: the current row counts
    h.card.setMarks(dialog.markInOffer());
    std::vector<bool> marks;
    for (const OfferItemRow& r : h.copy.items)
        marks.push_back(r.marked);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(h.card.current(), 2);
}

// Items by the keys of a file: a small price list and the records a user's
// file may hold.
class OfferCardKeysTest : public OfferFixture {
protected:
    void item(const QString& popis, const QString& katalog, const QString& barCode, double net) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, NakCena, PrCenaBDPH, "
                "PrCenaSDPH, SDPH, SazbaDPH, Zaok) VALUES (1, 1, :P, :K, :B, 0, :N, :G, 0, 21, 0)"),
            {{QStringLiteral("P"), popis},
             {QStringLiteral("K"), katalog},
             {QStringLiteral("B"), barCode},
             {QStringLiteral("N"), net},
             {QStringLiteral("G"), net * 1.21}});
    }
    void SetUp() override {
        item(QStringLiteral("Kotel"), QStringLiteral("K-1"), QStringLiteral("8590000000012"), 1000);
        item(QStringLiteral("Trubka"), QStringLiteral("DUP"), QString(), 10);
        item(QStringLiteral("Trubka 2"), QStringLiteral("dup"), QString(), 12);
        item(QStringLiteral("Čep"), QStringLiteral("čep-2"), QString(), 4);
    }
    static QString Items(const OfferWorkingCopy& copy) {
        QStringList out;
        for (const OfferItemRow& r : copy.items)
            out << r.Popis + QLatin1Char('x') + QString::number(r.price.PocetMJ) + QLatin1Char('=') +
                       QString::number(r.price.PCBDPHPOL);
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(OfferCardKeysTest, AddsTheItemsFoundOnceAndListsTheOthersInRecordOrder) {
    struct Case {
        const char* what;
        ItemKeyField field;
        std::vector<KeyedQuantity> rows;
        const char* items;
        QStringList lines;
    } cases[] = {
        {"one of each",
         ItemKeyField::Katalog,
         {{1, QStringLiteral("NIC"), 1},
          {2, QStringLiteral(" k-1 "), 2},
          {3, QStringLiteral("dUp"), 1},
          {4, QStringLiteral("   "), 1},
          {5, QStringLiteral("K-1"), 0}},
         "Kotelx2=2000",
         {QStringLiteral(
              "záznam č. 1 - podle spojovacího klíče \"NIC\" nebyla nalezena žádná položka v ceníku"),
          QStringLiteral("záznam č. 3 - podle spojovacího klíče \"dUp\" bylo v ceníku nalezeno více položek"),
          QStringLiteral("záznam č. 4 - spojovací klíč je prázdný"),
          QStringLiteral("záznam č. 5 - počet m.j. je nulový nebo záporný")}},
        {"quotes and SQL in a key are only text",
         ItemKeyField::Katalog,
         {{1, QStringLiteral("\""), 1},
          {2, QStringLiteral("' OR 1=1 --"), 1},
          {3, QStringLiteral("\" OR \"\"=\""), 1}},
         "",
         {QStringLiteral(
              "záznam č. 1 - podle spojovacího klíče \"\"\" nebyla nalezena žádná položka v ceníku"),
          QStringLiteral(
              "záznam č. 2 - podle spojovacího klíče \"' OR 1=1 --\" nebyla nalezena žádná položka "
              "v ceníku"),
          QStringLiteral("záznam č. 3 - podle spojovacího klíče \"\" OR \"\"=\"\" nebyla nalezena žádná "
                         "položka v ceníku")}},
        {"Czech letters in either case, negative quantity",
         ItemKeyField::Katalog,
         {{7, QStringLiteral("ČEP-2"), 1.5}, {8, QStringLiteral("Čep-2"), -1}},
         "Čepx1.5=6",
         {QStringLiteral("záznam č. 8 - počet m.j. je nulový nebo záporný")}},
        {"bar code given as digits; the catalogue key is not searched",
         ItemKeyField::BarCode,
         {{1, QStringLiteral("8590000000012"), 3}, {2, QStringLiteral("K-1"), 1}},
         "Kotelx3=3000",
         {QStringLiteral(
             "záznam č. 2 - podle spojovacího klíče \"K-1\" nebyla nalezena žádná položka v ceníku")}},
        {"description as the key",
         ItemKeyField::Popis,
         {{1, QStringLiteral("čEP"), 1}, {2, QStringLiteral("Trubka 3"), 1}},
         "Čepx1=4",
         {QStringLiteral(
             "záznam č. 2 - podle spojovacího klíče \"Trubka 3\" nebyla nalezena žádná položka v ceníku")}},
        {"PLU",
         ItemKeyField::PLU,
         {{1, QStringLiteral("K-1"), 1}},
         "",
         {QStringLiteral(
             "záznam č. 1 - podle spojovacího klíče \"K-1\" nebyla nalezena žádná položka v ceníku")}},
        {"short code",
         ItemKeyField::Zkratka,
         {{1, QStringLiteral("K-1"), 1}},
         "",
         {QStringLiteral(
             "záznam č. 1 - podle spojovacího klíče \"K-1\" nebyla nalezena žádná položka v ceníku")}},
    };
    for (const Case& c : cases) {
        CardHarness h(EmptyOffer(session));
        ASSERT_TRUE(h.card.addItemsByKeys(session.agenda, session.currentUser, c.rows, c.field)) << c.what;
        EXPECT_EQ(Items(h.copy), QString::fromUtf8(c.items)) << c.what;
        EXPECT_TRUE(h.panels.itemShown.empty()) << c.what << ": no item dialog";
        const QStringList windows = h.port.texts(ScriptedPort::Kind::InformationWindow);
        ASSERT_EQ(windows.size(), 1) << c.what;
        QString expected = QStringLiteral("Upozornění - nebylo možné přidat tyto položky:\n\n");
        for (const QString& line : c.lines)
            expected += QStringLiteral("• ") + line + QLatin1Char('\n');
        EXPECT_EQ(windows[0], expected) << c.what;
        EXPECT_EQ(h.copy.modified, !h.copy.items.empty()) << c.what;
    }
}

TEST_F(OfferCardKeysTest, FoundItemsFollowTheCurrentRowAndCountInTheTotals) {
    CardHarness h(Lettered(2));
    h.card.setCurrent(0);
    ASSERT_TRUE(h.card.addItemsByKeys(session.agenda, session.currentUser,
                                      {{1, QStringLiteral("k-1"), 1}, {2, QStringLiteral("čep-2"), 2}},
                                      ItemKeyField::Katalog));
    EXPECT_EQ(Order(h.copy), QStringLiteral("A1 Kotel2 Čep3 B4"));
    EXPECT_EQ(h.copy.items[1].Katalog, QStringLiteral("K-1"));
    EXPECT_GT(h.copy.items[1].CisloKarty, 0);
    EXPECT_DOUBLE_EQ(h.copy.totals.curCelkemZaDokladBDPH, 10 + 20 + 1000 + 8);
    EXPECT_TRUE(h.port.log().empty()) << "nothing refused, no window";
}

TEST_F(OfferCardKeysTest, WithoutPriceListAccessNothingChanges) {
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::NoAccess;
    CardHarness h(Lettered(1));
    EXPECT_FALSE(h.card.addItemsByKeys(session.agenda, session.currentUser, {{1, QStringLiteral("K-1"), 1}},
                                       ItemKeyField::Katalog));
    EXPECT_EQ(Order(h.copy), QStringLiteral("A1"));
    EXPECT_FALSE(h.copy.modified);
    EXPECT_EQ(h.port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()});
}

} // namespace
} // namespace orv::test

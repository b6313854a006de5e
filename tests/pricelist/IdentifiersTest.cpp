#include "pricelist/Identifiers.h"

#include "core/db/Statements.h"

#include "tests/pricelist/Fixture.h"

#include <deque>
#include <functional>

namespace orv::test {
namespace {

TEST(IdentifierStrings, ParseTakesTheCodesBetweenSeparators) {
    struct Case {
        const char* identif;
        QStringList codes;
    };
    const Case cases[] = {
        {"", {}},
        {"_A_B_", {"A", "B"}},
        {"_A_", {"A"}},
        {"_LED_CU_VENKOV_", {"LED", "CU", "VENKOV"}},
        {"x_A_B_y", {"A", "B"}}, // text outside the separators is ignored
        {"_A_B", {"A"}},         // no closing separator: the last code is not read
        {"_", {}},
        {"A", {}},
        {"_A__B_", {"A", ""}}, // an empty code is taken and ends the reading
        {"__A_", {""}},
        {"_Č ř_", {"Č ř"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIdentifiers(QString::fromUtf8(c.identif)), c.codes) << c.identif;
}

TEST(IdentifierStrings, AddAndRemove) {
    struct Case {
        const char* op; // "+" add, "-" remove
        const char* item;
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"+", "", "_X_", "_X_"},
        {"+", "_a_", "_A_", "_A_"}, // a lower-case code is the same code, kept once, upper-cased
        {"+", "_A_", "_B_A_C_", "_A_B_C_"},
        {"+", "_AB_", "_A_", "_AB_A_"}, // AB is no A
        {"+", "_b_", "", "_B_"},        // nothing given: the item string upper-cased
        {"+", "", "", ""},
        {"-", "_AB_A_", "_A_", "_AB_"},
        {"-", "_A_B_", "_A_", "_B_"},
        {"-", "_A_B_", "_A_B_", ""}, // never a lone "_"
        {"-", "_A_", "_a_", ""},
        {"-", "_A_B_", "_C_", "_A_B_"},
        {"-", "_A_A_", "_A_", ""}, // neighbours sharing a separator both go
        {"-", "_x_", "", "_X_"},
    };
    for (const Case& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        const QString given = QString::fromUtf8(c.given);
        const QString got = c.op[0] == '+' ? AddIdentifiers(item, given) : RemoveIdentifiers(item, given);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.op << " " << c.item << " " << c.given;
    }
}

TEST(IdentifierStrings, JoinAndCarry) {
    EXPECT_EQ(JoinIdentifiers({}), QString());
    EXPECT_EQ(JoinIdentifiers({"A", "B"}), QStringLiteral("_A_B_"));
    EXPECT_TRUE(CarriesIdentifier(QStringLiteral("_A_B_"), QStringLiteral("b")));
    EXPECT_FALSE(CarriesIdentifier(QStringLiteral("_AB_"), QStringLiteral("A")));
    EXPECT_FALSE(CarriesIdentifier(QString(), QStringLiteral("A")));
}

// ----- Windows answered from scripts -----

struct FakeEditor : IdentifierEditorView {
    std::function<bool(IdentifierEditor&)> script = [](IdentifierEditor& e) { return e.accept(); };
    int shown = 0;
    bool exec(IdentifierEditor& editor) override {
        ++shown;
        return script(editor);
    }
};

struct FakeList : IdentifierListView {
    std::deque<std::function<bool(IdentifierList&)>> scripts;
    std::vector<IdentifierList::Buttons> buttons;
    bool exec(IdentifierList& list) override {
        buttons.push_back(list.buttons());
        if (scripts.empty())
            return false;
        auto s = scripts.front();
        scripts.pop_front();
        return s(list);
    }
};

// Each exec runs the next answer on the copy (nothing: Storno); OK asks check as the window does.
struct FakeCard : IdentifierCardView {
    std::deque<std::function<void(IdentifierCardCopy&)>> answers;
    std::vector<IdentifierCardCopy> shown;
    std::vector<bool> readOnly;
    bool exec(IdentifierCardCopy& copy, bool ro) override {
        for (;;) {
            shown.push_back(copy);
            readOnly.push_back(ro);
            if (answers.empty())
                return false;
            auto a = answers.front();
            answers.pop_front();
            if (!a)
                return false;
            a(copy);
            if (copy.check(copy))
                return true;
        }
    }
};

class IdentifiersTest : public PriceListFixture {
protected:
    IdentifiersTest() { views = {&editor, &list, &card}; }

    qint64 addIdentifier(const QString& code, const QString& popis = {}, bool nepouzivat = false) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES (:Z, :P, :N)"),
            {{QStringLiteral("Z"), code}, {QStringLiteral("P"), popis}, {QStringLiteral("N"), nepouzivat}});
        return session.agenda.lastInsertId();
    }
    QStringList codes() {
        QStringList out;
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT Zkratka FROM SezIdentif ORDER BY ID"));
        for (int r = 0; r < rs.rowCount; ++r)
            out << rs.at(r, 0).toString();
        return out;
    }
    // The list chooses the identifier with this code.
    static std::function<bool(IdentifierList&)> choose(const QString& code) {
        return [code](IdentifierList& l) { return l.identifiers().locate(QStringLiteral("Zkratka"), code); };
    }

    FakeEditor editor;
    FakeList list;
    FakeCard card;
    IdentifierViews views;
};

TEST_F(IdentifiersTest, EditorAddsFromTheListAndRefusesACodeTwice) {
    addIdentifier(QStringLiteral("A"));
    addIdentifier(QStringLiteral("B"));
    list.scripts = {choose(QStringLiteral("B")), choose(QStringLiteral("A"))};
    editor.script = [](IdentifierEditor& e) {
        EXPECT_EQ(e.codes(), QStringList{QStringLiteral("a")});
        e.add(); // B appended
        e.add(); // A already there
        return e.accept();
    };
    QString identif = QStringLiteral("_a_"); // the list's A matches regardless of case
    ASSERT_EQ(EditIdentifiers(session, views, identif), Outcome::Saved);
    EXPECT_EQ(identif, QStringLiteral("_a_B_"));
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Zkratka \"A\" již v seznamu existuje.")});
}

TEST_F(IdentifiersTest, EditorRemovesCodesAndStornoKeepsTheString) {
    editor.script = [](IdentifierEditor& e) {
        e.current = 0;
        EXPECT_TRUE(e.removeEnabled());
        e.remove();
        return e.accept();
    };
    QString identif = QStringLiteral("_A_B_");
    ASSERT_EQ(EditIdentifiers(session, views, identif), Outcome::Saved);
    EXPECT_EQ(identif, QStringLiteral("_B_"));
    ASSERT_EQ(EditIdentifiers(session, views, identif), Outcome::Saved);
    EXPECT_EQ(identif, QString()); // the last code gone: empty, not "_"

    editor.script = [](IdentifierEditor& e) {
        e.remove();
        return false;
    };
    identif = QStringLiteral("_A_");
    EXPECT_EQ(EditIdentifiers(session, views, identif), Outcome::Cancelled);
    EXPECT_EQ(identif, QStringLiteral("_A_"));
}

TEST_F(IdentifiersTest, EditorRefusesAStringOver255Characters) {
    struct Case {
        int codes;
        bool accepted;
    };
    for (const Case c : {Case{23, true}, Case{24, false}}) {
        QStringList ten;
        for (int i = 0; i < c.codes; ++i)
            ten << QStringLiteral("C%1").arg(i, 9, 10, QLatin1Char('0'));
        const QString start = JoinIdentifiers(ten);
        port.clear();
        int attempts = 0;
        editor.script = [&](IdentifierEditor& e) {
            ++attempts;
            if (e.accept())
                return true;
            // Shown again with the list unchanged; the user takes one code out.
            EXPECT_EQ(e.codes(), ten);
            e.current = 0;
            e.remove();
            return e.accept();
        };
        QString identif = start;
        ASSERT_EQ(EditIdentifiers(session, views, identif), Outcome::Saved);
        if (c.accepted) {
            EXPECT_EQ(start.size(), 254);
            EXPECT_EQ(identif, start);
            EXPECT_TRUE(port.shown().isEmpty());
        } else {
            EXPECT_EQ(start.size(), 265);
            EXPECT_EQ(identif, JoinIdentifiers(ten.mid(1)));
            EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + identifierStringTooLongText()});
        }
    }
}

TEST_F(IdentifiersTest, CardChecksAndStoresTheCode) {
    addIdentifier(QStringLiteral("LED"));
    // Empty, with "_", a code already used (ignoring case), then a good one typed in lower case with spaces.
    card.answers = {[](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("   "); },
                    [](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("A_B"); },
                    [](IdentifierCardCopy& c) { c.zkratka = QStringLiteral(" led"); },
                    [](IdentifierCardCopy& c) {
                        c.zkratka = QStringLiteral("  cu ");
                        c.popis = QStringLiteral("Měď");
                        c.nepouzivat = true;
                    }};
    IdentifierList l(session, views);
    ASSERT_EQ(OpenIdentifierCard(session, card, l.identifiers(), true), Outcome::Saved);
    EXPECT_EQ(port.shown(),
              (QStringList{QStringLiteral("information: Musíte zadat zkratku."),
                           QStringLiteral("information: Zkratka nesmí obsahovat znak \"_\"."),
                           QStringLiteral("information: Zkratka \"LED\" již v seznamu existuje, "
                                          "zadejte jinou.")}));
    // The duplicate showed the card again with the entries kept.
    ASSERT_EQ(card.shown.size(), 4u);
    EXPECT_EQ(card.shown[3].zkratka, QStringLiteral("LED"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("LED"), QStringLiteral("CU")}));
    EXPECT_EQ(l.identifiers().field(QStringLiteral("Zkratka")).toString(), QStringLiteral("CU"));
    EXPECT_TRUE(l.identifiers().field(QStringLiteral("Nepouzivat")).toBool());
}

TEST_F(IdentifiersTest, RenamingKeepsTheItemsStringsAndACaseChangeIsNoDuplicate) {
    const qint64 a = addIdentifier(QStringLiteral("A"));
    const qint64 item = addItem(basic1, QStringLiteral("Kabel"));
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Identif = '_A_' WHERE ID = ") +
                           QString::number(item));
    IdentifierList l(session, views);
    ASSERT_TRUE(l.identifiers().locate(a));
    card.answers = {[](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("C"); }};
    ASSERT_EQ(OpenIdentifierCard(session, card, l.identifiers(), false), Outcome::Saved);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("C")});
    EXPECT_EQ(scalar("SELECT count(*) FROM Zasoby WHERE Identif = '_A_'"), 1);
    EXPECT_FALSE(QFile::exists(lockPath("SezIdentif", a))); // the lock released
    card.answers = {[](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("c"); }};
    ASSERT_EQ(OpenIdentifierCard(session, card, l.identifiers(), false), Outcome::Saved);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("C")});
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(IdentifiersTest, AnotherWorkstationsLockMakesTheCardReadOnlyAndStopsDeletion) {
    const qint64 a = addIdentifier(QStringLiteral("A"));
    IdentifierList l(session, views);
    LockHolder other(lockPath("SezIdentif", a));
    ASSERT_TRUE(other.ready());
    card.answers = {[](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("Z"); }};
    EXPECT_EQ(OpenIdentifierCard(session, card, l.identifiers(), false), Outcome::Cancelled);
    ASSERT_EQ(card.readOnly, std::vector<bool>{true});
    EXPECT_FALSE(DeleteIdentifier(session, l.identifiers()));
    EXPECT_EQ(codes(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(
        port.shown(),
        (QStringList{QStringLiteral("information: Záznam je právě používán jiným uživatelem. Případné změny "
                                    "nebude možné uložit!"),
                     QStringLiteral("warning: Záznam není možné smazat - je právě používán jiným "
                                    "uživatelem.")}));
}

TEST_F(IdentifiersTest, DeletionAsksAndStandsOnTheNeighbour) {
    addIdentifier(QStringLiteral("A"));
    const qint64 b = addIdentifier(QStringLiteral("B"));
    const qint64 c = addIdentifier(QStringLiteral("C"));
    IdentifierList l(session, views);
    ASSERT_TRUE(l.identifiers().locate(b));
    port.answer(false);
    l.remove();
    EXPECT_EQ(codes().size(), 3);
    port.answer(true);
    l.remove();
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(l.identifiers().field(QStringLiteral("ID")).toInt(), c);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList(2, QStringLiteral("Opravdu chcete smazat identifikátor B?")));
}

TEST_F(IdentifiersTest, AnIdentifierDeletedElsewhereIsToldAndNotOpened) {
    const qint64 a = addIdentifier(QStringLiteral("A"));
    IdentifierList l(session, views);
    ASSERT_TRUE(
        WriteOnOtherStation(session.companyDatabaseFile(session.companyName),
                            {QStringLiteral("DELETE FROM SezIdentif WHERE ID = ") + QString::number(a)}));
    EXPECT_EQ(OpenIdentifierCard(session, card, l.identifiers(), false), Outcome::Refused);
    EXPECT_TRUE(card.shown.empty());
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + recordVanishedText()});
    EXPECT_FALSE(l.buttons().okEnabled); // the list is empty now
}

TEST_F(IdentifiersTest, ListButtonsFollowTheRows) {
    {
        IdentifierList l(session, views);
        EXPECT_FALSE(l.buttons().okEnabled || l.buttons().editEnabled || l.buttons().deleteEnabled);
        card.answers = {[](IdentifierCardCopy& c) { c.zkratka = QStringLiteral("N"); }};
        l.add();
        EXPECT_TRUE(l.buttons().okEnabled && l.buttons().editEnabled && l.buttons().deleteEnabled);
        EXPECT_EQ(l.currentCode(), QStringLiteral("N"));
    }
    QString chosen;
    list.scripts = {choose(QStringLiteral("N"))};
    EXPECT_EQ(ShowIdentifierList(session, views, &chosen), Outcome::Chosen);
    EXPECT_EQ(chosen, QStringLiteral("N"));
    EXPECT_EQ(ShowIdentifierList(session, views, &chosen), Outcome::Closed); // Storno
}

// ----- The breakdown -----

TEST_F(IdentifiersTest, BreakdownSumsPerIdentifierAndHidesUnusedOnes) {
    addIdentifier(QStringLiteral("LED"), QStringLiteral("LED technologie"));
    addIdentifier(QStringLiteral("INT"), QStringLiteral("Interní"), true);
    const std::vector<BreakdownItem> items = {
        // identif, without VAT, with VAT, purchase per unit, quantity, profit
        {QStringLiteral("_LED_"), 100, 121, 30, 2, 40},
        {QStringLiteral("_led_INT_"), 50, 60.5, 10, 3, 20}, // both rows get the full amounts
        {QString(), 1000, 1210, 1, 1, 1},                   // no identifiers: the empty code, never shown
        {QStringLiteral("_GONE_"), 5, 6.05, 1, 1, 4},       // not in the list: no description
    };
    const std::vector<BreakdownRow> all = IdentifierBreakdown(session.agenda, items, true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].zkrIdent, QStringLiteral("LED"));
    EXPECT_EQ(all[0].popisIdent, QStringLiteral("LED technologie"));
    EXPECT_DOUBLE_EQ(all[0].prodBDPH, 150);
    EXPECT_DOUBLE_EQ(all[0].prodSDPH, 181.5);
    EXPECT_DOUBLE_EQ(all[0].nakCena, 90);
    EXPECT_DOUBLE_EQ(all[0].zisk, 60);
    EXPECT_TRUE(all[1].nepouzivat);
    EXPECT_DOUBLE_EQ(all[1].prodBDPH, 50);
    EXPECT_TRUE(all[2].zkrIdent.isEmpty() && all[2].nepouzivat);

    const std::vector<BreakdownRow> shown = ShownBreakdownRows(all);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].zkrIdent, QStringLiteral("LED"));
    EXPECT_EQ(shown[1].zkrIdent, QStringLiteral("GONE"));
    EXPECT_TRUE(shown[1].popisIdent.isEmpty());

    // Without the purchase-price right the purchase and profit sums stay 0.
    for (const BreakdownRow& r : IdentifierBreakdown(session.agenda, items, false)) {
        EXPECT_EQ(r.nakCena, 0);
        EXPECT_EQ(r.zisk, 0);
    }
}

TEST_F(IdentifiersTest, BreakdownDialogMarksTheOfferItems) {
    addIdentifier(QStringLiteral("A"));
    addIdentifier(QStringLiteral("B"));
    const std::vector<BreakdownItem> items = {{QStringLiteral("_A_"), 10, 12, 0, 1, 0},
                                              {QStringLiteral("_AB_"), 20, 24, 0, 1, 0},
                                              {QStringLiteral("_B_A_"), 30, 36, 0, 1, 0},
                                              {QString(), 40, 48, 0, 1, 0}};
    IdentifierBreakdownDialog d(session.agenda, items, true);
    ASSERT_EQ(d.rows().size(), 3u); // A, AB, B
    EXPECT_EQ(d.markedSums().prodBDPH, 0);
    // Nothing marked: the current row counts.
    d.current = 0;
    EXPECT_EQ(d.markInOffer(), (std::vector<bool>{true, false, true, false}));
    d.marked = {false, true, true};
    EXPECT_DOUBLE_EQ(d.markedSums().prodBDPH, 50);
    EXPECT_EQ(d.markInOffer(), (std::vector<bool>{false, true, true, false}));

    IdentifierBreakdownDialog none(session.agenda, {{QString(), 1, 1, 1, 1, 1}}, true);
    EXPECT_TRUE(none.rows().empty());
    EXPECT_FALSE(none.markInOfferEnabled());
}

TEST(IdentifierBreakdownText, FooterAmounts) {
    EXPECT_EQ(breakdownAmountText(1234567.891), QStringLiteral("1 234 567,89 "));
    EXPECT_EQ(breakdownAmountText(-12.5), QStringLiteral("-12,50 "));
    EXPECT_EQ(breakdownAmountText(0), QStringLiteral("0,00 "));
}

} // namespace
} // namespace orv::test

/*
 * Checks the offer helpers that need no database: state texts, money and quantity formatting, and
 * the payment and delivery lists. On OfferFixture it also checks an item row's round trip through
 * storeOffer and LoadOffer, and the question asked before leaving a modified card. In the row
 * tests, the fixture's ScriptedPort port gives a queued answer to the next question, and
 * port.texts lists what was asked.
 */
#include "tests/offers/Fixture.h"

#include <QLocale>

namespace orv::test {
namespace {

// States 0 to 6 each have a text; 7 and -1 both lie outside that range and must give an empty
// string, not a neighbour's text.
TEST(OfferStateText, SevenTextsAndNothingElse) {
    struct Case {
        int state;
        const char* text;
    } cases[] = {
        {0, "rozpracovaná (zatím neodeslaná)"},
        {1, "odeslaná (čekáme na vyjádření odběratele)"},
        {2, "korekce (dodatečná úprava)"},
        {3, "uzavřená (odběratel nabídku akceptoval)"},
        {4, "bez reakce (vyhrála konkurence ?)"},
        {5, "zamítnutá (nechceme pokračovat, jiný důvod)"},
        {6, "stornovaná"},
        {7, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferStateText(c.state), QString::fromUtf8(c.text)) << c.state;
    EXPECT_FALSE(IsSettledState(2));
    EXPECT_TRUE(IsSettledState(3));
    EXPECT_TRUE(IsSettledState(6));
    EXPECT_FALSE(IsSettledState(7));
}

TEST(FormatMoney, GroupsByThreeWithBlanksInTheProgramsLocale) {
    // The current default locale is kept so the Czech one does not leak into later tests. Only
    // EXPECT checks run before the restore, so it is reached even when a check fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    struct Case {
        double amount;
        const char* money;
        const char* quantity;
    } cases[] = {
        {0, "0,00", "0,0000"},
        {765.42, "765,42", "765,4200"},
        {1234567.891, "1 234 567,89", "1 234 567,8910"},
        {-1234.5, "-1 234,50", "-1 234,5000"},
        {-0.001, "0,00", "-0,0010"},
        {999.995, "1 000,00", "999,9950"},
    };
    // Each amount goes through both formatters: money rounds to two places, quantity keeps four.
    // So 999.995 becomes 1 000,00 as money but stays 999,9950 as quantity, and -0.001 loses its
    // sign as money (0,00) but keeps it as quantity (-0,0010).
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMoney(c.amount), QString::fromUtf8(c.money)) << c.amount;
        EXPECT_EQ(FormatQuantity(c.amount), QString::fromUtf8(c.quantity)) << c.amount;
    }
    // The totals area follows the locale's own grouping and adds the currency.
    EXPECT_EQ(FormatTotal(1234.5, QStringLiteral("Kč")), QStringLiteral("1\u00a0234,50 Kč"));
    // The grouping expected in the line above is U+00A0, a no-break space, not FormatMoney's plain
    // blank. A total below one keeps its sign and leading zero: -0.5 gives -0,50 followed by the
    // currency text.
    EXPECT_EQ(FormatTotal(-0.5, QStringLiteral("EUR")), QStringLiteral("-0,50 EUR"));
    QLocale::setDefault(before);
}

TEST(OfferLists, PaymentAndDeliveryInOrder) {
    // Payment methods are compared as a whole list, so their order and count are both fixed.
    // Delivery methods are pinned only by their count of six and the two ends.
    EXPECT_EQ(PaymentMethods(), (QStringList{QStringLiteral("hotově"), QStringLiteral("převodem"),
                                             QStringLiteral("složenkou"), QStringLiteral("dobírkou"),
                                             QStringLiteral("platební kartou"), QStringLiteral("šekem")}));
    EXPECT_EQ(DeliveryMethods().size(), 6);
    EXPECT_EQ(DeliveryMethods().first(), QStringLiteral("poštou"));
    EXPECT_EQ(DeliveryMethods().last(), QStringLiteral("dodavatelem"));
}

class OfferRowsTest : public OfferFixture {};

// Every column an item carries is written and read back unchanged; NakCenaPol is derived.
TEST_F(OfferRowsTest, ItemRowsRoundTrip) {
    // The name holds a double quote and a non-ASCII letter, and the note below holds a line break,
    // so the round trip also covers quoting and encoding of text columns.
    OfferItemRow r = PricedItem(QStringLiteral("Kotel \"Ü\""), 33.3333, 49.99, 7, 15, true);
    r.Katalog = QStringLiteral("K-1");
    r.BarCode = QStringLiteral("859");
    r.PLU = QStringLiteral("12");
    r.Zkratka = QStringLiteral("KT");
    r.Poznamka = QStringLiteral("řádek\ndruhý");
    r.MJ = QStringLiteral("ks");
    r.CenHladina = QStringLiteral("VO");
    r.Identif = QStringLiteral("_A_B_");
    r.CisloKarty = 5;
    r.CisloSkladu = 2;
    r.CisloSkup = 3;
    r.Nakladova = true;
    r.IgnorHr = true;
    r.price.Zaok = 2;
    // Zaok is set before recalculating, so the stored price fields are those derived from the sale
    // price with that rounding.
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    const qint64 id = storeOffer(QStringLiteral("x"), {r});
    OfferWorkingCopy back;
    // ASSERT, not EXPECT, because the checks below index back.items.
    ASSERT_TRUE(LoadOffer(session, id, false, back));
    ASSERT_EQ(back.items.size(), 1u);
    const OfferItemRow& b = back.items[0];
    // LockID and Poradi are not copied from r; they come from storing and loading, and the single
    // item gets position 1.
    EXPECT_GT(b.LockID, 0);
    EXPECT_EQ(b.Poradi, 1);
    for (const auto& [got, want] : std::vector<std::pair<QString, QString>>{{b.Popis, r.Popis},
                                                                            {b.Katalog, r.Katalog},
                                                                            {b.BarCode, r.BarCode},
                                                                            {b.PLU, r.PLU},
                                                                            {b.Zkratka, r.Zkratka},
                                                                            {b.Poznamka, r.Poznamka},
                                                                            {b.MJ, r.MJ},
                                                                            {b.CenHladina, r.CenHladina},
                                                                            {b.Identif, r.Identif}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(b.CisloKarty, 5);
    EXPECT_EQ(b.CisloSkladu, 2);
    EXPECT_EQ(b.CisloSkup, 3);
    EXPECT_TRUE(b.Nakladova);
    EXPECT_TRUE(b.IgnorHr);
    const pricing::OfferItem& p = b.price;
    const pricing::OfferItem& q = r.price;
    // The doubles are compared with EXPECT_EQ, so each stored value must come back exactly, not
    // just close.
    for (const auto& [got, want] : std::vector<std::pair<double, double>>{{p.NakCena, q.NakCena},
                                                                          {p.ProdCena, q.ProdCena},
                                                                          {p.ProdCenaPo, q.ProdCenaPo},
                                                                          {p.PocetMJ, q.PocetMJ},
                                                                          {p.SazbaDPH, q.SazbaDPH},
                                                                          {p.Sleva, q.Sleva},
                                                                          {p.Marze, q.Marze},
                                                                          {p.Rabat, q.Rabat},
                                                                          {p.PCBDPHMJ, q.PCBDPHMJ},
                                                                          {p.PCSDPHMJ, q.PCSDPHMJ},
                                                                          {p.VyseDPHMJ, q.VyseDPHMJ},
                                                                          {p.ZiskMJ, q.ZiskMJ},
                                                                          {p.ZiskPol, q.ZiskPol},
                                                                          {p.PCBDPHPOL, q.PCBDPHPOL},
                                                                          {p.PCSDPHPOL, q.PCSDPHPOL},
                                                                          {p.VyseDPHPol, q.VyseDPHPol},
                                                                          {p.NakCenaPol, q.NakCenaPol}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(p.Zaok, 2);
    EXPECT_TRUE(p.SDPH);
    // 233.3331 equals 33.3333 × 7, two of the numbers given to PricedItem.
    EXPECT_DOUBLE_EQ(p.NakCenaPol, 233.3331);
}

TEST_F(OfferRowsTest, LeavingAModifiedCardAsksWhenWished) {
    OfferWorkingCopy c;
    // An unmodified copy is left without a question even when asking is wished.
    EXPECT_TRUE(MayLeaveOfferCard(c, true, port));
    c.modified = true;
    // A modified copy with asking turned off is also left silently; the single question checked
    // below shows that neither earlier call asked.
    EXPECT_TRUE(MayLeaveOfferCard(c, false, port));
    // The queued "no" answers the question, so the card must stay open.
    port.answer(false);
    EXPECT_FALSE(MayLeaveOfferCard(c, true, port));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList{QStringLiteral("Opustit doklad bez uložení ?")});
}

} // namespace
} // namespace orv::test

// Offers as a person makes them in the real program: the customer from the
// address book, items from the price list, a heading and a text, saved,
// reopened, printed, copied and deleted.

#include "core/db/Connection.h"
#include "offers/EditOffer.h"
#include "offers/Offer.h"
#include "pricing/DocumentTotals.h"
#include "tests/support/Journey.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

struct Item {
    QString popis;
    QString group;
};

// Two items of each of the first two groups (in ID order) of the sample
// company's first sheet that hold at least three items.
std::vector<Item> demoItems(Session& session) {
    const db::ResultSet groups = session.agenda.select(
        QStringLiteral("SELECT Skupiny.ID, Skupiny.Nazev FROM Skupiny WHERE Skupiny.Sklad = "
                       "(SELECT MIN(ID) FROM Sklady) AND (SELECT COUNT(*) FROM Zasoby WHERE Zasoby.Skupina = "
                       "Skupiny.ID) >= 3 "
                       "ORDER BY Skupiny.ID"));
    std::vector<Item> out;
    for (int g = 0; g < groups.rowCount && g < 2; ++g) {
        const db::ResultSet items =
            session.agenda.select(QStringLiteral("SELECT Popis FROM Zasoby WHERE Skupina = ") +
                                  QString::number(groups.at(g, 0).toInt()) + QStringLiteral(" ORDER BY ID"));
        for (int i = 0; i < 2; ++i)
            out.push_back({items.at(i, 0).toString(), groups.at(g, 1).toString()});
    }
    return out;
}

int column(QWidget* window, const char* grid, const char* title) {
    const int c = columnTitled(window, grid, QString::fromUtf8(title));
    EXPECT_GE(c, 0) << grid << " has no column " << title;
    return c;
}

qint64 lastOfferId(Session& session) {
    return session.agenda.select(QStringLiteral("SELECT MAX(ID) FROM Nabidky")).at(0, 0).toInt();
}

} // namespace

TEST(OfferJourney, ComposeAnOfferFromTheAddressBookAndThePriceList) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    const std::vector<Item> items = demoItems(session);
    ASSERT_EQ(items.size(), 4u) << "the sample company's price list changed";
    const qint64 before = lastOfferId(session);
    const QString customer = QStringLiteral("ELMONT Vysočina s.r.o.");

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnPridat"); });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { press(card, "btnAdresa"); });
    journey.in("TfrmAdresar", [&](QWidget* book) {
        ASSERT_TRUE(selectRow(book, "grAdresar", column(book, "grAdresar", "Název"), customer));
        press(book, "btnOK"); // "Přenést adresu do nabídky (Enter)"
    });
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        EXPECT_EQ(textOf(card, "edtAdrNazev"), customer);
        EXPECT_EQ(textOf(card, "edtAdrUlice"), QStringLiteral("Brněnská 2145/58"));
        EXPECT_EQ(textOf(card, "edtAdrPsc"), QStringLiteral("586 01"));
        EXPECT_EQ(textOf(card, "edtAdrMisto"), QStringLiteral("Jihlava"));
        EXPECT_FALSE(textOf(card, "edtAdrICO").isEmpty());
        EXPECT_TRUE(textOf(card, "edtAdrDIC").startsWith(QStringLiteral("CZ")));
        EXPECT_TRUE(textOf(card, "edtAdrKontakt").contains(QStringLiteral("Marek")));
        EXPECT_EQ(textOf(card, "edtCenHladina"), QStringLiteral("PARTNER")); // the customer's level
        key(card, nullptr, Qt::Key_F4);                                      // "Přidat položku z ceníku"
    });
    // The first item by Enter, with its quantity typed in its dialog.
    journey.in("TfrmZasoby", [&](QWidget* priceList) {
        ASSERT_TRUE(
            selectRow(priceList, "grSkupiny", column(priceList, "grSkupiny", "Název"), items[0].group));
        ASSERT_TRUE(selectRow(priceList, "grZasoby", column(priceList, "grZasoby", "Popis"), items[0].popis));
        key(priceList, "grZasoby", Qt::Key_Return);
    });
    journey.in("TfrmPolozkaNab", [&](QWidget* dialog) {
        EXPECT_EQ(textOf(dialog, "edtPopis"), items[0].popis);
        type(dialog, "edtPocetMJ", QStringLiteral("3"));
        press(dialog, "btnOK");
    });
    // The list is offered again: two items of another group by marks.
    journey.in("TfrmZasoby", [&](QWidget* priceList) {
        ASSERT_TRUE(
            selectRow(priceList, "grSkupiny", column(priceList, "grSkupiny", "Název"), items[2].group));
        auto* grid = priceList->findChild<QTableView*>(QStringLiteral("grZasoby"));
        for (const int i : {2, 3}) {
            ASSERT_TRUE(
                selectRow(priceList, "grZasoby", column(priceList, "grZasoby", "Popis"), items[i].popis));
            QTest::keyClick(grid, Qt::Key_Insert);
        }
        press(priceList, "btnOK"); // "Přenést položku do nabídky (Enter)"
    });
    for (const int i : {3, 2}) { // the last marked row first, then the others
        journey.in("TfrmPolozkaNab", [&, i](QWidget* dialog) {
            EXPECT_EQ(textOf(dialog, "edtPopis"), items[i].popis);
            press(dialog, "btnOK");
        });
    }
    // A quantity changed in the card, then a heading and a text item.
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        ASSERT_TRUE(selectRow(card, "grPolozky", column(card, "grPolozky", "Popis"), items[2].popis));
        press(card, "btnOpravit");
    });
    journey.in("TfrmPolozkaNab", [](QWidget* dialog) {
        type(dialog, "edtPocetMJ", QStringLiteral("2,5"));
        press(dialog, "btnOK");
    });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { press(card, "btnNadpis"); });
    journey.in("TfrmNadpisovaPol", [](QWidget* dialog) {
        type(dialog, "edtNadpis", QStringLiteral("Jističe a chrániče"));
        press(dialog, "btnOK");
    });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { press(card, "btnText"); });
    journey.in("TfrmNadpisovaPol", [](QWidget* dialog) {
        type(dialog, "edtNadpis", QStringLiteral("Doprava po Vysočině zdarma"));
        press(dialog, "btnOK");
    });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { press(card, "btnOK"); });
    // The print dialog follows the save of a new offer; not now.
    journey.in("TfrmTisk", [](QWidget* print) { press(print, "btnZavrit"); });
    QString number;
    journey.in("TfrmNabidky", [&](QWidget* list) {
        const qint64 id = lastOfferId(session);
        ASSERT_GT(id, before) << "no offer was saved";
        offers::OfferWorkingCopy saved;
        ASSERT_TRUE(offers::LoadOffer(session, id, false, saved));
        number = saved.header.Doklad;
        std::vector<pricing::OfferItem> prices;
        for (const offers::OfferItemRow& row : saved.items)
            prices.push_back(row.price);
        const pricing::DocumentTotals totals = pricing::RecalculateTotals(prices, saved.rates);
        EXPECT_GT(totals.curZakladCelkem, 0.0);
        ASSERT_TRUE(selectRow(list, "grNabidky", column(list, "grNabidky", "Doklad"), number));
        const int row = list->findChild<QTableView*>(QStringLiteral("grNabidky"))->currentIndex().row();
        EXPECT_EQ(cell(list, "grNabidky", row, column(list, "grNabidky", "Název firmy")), customer);
        EXPECT_EQ(cell(list, "grNabidky", row, column(list, "grNabidky", "Celkem bez DPH")),
                  offers::FormatMoney(totals.curCelkemZaDokladBDPH));
        EXPECT_EQ(cell(list, "grNabidky", row, column(list, "grNabidky", "Celkem s DPH")),
                  offers::FormatMoney(totals.curCelkemZaDokladSDPH));
        press(list, "btnOpravit");
    });
    // Reopened: everything as saved.
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        EXPECT_EQ(textOf(card, "edtDoklad"), number);
        EXPECT_EQ(textOf(card, "edtAdrNazev"), customer);
        QTableView* grid = card->findChild<QTableView*>(QStringLiteral("grPolozky"));
        ASSERT_NE(grid, nullptr);
        QStringList shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << cell(card, "grPolozky", r, column(card, "grPolozky", "Popis"));
        EXPECT_EQ(shown.size(), 5) << shown.join(QLatin1Char('|')).toStdString();
        for (const QString& expected :
             {items[0].popis, items[2].popis, items[3].popis, QStringLiteral("Jističe a chrániče"),
              QStringLiteral("Doprava po Vysočině zdarma")})
            EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
        press(card, "btnStorno");
    });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnZavrit"); });
    journey.run();

    offers::OfferWorkingCopy saved;
    ASSERT_TRUE(offers::LoadOffer(session, lastOfferId(session), false, saved));
    std::map<QString, double> quantities;
    for (const offers::OfferItemRow& row : saved.items)
        quantities[row.Popis] = row.price.PocetMJ;
    EXPECT_DOUBLE_EQ(quantities[items[0].popis], 3.0);
    EXPECT_DOUBLE_EQ(quantities[items[2].popis], 2.5);
    EXPECT_DOUBLE_EQ(quantities[items[3].popis], 1.0);
    EXPECT_EQ(saved.header.CenHladAdr, true);
    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
}

TEST(OfferJourney, CopyGoesToAnotherCustomerAndTheOriginalStays) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    const db::ResultSet original = session.agenda.select(QStringLiteral(
        "SELECT ID, Doklad, AdrNazev FROM Nabidky WHERE AdrCislo > 0 AND Zamek = False ORDER BY ID"));
    ASSERT_GT(original.rowCount, 0);
    const qint64 originalId = original.at(0, 0).toInt();
    const QString originalNumber = original.at(0, 1).toString();
    const QString originalCustomer = original.at(0, 2).toString();
    const QString other = QStringLiteral("Stavby Brod spol. s r.o."); // has a note shown when chosen
    ASSERT_NE(originalCustomer, other);
    const qint64 before = lastOfferId(session);

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [&](QWidget* list) {
        ASSERT_TRUE(selectRow(list, "grNabidky", column(list, "grNabidky", "Doklad"), originalNumber));
        press(list, "btnKopirovat");
    });
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        EXPECT_EQ(textOf(card, "edtAdrNazev"), originalCustomer);
        EXPECT_EQ(textOf(card, "edtDoklad"), QStringLiteral("<automaticky>"));
        journey.port().answer(true); // replace the linked address
        journey.port().answer(true); // take the new customer's level into the items
        press(card, "btnAdresa");
    });
    QString shownUnderTheNote;
    journey.in("TfrmAdresar", [&](QWidget* book) {
        ASSERT_TRUE(selectRow(book, "grAdresar", column(book, "grAdresar", "Název"), other));
        journey.port().onShown = [&](const ScriptedPort::Message& m) {
            if (m.kind == ScriptedPort::Kind::Information)
                if (QWidget* card = QApplication::activeModalWidget())
                    shownUnderTheNote = textOf(card, "edtAdrNazev");
        };
        key(book, "grAdresar", Qt::Key_Return);
    });
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        journey.port().onShown = nullptr;
        EXPECT_EQ(textOf(card, "edtAdrNazev"), other);
        // The customer's note comes up over the card that already shows the customer.
        EXPECT_EQ(shownUnderTheNote, other);
        press(card, "btnOK");
    });
    journey.in("TfrmTisk", [](QWidget* print) { press(print, "btnZavrit"); });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnZavrit"); });
    journey.run();

    const qint64 copyId = lastOfferId(session);
    ASSERT_GT(copyId, before);
    offers::OfferWorkingCopy copy, kept;
    ASSERT_TRUE(offers::LoadOffer(session, copyId, false, copy));
    ASSERT_TRUE(offers::LoadOffer(session, originalId, false, kept));
    EXPECT_EQ(copy.header.AdrNazev, other);
    EXPECT_NE(copy.header.Doklad, originalNumber);
    EXPECT_EQ(copy.items.size(), kept.items.size());
    EXPECT_EQ(kept.header.AdrNazev, originalCustomer);
    EXPECT_EQ(kept.header.Doklad, originalNumber);
}

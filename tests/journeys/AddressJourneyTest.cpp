// The address book as a person fills it in the real program: a new customer
// with two contact persons, the town from its postal code, and the customer
// picked into an offer.

#include "core/db/Connection.h"
#include "tests/support/Journey.h"

#include <QTableView>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

TEST(AddressJourney, NewCustomerWithTwoContactsIsPickedIntoAnOffer) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    const QString name = QStringLiteral("Elektroinstalace Šťastný s.r.o.");

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuAdresar"); });
    journey.in("TfrmAdresar", [](QWidget* book) { press(book, "btnPridat"); });
    journey.in("TfrmAdrKart", [&](QWidget* card) {
        type(card, "edtNazev", name);
        type(card, "edtUlice", QStringLiteral("Údolní 12"));
        type(card, "edtPsc", QStringLiteral("60200"));
        EXPECT_EQ(textOf(card, "edtMisto"), QStringLiteral("Brno"));
        press(card, "btnPridatKontakt");
    });
    // The first contact typed without the mouse, field after field.
    journey.in("TfrmKontakt", [](QWidget* contact) {
        typeAlong(contact, {QStringLiteral("Ing."), QStringLiteral("Šťastný"), QStringLiteral("Jiří"),
                            QStringLiteral("Ph.D.")});
        EXPECT_EQ(textOf(contact, "cbxTitulPred"), QStringLiteral("Ing."));
        EXPECT_EQ(textOf(contact, "edtPrijmeni"), QStringLiteral("Šťastný"));
        EXPECT_EQ(textOf(contact, "edtJmeno"), QStringLiteral("Jiří"));
        EXPECT_EQ(textOf(contact, "cbxTitulZa"), QStringLiteral("Ph.D."));
        press(contact, "btnOK");
    });
    journey.in("TfrmAdrKart", [](QWidget* card) { press(card, "btnPridatKontakt"); });
    journey.in("TfrmKontakt", [](QWidget* contact) {
        type(contact, "edtJmeno", QStringLiteral("Věra"));
        type(contact, "edtPrijmeni", QStringLiteral("Nováková"));
        press(contact, "btnOK");
    });
    journey.in("TfrmAdrKart", [](QWidget* card) {
        auto* contacts = card->findChild<QTableView*>(QStringLiteral("grKontakty"));
        ASSERT_NE(contacts, nullptr);
        EXPECT_EQ(contacts->model()->rowCount(), 2);
        press(card, "btnOK");
    });
    journey.in("TfrmAdresar", [](QWidget* book) { press(book, "btnZavrit"); });

    // The new customer, found by typing in the offer card's pick.
    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnPridat"); });
    journey.in("TfrmNabidkaKart", [](QWidget* card) { press(card, "btnAdresa"); });
    journey.in("TfrmAdresar", [](QWidget* book) {
        auto* grid = book->findChild<QTableView*>(QStringLiteral("grAdresar"));
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        typeKeys(grid, QStringLiteral("elektroinstalace š"));
        key(book, "grAdresar", Qt::Key_Return); // closes the find box
        key(book, "grAdresar", Qt::Key_Return); // chooses the row
    });
    journey.in("TfrmNabidkaKart", [&](QWidget* card) {
        EXPECT_EQ(textOf(card, "edtAdrNazev"), name);
        EXPECT_EQ(textOf(card, "edtAdrUlice"), QStringLiteral("Údolní 12"));
        EXPECT_EQ(textOf(card, "edtAdrMisto"), QStringLiteral("Brno"));
        EXPECT_TRUE(textOf(card, "edtAdrKontakt").contains(QStringLiteral("Šťastný")))
            << textOf(card, "edtAdrKontakt").toStdString();
        journey.port().answer(true); // leave the unsaved card
        press(card, "btnStorno");
    });
    journey.in("TfrmNabidky", [](QWidget* list) { press(list, "btnZavrit"); });
    journey.run();

    const db::ResultSet stored = session.agenda.select(
        QStringLiteral(
            "SELECT Adresar.Psc, Adresar.Misto, (SELECT COUNT(*) FROM Kontakty WHERE Kontakty.CisloAdr = "
            "Adresar.ID) FROM Adresar WHERE Nazev = :N"),
        {{QStringLiteral("N"), name}});
    ASSERT_EQ(stored.rowCount, 1);
    EXPECT_EQ(stored.at(0, 1).toString(), QStringLiteral("Brno"));
    EXPECT_EQ(stored.at(0, 2).toInt(), 2);
}

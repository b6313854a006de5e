// The price list as a person keeps it in the real program: a new item typed
// into its card, found again by typing, repriced through the wizard.

#include "core/db/Connection.h"
#include "tests/support/Journey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// A click on a column title, as a person sorts a grid.
void clickTitle(QWidget* window, const char* grid, const QString& title) {
    auto* view = window->findChild<QTableView*>(QLatin1String(grid));
    ASSERT_NE(view, nullptr);
    const int column = columnTitled(window, grid, title);
    ASSERT_GE(column, 0);
    QHeaderView* header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

void setChecked(QWidget* window, const char* name, bool on) {
    auto* box = window->findChild<QCheckBox*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    if (box->isChecked() != on)
        box->click();
}

} // namespace

TEST(PriceListJourney, NewItemIsTypedFoundByTypingAndRepricedByTenPercent) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    Session& session = journey.program().session();
    const QString popis = QStringLiteral("Svítidlo LED panel 60×60 čtvercové");

    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuCenik"); });
    journey.in("TfrmZasoby", [](QWidget* priceList) { trigger(priceList, "acPridatPolozku"); });
    journey.in("TfrmKartaZasoby", [&](QWidget* card) {
        type(card, "edtPopis", popis);
        setChecked(card, "chckPrepocitatCenu", false); // the sale price as typed
        type(card, "curNakCena", QStringLiteral("95.7"));
        type(card, "curProdCena", QStringLiteral("120,5"));
        EXPECT_EQ(textOf(card, "curNakCena"), QStringLiteral("95,7000"));
        EXPECT_EQ(textOf(card, "curProdCena"), QStringLiteral("120,5000"));
        press(card, "btnOK");
    });
    journey.in("TfrmZasoby", [&](QWidget* priceList) {
        clickTitle(priceList, "grZasoby", QStringLiteral("Popis"));
        auto* grid = priceList->findChild<QTableView*>(QStringLiteral("grZasoby"));
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        typeKeys(grid, QStringLiteral("svítidlo led p")); // the find box opens on the first key
        const int row = grid->currentIndex().row();
        EXPECT_EQ(
            cell(priceList, "grZasoby", row, columnTitled(priceList, "grZasoby", QStringLiteral("Popis"))),
            popis);
        press(priceList, "btnZavrit");
    });
    journey.in(kMainWindow, [](QWidget* main) { trigger(main, "acPreceneni"); });
    journey.in("TfrmPreceneni", [](QWidget* wizard) {
        setChecked(wizard, "chckNastavit", true);
        press(wizard, "btnDalsi");
    });
    journey.in("TfrmPreceneni", [](QWidget* wizard) {
        setChecked(wizard, "chckProdCena", true);
        wizard->findChild<QComboBox*>(QStringLiteral("cbxProdCena"))->setCurrentIndex(2); // "Vynásobit koef."
        type(wizard, "curProdCena", QStringLiteral("1,1"));
        press(wizard, "btnDalsi"); // the scope: the whole price list
    });
    journey.in("TfrmPreceneni", [](QWidget* wizard) { press(wizard, "btnDalsi"); });
    journey.in("TfrmPreceneni", [](QWidget* wizard) { press(wizard, "btnDalsi"); }); // runs the pass
    journey.run();

    const db::ResultSet item = session.agenda.select(
        QStringLiteral("SELECT NakCena, PrCenaBDPH, PrCenaSDPH, SDPH FROM Zasoby WHERE Popis = :P"),
        {{QStringLiteral("P"), popis}});
    ASSERT_EQ(item.rowCount, 1);
    EXPECT_DOUBLE_EQ(item.at(0, 0).toDouble(), 95.7);
    // The basic sale price as entered (with or without VAT, as the item says), raised by 10 %.
    EXPECT_DOUBLE_EQ(item.at(0, item.at(0, 3).toBool() ? 2 : 1).toDouble(), 132.55);
    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
}

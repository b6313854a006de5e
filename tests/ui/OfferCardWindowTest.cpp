// The offer card driven with the keyboard alone: a new offer composed from
// the price list, a free item and a heading, a discount changed, saved with
// Shift+F12 and opened again.
#include "tests/offers/Fixture.h"
#include "tests/ui/ModalWindows.h"
#include "tests/ui/ShownWhole.h"
#include "ui/GridFooter.h"
#include "ui/NumberEdit.h"
#include "ui/TemplateWindows.h"
#include "ui/TfrmNabidkaKart.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace orv::test {
namespace {

using ui::NumberEdit;
using ui::OfferItemModel;
using ui::TfrmNabidkaKart;

// Keys go to whatever has the focus, as they do for the user.
// The offscreen platform does not give the activation back when a dialog
// over the window closes; a desktop does.
void activate(QWidget* window) {
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    activate(window);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, k, m);
}

void typeText(QWidget* window, const QString& text) {
    activate(window);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    // Key events carrying the character, as a keyboard with Czech letters sends them.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

QString cell(QTableView* grid, int row, const char* field) {
    const auto& cols = OfferItemModel::Columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        if (cols[c].field == QLatin1String(field))
            return grid->model()->index(row, c).data().toString();
    ADD_FAILURE() << field;
    return {};
}

class OfferCardWindowTest : public OfferFixture {
protected:
    OfferCardWindowTest() {
        settings().basicVatRate = 21;
        settings().reducedVatRate = 12;
        settings().currencySymbol = QStringLiteral("Kč");
        tiles = insertItem(QStringLiteral("Dlažba Rako 30x30"), QStringLiteral("DAK3"), 250, 389.9,
                           QStringLiteral("m2"));
        glue = insertItem(QStringLiteral("Lepidlo flexibilní"), QStringLiteral("LEP25"), 180, 265,
                          QStringLiteral("ks"));
    }
    qint64 insertItem(const QString& popis, const QString& katalog, double nak, double prod,
                      const QString& mj) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, TextMJ, NakCena, PrCenaBDPH, "
                "PrCenaSDPH, SDPH, SazbaDPH, Zaok, Nakladova) VALUES (1, 1, :P, :K, :M, :N, :B, :S, "
                "False, 21, 0, False)"),
            {{QStringLiteral("P"), popis},
             {QStringLiteral("K"), katalog},
             {QStringLiteral("M"), mj},
             {QStringLiteral("N"), nak},
             {QStringLiteral("B"), prod},
             {QStringLiteral("S"), pricing::Quantise(prod * 1.21, 4)}});
        return session.agenda.select(QStringLiteral("SELECT @@IDENTITY")).at(0, 0).toInt();
    }
    qint64 tiles = 0;
    qint64 glue = 0;
};

TEST_F(OfferCardWindowTest, ComposedWithTheKeyboardSavedAndReopenedAsTyped) {
    std::deque<std::vector<qint64>> picks{{tiles}, {glue}, {}};
    ui::OfferCardServices services;
    services.pickPriceListItems = [&picks] {
        std::vector<qint64> ids = picks.empty() ? std::vector<qint64>{} : picks.front();
        if (!picks.empty())
            picks.pop_front();
        return ids;
    };
    ui::QtOfferCard qtCard(session, services, nullptr);
    views.card = &qtCard;

    // A price-list item's dialog opens in its quantity; types it and confirms.
    auto quantity = [](const QString& q, std::function<void()> next) {
        return [q, next](QWidget* d) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edtPocetMJ"));
            EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(" z ceníku")));
            if (next)
                next();
            typeText(d, q);
            key(d, Qt::Key_Return);
        };
    };
    bool composed = false;
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        typeText(w, QStringLiteral("Koupelna Dvořákovi"));
        // Two items from the price list, one after the other.
        onModal("TfrmPolozkaNab", quantity(QStringLiteral("3"), [&] {
                    onModal("TfrmPolozkaNab", quantity(QStringLiteral("2,5"), nullptr));
                }));
        key(w, Qt::Key_F4);
        // A free item: description, price (F11) and quantity (F12).
        onModal("TfrmPolozkaNab", [](QWidget* d) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edtPopis"));
            typeText(d, QStringLiteral("Montáž obkladů"));
            key(d, Qt::Key_F11);
            typeText(d, QStringLiteral("1500,50"));
            key(d, Qt::Key_F12);
            typeText(d, QStringLiteral("2"));
            key(d, Qt::Key_Return);
        });
        key(w, Qt::Key_F2);
        // A heading after it.
        onModal("TfrmNadpisovaPol", [](QWidget* d) {
            typeText(d, QStringLiteral("Práce"));
            key(d, Qt::Key_Return);
        });
        key(w, Qt::Key_F9);
        // The first item gets a discount of 10 %.
        auto* grid = child<QTableView>(w, "grPolozky");
        key(w, Qt::Key_F11);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        key(w, Qt::Key_Home, Qt::ControlModifier);
        onModal("TfrmPolozkaNab", [](QWidget* d) {
            key(d, Qt::Key_F7);
            typeText(d, QStringLiteral("10"));
            key(d, Qt::Key_Return);
        });
        key(w, Qt::Key_Return);
        EXPECT_EQ(cell(grid, 0, "Sleva"), QStringLiteral("10,00"));
        composed = true;
        key(w, Qt::Key_F12, Qt::ShiftModifier);
    });
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));
    ASSERT_TRUE(composed);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(picks.empty());

    // What pricing computes from the typed values.
    auto priced = [](double nak, double prod, double qty, double sleva) {
        pricing::OfferItem p;
        p.NakCena = nak;
        p.ProdCena = prod;
        p.PocetMJ = qty;
        p.SazbaDPH = 21;
        p.Sleva = sleva;
        pricing::RecalculateItem(p, pricing::ItemCalcMode::FromSalePrice);
        return p;
    };
    const pricing::OfferItem expected[] = {priced(250, 389.9, 3, 10), priced(180, 265, 2.5, 0),
                                           priced(0, 1500.5, 2, 0)};
    pricing::TotalsAccumulator acc(pricing::OfferRates{21, 12, settings().roundOfferTotal ? 1 : 0});
    for (const pricing::OfferItem& p : expected)
        acc.Add(p);
    const pricing::DocumentTotals totals = acc.Result();

    const qint64 id = scalar(QStringLiteral("SELECT ID FROM Nabidky"));
    makeCurrent(id);
    bool checked = false;
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "edtPopis")->text(), QStringLiteral("Koupelna Dvořákovi"));
        EXPECT_EQ(child<QLineEdit>(w, "edtDoklad")->text(), QStringLiteral("NB00001"));
        auto* grid = child<QTableView>(w, "grPolozky");
        ASSERT_EQ(grid->model()->rowCount(), 4);
        const char* popis[] = {"Dlažba Rako 30x30", "Lepidlo flexibilní", "Montáž obkladů", "Práce"};
        const char* pocet[] = {"3,0000", "2,5000", "2,0000", ""};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(cell(grid, r, "Popis"), QString::fromUtf8(popis[r]));
            EXPECT_EQ(cell(grid, r, "Poradi"), QString::number(r + 1));
            EXPECT_EQ(cell(grid, r, "PocetMJ"), QString::fromUtf8(pocet[r]));
            if (r < 3) {
                EXPECT_EQ(cell(grid, r, "PCBDPHPOL"), offers::FormatMoney(expected[r].PCBDPHPOL)) << r;
                EXPECT_EQ(cell(grid, r, "PCSDPHPOL"), offers::FormatMoney(expected[r].PCSDPHPOL)) << r;
            }
        }
        EXPECT_EQ(cell(grid, 0, "Katalog"), QStringLiteral("DAK3"));
        EXPECT_EQ(cell(grid, 0, "MJ"), QStringLiteral("m2"));
        EXPECT_EQ(cell(grid, 0, "Sleva"), QStringLiteral("10,00"));
        EXPECT_EQ(cell(grid, 2, "PCBDPHMJ"), QStringLiteral("1 500,50"));
        EXPECT_EQ(child<QLabel>(w, "lblCelkemBezDPH")->text(),
                  offers::FormatTotal(totals.curZakladCelkem, "Kč"));
        EXPECT_EQ(child<QLabel>(w, "lblCelkemSDPH")->text(), offers::FormatTotal(totals.curCelkemSDPH, "Kč"));
        EXPECT_EQ(child<QLabel>(w, "lblCelkemZaokr")->text(),
                  offers::FormatTotal(totals.curCelkemZaDokladSDPH, "Kč"));
        EXPECT_EQ(child<QLabel>(w, "lblZisk")->text(), offers::FormatTotal(totals.curZiskCelkem, "Kč"));
        EXPECT_EQ(child<QLabel>(w, "lblCelkemNC")->text(), offers::FormatTotal(totals.curNCBDPHCelkem, "Kč"));
        // Typing in the grid searches the current column.
        key(w, Qt::Key_F11);
        grid->setCurrentIndex(grid->model()->index(0, 3));
        typeText(w, QStringLiteral("l"));
        auto* search = child<QLineEdit>(w, "edtHledat");
        ASSERT_EQ(QApplication::focusWidget(), search);
        QTest::keyClicks(search, QStringLiteral("EP"));
        EXPECT_EQ(grid->currentIndex().row(), 1);
        key(w, Qt::Key_Tab);
        EXPECT_FALSE(search->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        checked = true;
        // Nothing changed: Esc leaves without a question.
        key(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Celkem FROM Nabidky")),
                     pricing::Quantise(totals.curCelkemZaDokladSDPH, 2));
}

TEST_F(OfferCardWindowTest, ChangedCardAsksBeforeLeavingAndEmptyDescriptionIsRefused) {
    ui::QtOfferCard qtCard(session, {}, nullptr);
    views.card = &qtCard;
    port.answer(false);
    port.answer(true);
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        onModal("TfrmPolozkaNab", [](QWidget* d) {
            key(d, Qt::Key_Return); // no description
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edtPopis"));
            typeText(d, QStringLiteral("Doprava"));
            key(d, Qt::Key_Return);
        });
        key(w, Qt::Key_F2);
        key(w, Qt::Key_Escape); // No: stays
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_Escape); // Yes: leaves
    });
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(port.shown(), (QStringList{QStringLiteral("information: Musíte vyplnit popis položky."),
                                         QStringLiteral("question: Opustit doklad bez uložení ?"),
                                         QStringLiteral("question: Opustit doklad bez uložení ?")}));
    EXPECT_EQ(count(QStringLiteral("Nabidky")), 0);
}

// A new or copied offer shows its automatic number whole; released, the field takes a
// typed number of at most ten characters.
TEST_F(OfferCardWindowTest, AutomaticNumberIsShownWholeAndATypedOneKeepsItsLimit) {
    const qint64 stored = storeOffer(QStringLiteral("Vzor"), {});
    ui::QtOfferCard qtCard(session, {}, nullptr);
    views.card = &qtCard;
    for (const OfferEditMode mode : {OfferEditMode::New, OfferEditMode::Copy}) {
        makeCurrent(stored);
        bool checked = false;
        onModal("TfrmNabidkaKart", [&](QWidget* w) {
            checked = true;
            auto* number = child<QLineEdit>(w, "edtDoklad");
            EXPECT_EQ(number->text(), QStringLiteral("<automaticky>"));
            EXPECT_TRUE(number->isReadOnly());
            EXPECT_TRUE(test::textShownWhole(number));
            port.answer(true);
            child<QToolButton>(w, "btnZrusitCislo")->click();
            ASSERT_FALSE(number->isReadOnly());
            EXPECT_EQ(number->text(), QString());
            QTest::keyClicks(number, QStringLiteral("NB-2026-0001"));
            EXPECT_EQ(number->text(), QStringLiteral("NB-2026-00"));
            port.answer(true); // leave without saving
            key(w, Qt::Key_Escape);
        });
        EXPECT_FALSE(EditOffer(session, mode, views));
        EXPECT_TRUE(checked);
    }
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              (QStringList{QStringLiteral("Opravdu chcete zrušit automatické číslo dokladu ?"),
                           QStringLiteral("Opustit doklad bez uložení ?"),
                           QStringLiteral("Opravdu chcete zrušit automatické číslo dokladu ?"),
                           QStringLiteral("Opustit doklad bez uložení ?")}));
}

TEST_F(OfferCardWindowTest, TemplateAddedInTheListAndChosen) {
    session.agenda.execute(QStringLiteral("DELETE FROM NabSablony"));
    std::optional<ui::ChosenTemplate> chosen;
    onModal("TfrmSablony", [&](QWidget* list) {
        EXPECT_FALSE(child<QPushButton>(list, "btnOK")->isEnabled());
        // A list like the others: no row numbers.
        EXPECT_FALSE(child<QTableView>(list, "grSablony")->verticalHeader()->isVisible());
        onModal("TfrmSablonyDetail", [](QWidget* d) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edtZkratka"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" std "));
            EXPECT_EQ(child<QLineEdit>(d, "edtZkratka")->text(), QStringLiteral(" STD "));
            key(d, Qt::Key_Tab);
            typeText(d, QStringLiteral("Standardní"));
            key(d, Qt::Key_Tab);
            typeText(d, QStringLiteral("Cenová nabídka"));
            key(d, Qt::Key_Return);
        });
        key(list, Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
        if (!child<QPushButton>(list, "btnOK")->isEnabled()) {
            ADD_FAILURE() << "no template to choose";
            static_cast<QDialog*>(list)->reject();
            return;
        }
        key(list, Qt::Key_Return);
    });
    chosen = ui::SelectTemplate(session, nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->code, QStringLiteral("STD"));
    EXPECT_EQ(chosen->texts.Nadpis, QStringLiteral("Cenová nabídka"));
    EXPECT_EQ(text(QStringLiteral("SELECT Nazev FROM NabSablony WHERE Zkratka = 'STD'")),
              QStringLiteral("Standardní"));
}

TEST_F(OfferCardWindowTest, HistoryOfANewOfferWaitsForItsFirstSave) {
    ui::QtOfferCard qtCard(session, {}, nullptr);
    views.card = &qtCard;
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        QTest::mouseClick(child<QPushButton>(w, "btnHistorie"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "information: Historie akcí je k dispozici až po uložení nabídky.")});
}

// F3 in the item dialog edits its identifiers; F3 on the card breaks the
// offer down by them and "Označit v nabídce" marks the items carrying one.
TEST_F(OfferCardWindowTest, IdentifiersOfAnItemAndTheOffersBreakdown) {
    rawSql("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES ('LED', 'LED technologie', 0)");
    ui::QtOfferCard qtCard(session, {}, nullptr);
    views.card = &qtCard;
    bool done = false;
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        for (const char* popis : {"Svítidlo", "Montáž"}) {
            onModal("TfrmPolozkaNab", [&, popis](QWidget* d) {
                typeText(d, QString::fromUtf8(popis));
                if (QLatin1String(popis) == QLatin1String("Svítidlo")) {
                    onModal("TfrmEditorIdentif", [](QWidget* editor) {
                        onModal("TfrmSezIdentif", [](QWidget* list) {
                            auto* grid = child<QTableView>(list, "grSezIdentif");
                            grid->setCurrentIndex(grid->model()->index(0, 0));
                            QTest::keyClick(grid, Qt::Key_Return);
                        });
                        child<QPushButton>(editor, "btnPridat")->click();
                        child<QPushButton>(editor, "btnOK")->click();
                    });
                    key(d, Qt::Key_F3);
                    EXPECT_EQ(child<QLineEdit>(d, "edtIdentif")->text(), QStringLiteral("_LED_"));
                }
                key(d, Qt::Key_F11);
                typeText(d, QStringLiteral("100"));
                key(d, Qt::Key_Return);
            });
            key(w, Qt::Key_F2);
        }
        auto* grid = child<QTableView>(w, "grPolozky");
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(cell(grid, 0, "Identif"), QStringLiteral("_LED_"));

        onModal("TfrmRozpisIdentif", [](QWidget* b) {
            auto* rows = child<QTableWidget>(b, "grRozpis");
            ASSERT_EQ(rows->rowCount(), 1);
            EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("LED"));
            EXPECT_EQ(rows->item(0, 3)->text(), QStringLiteral("100,00 "));
            child<QPushButton>(b, "btnOznacit")->click();
        });
        key(w, Qt::Key_F3);
        EXPECT_EQ(child<QLabel>(w, "lblOznaceno")->text(), QStringLiteral(" Označeno 1 z 2 "));
        // "součet ozn." sums the marked item under its own columns.
        auto* footer = child<ui::GridFooter>(w, "grSoucetOzn");
        EXPECT_FALSE(footer->isVisible());
        child<QCheckBox>(w, "chkSoucetOzn")->click();
        EXPECT_TRUE(footer->isVisible());
        const auto column = [](const char* field) {
            const auto& cols = OfferItemModel::Columns();
            for (int c = 0; c < static_cast<int>(cols.size()); ++c)
                if (cols[c].field == QLatin1String(field))
                    return c;
            return -1;
        };
        EXPECT_EQ(footer->text(column("PCBDPHPOL")), QStringLiteral("100,00 "));
        EXPECT_EQ(footer->text(column("PCSDPHPOL")), QStringLiteral("121,00 "));
        EXPECT_EQ(footer->text(column("Popis")), QString());
        done = true;
        key(w, Qt::Key_F12, Qt::ShiftModifier);
    });
    ASSERT_TRUE(EditOffer(session, OfferEditMode::New, views));
    EXPECT_TRUE(done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NabPolozky WHERE Identif = '_LED_'")), 1);
}

// Typing in the documents list finds a link by its description; Tab closes
// the box and gives the list the keys back.
TEST_F(OfferCardWindowTest, TypingInTheDocumentsFindsALink) {
    const qint64 id = storeOffer(QStringLiteral("Dokumenty"), {});
    for (const char* popis : {"Výkres", "Smlouva", "Situace"})
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, :P, '/tmp/x.pdf')"),
            {{QStringLiteral("C"), id}, {QStringLiteral("P"), QString::fromUtf8(popis)}});
    makeCurrent(id);
    ui::QtOfferCard qtCard(session, {}, nullptr);
    views.card = &qtCard;
    bool checked = false;
    onModal("TfrmNabidkaKart", [&](QWidget* w) {
        child<QTabWidget>(w, "pcNabidka")->setCurrentIndex(4);
        auto* list = child<QListWidget>(w, "lvDokumenty");
        ASSERT_EQ(list->count(), 3);
        list->setFocus();
        list->setCurrentRow(0);
        typeText(w, QStringLiteral("s"));
        auto* find = child<QLineEdit>(w, "edtHledatDokument");
        ASSERT_EQ(QApplication::focusWidget(), find);
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Situace"));
        QTest::keyClicks(find, QStringLiteral("M"));
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Smlouva"));
        key(w, Qt::Key_Tab);
        EXPECT_FALSE(find->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), list);
        checked = true;
        key(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditOffer(session, OfferEditMode::Existing, views));
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace orv::test

// Purchase prices, margins, rabats and profit in every window that shows them:
// shown for a user with the right, gone (caption and value, not just an empty
// box) for one without it, and switched by Ctrl+Q where the window has it.
#include "core/ActionHistory.h"
#include "core/Login.h"
#include "pricelist/Sheets.h"
#include "tests/offers/Fixture.h"
#include "tests/ui/ModalWindows.h"
#include "ui/GridLayout.h"
#include "ui/PriceListModel.h"
#include "ui/TfrmNabidkaKart.h"
#include "ui/TfrmNabidky.h"
#include "ui/TfrmZasoby.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace orv::test {
namespace {

// The window is activated first because key events reach only the active window. Keys go to the
// focused widget, or to the window itself when nothing has focus, so shortcuts of both the widget
// and the window can fire.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, k, m);
}

// The texts of one row's cells in the given columns of a grid whose model names its fields.
QStringList cells(QTableView* grid, int row, const QStringList& fields) {
    // For each field the first column whose FieldNameRole header matches, ignoring case, is taken.
    // A missing field records a failure, and with column -1 the invalid index gives an empty text,
    // so the list still has one entry per field.
    QStringList out;
    const QAbstractItemModel* model = grid->model();
    for (const QString& field : fields) {
        int column = -1;
        for (int c = 0; c < model->columnCount() && column < 0; ++c)
            if (model->headerData(c, Qt::Horizontal, ui::FieldNameRole)
                    .toString()
                    .compare(field, Qt::CaseInsensitive) == 0)
                column = c;
        EXPECT_GE(column, 0) << field.toStdString();
        out << model->index(row, column).data().toString();
    }
    return out;
}

// What one window shows of purchase prices.
struct Purchase {
    QStringList captions; // label texts
    QStringList values;   // object names of the fields and figures
    // The grid cells of purchase figures; empty while hidden.
    std::function<QStringList(QWidget*)> gridCells;
};

// Every label with a caption's text must have the expected visibility, and at least one such label
// must exist, so hiding a caption by changing its text would fail. A missing value widget stops
// the function at once. Grid cells must be non-empty when shown and empty when hidden, and an
// empty list is itself a failure.
void expectPurchase(QWidget* w, const Purchase& p, bool shown, const char* when) {
    for (const QString& caption : p.captions) {
        int found = 0;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == caption) {
                ++found;
                EXPECT_EQ(l->isVisible(), shown) << "caption " << caption.toStdString() << when;
            }
        EXPECT_GT(found, 0) << "no caption " << caption.toStdString();
    }
    for (const QString& name : p.values) {
        auto* v = w->findChild<QWidget*>(name);
        ASSERT_NE(v, nullptr) << name.toStdString();
        EXPECT_EQ(v->isVisible(), shown) << name.toStdString() << when;
    }
    if (p.gridCells) {
        const QStringList texts = p.gridCells(w);
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& t : texts)
            EXPECT_EQ(t.isEmpty(), !shown) << "cell \"" << t.toStdString() << "\"" << when;
    }
}

// A company with one price-list item and one saved offer of it, with a detailed history.
class PurchaseFigureWindows : public OfferFixture {
protected:
    // The stored item's figures agree with each other: 800 plus 25 % is 1000, 1000 less 20 % is
    // 800, and 1000 with 21 % VAT is 1210.
    PurchaseFigureWindows() {
        session.global.open(data.createShared());
        pricelist::InstallPriceList(session);
        EXPECT_EQ(pricelist::PrepareSheets(session), Outcome::Done);
        // sheet is the ID that scalar returns from Sklady. The insert below adds one row per group
        // of that sheet, and the grids read row 0.
        sheet = scalar(QStringLiteral("SELECT ID FROM Sklady"));
        session.agenda.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, "
                           "Marze, Rabat, SazbaDPH) SELECT Sklad, ID, 'Okno 120x150', 800, 1000, 1210, 25, "
                           "20, 21 FROM Skupiny WHERE Sklad = ") +
            QString::number(sheet));
        // The history level is set before storeOffer, so the offer is stored with detailed
        // history.
        settings().historyLevel = HistoryLevel::Detailed;
        OfferItemRow item = PricedItem(QStringLiteral("Okno 120x150"), 800, 1000, 2, 21);
        item.price.Marze = 25;
        item.price.Rabat = 20;
        offer = storeOffer(QStringLiteral("Okna Brno"), {item});
    }

    // The price list in browse mode.
    void priceList(const std::function<void(QWidget*)>& inside) {
        // The sheet is made active before showing, so the grid opens on the inserted item. onModal
        // closes the window after inside, and ShowPriceList returns then.
        ui::TfrmZasoby window(session);
        window.browser().state().activeSheetId = sheet;
        onModal("TfrmZasoby", [inside](QWidget* w) {
            inside(w);
            child<QPushButton>(w, "btnZavrit")->click();
        });
        window.ShowPriceList(pricelist::PriceListMode::Browse, false, pricelist::PriceListPhase::Normal);
    }
    // The offer card over the saved offer.
    void offerCard(const std::function<void(QWidget*)>& inside) {
        // views.card points at this card only for EditOffer and is set back to the fixture's card
        // afterwards, because qtCard goes out of scope when the method returns.
        ui::QtOfferCard qtCard(session, {}, nullptr);
        views.card = &qtCard;
        makeCurrent(offer);
        onModal("TfrmNabidkaKart", [inside](QWidget* w) {
            inside(w);
            // Esc goes through key, so it reaches the card's focused widget.
            key(w, Qt::Key_Escape);
        });
        EditOffer(session, OfferEditMode::Existing, views);
        views.card = &card;
    }
    // Rejecting the dialog ends OpenOfferList.
    void offerList(const std::function<void(QWidget*)>& inside) {
        ui::TfrmNabidky window(session);
        onModal("TfrmNabidky", [inside](QWidget* w) {
            inside(w);
            static_cast<QDialog*>(w)->reject();
        });
        window.OpenOfferList();
    }

    qint64 sheet = 0;
    qint64 offer = 0;
};

TEST_F(PurchaseFigureWindows, HiddenWithoutTheRightAndSwitchedByCtrlQ) {
    // ctrlQ says whether the window handles Ctrl+Q; the offer sums window does not.
    struct Case {
        const char* name;
        Purchase purchase;
        bool ctrlQ;
        // Opens the window, runs `inside` on it while it is up and closes it.
        std::function<void(const std::function<void(QWidget*)>& inside)> open;
    };
    // Inner windows are reached inside the outer window's callback. onModal is set up for the
    // inner window first, then the key or click opens it, and the outer window closes after the
    // inner one returns.
    const Case cases[] = {
        {"offer card totals and item grid",
         {{QStringLiteral("Celkový zisk"), QStringLiteral("Celkem nákupní cena")},
          {QStringLiteral("lblZisk"), QStringLiteral("lblCelkemNC")},
          [](QWidget* w) {
              return cells(child<QTableView>(w, "grPolozky"), 0,
                           {QStringLiteral("Marze"), QStringLiteral("Rabat"), QStringLiteral("NakCena"),
                            QStringLiteral("NakCenaPol"), QStringLiteral("ZiskMJ"),
                            QStringLiteral("ZiskPol")});
          }},
         true,
         [this](const auto& inside) { offerCard(inside); }},
        {"offer item dialog",
         {{QStringLiteral("Nákupní cena bez DPH (F9)"), QStringLiteral("Marže % (F5)"),
           QStringLiteral("Rabat % (F6)"), QStringLiteral("Zisk za m.j."), QStringLiteral("Zisk za položku")},
          {QStringLiteral("edtNakCena"), QStringLiteral("btnKalkNakCena"), QStringLiteral("edtMarze"),
           QStringLiteral("edtRabat"), QStringLiteral("lblZiskMJ"), QStringLiteral("lblZiskPol")},
          {}},
         true,
         [this](const auto& inside) {
             offerCard([inside](QWidget* card) {
                 onModal("TfrmPolozkaNab", [inside](QWidget* d) {
                     inside(d);
                     static_cast<QDialog*>(d)->reject();
                 });
                 // Return on the card opens the item dialog for the current item.
                 key(card, Qt::Key_Return);
             });
         }},
        {"price list grid",
         {{},
          {},
          [](QWidget* w) { return cells(child<QTableView>(w, "grZasoby"), 0, {QStringLiteral("NakCena")}); }},
         true,
         [this](const auto& inside) { priceList(inside); }},
        {"price list item card",
         {{QStringLiteral("Nákupní cena bez DPH"), QStringLiteral("Pevná marže"),
           QStringLiteral("Pevný rabat"), QStringLiteral("Skutečnost")},
          {QStringLiteral("curNakCena"), QStringLiteral("curMarze"), QStringLiteral("curRabat"),
           QStringLiteral("curMarzeSkut"), QStringLiteral("curRabatSkut"),
           QStringLiteral("chckPrepocitatCenu"), QStringLiteral("cbxTypHodnoty"), QStringLiteral("panZisk")},
          {}},
         true,
         [this](const auto& inside) {
             priceList([inside](QWidget* list) {
                 onModal("TfrmKartaZasoby", [inside](QWidget* c) {
                     inside(c);
                     child<QPushButton>(c, "btnStorno")->click();
                 });
                 child<QPushButton>(list, "btnOpravit")->click();
             });
         }},
        {"offer list",
         {{},
          {},
          [](QWidget* w) { return cells(child<QTableView>(w, "grNabidky"), 0, {QStringLiteral("Zisk")}); }},
         true,
         [this](const auto& inside) { offerList(inside); }},
        {"offer sums",
         {{QStringLiteral("Celkem zisk")}, {QStringLiteral("lblCelkemZisk")}, {}},
         false,
         [this](const auto& inside) {
             offerList([inside](QWidget* list) {
                 onModal("TfrmSoucetCen", [inside](QWidget* s) {
                     inside(s);
                     child<QPushButton>(s, "btnZavrit")->click();
                 });
                 child<QAction>(list, "acSoucet")->trigger();
             });
         }},
        {"offer history",
         {{QStringLiteral("Celkem nákupní cena"), QStringLiteral("Celkový zisk")},
          {QStringLiteral("edtCelkemNC"), QStringLiteral("edtZisk")},
          {}},
         true,
         [this](const auto& inside) {
             offerList([inside](QWidget* list) {
                 onModal("TfrmHistoryAction", [inside](QWidget* h) {
                     inside(h);
                     child<QPushButton>(h, "btnZavrit")->click();
                 });
                 child<QAction>(list, "acHistorieAkci")->trigger();
             });
         }},
    };
    for (const Case& c : cases) {
        // Each window is checked for a user with the right and for one without it.
        for (const bool right : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (right ? " with the right" : " without the right"));
            // As the program starts: the right and the profile decide.
            session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = right;
            // LoadProgramSettings runs after the right changes, so visibility is worked out
            // afresh, and port.clear() drops the previous pass's questions.
            LoadProgramSettings(*programSettings);
            port.clear();
            bool ran = false;
            c.open([&](QWidget* w) {
                ran = true;
                expectPurchase(w, c.purchase, right, " at the start");
                if (!c.ctrlQ)
                    return;
                // The yes is queued before the key because the confirmation question comes during
                // it.
                port.answer(true);
                key(w, Qt::Key_Q, Qt::ControlModifier);
                // Ctrl+Q leaves the figures hidden in both passes. With the right, the question is
                // confirmed; without it, nothing was shown, so nothing changes.
                expectPurchase(w, c.purchase, false, " after Ctrl+Q");
                if (right) {
                    port.answer(true);
                    key(w, Qt::Key_Q, Qt::ControlModifier);
                    // A second confirmed Ctrl+Q shows the figures again, ending where the pass
                    // began.
                    expectPurchase(w, c.purchase, true, " after Ctrl+Q twice");
                }
            });
            EXPECT_TRUE(ran);
            // With the right Ctrl+Q asks each time; without it nothing is asked and nothing shows.
            const QStringList asked = port.texts(ScriptedPort::Kind::Question);
            if (c.ctrlQ && right)
                EXPECT_EQ(asked,
                          (QStringList{
                              QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?"),
                              QStringLiteral("Opravdu chcete zapnout zobrazování nákupních cen a zisku ?")}));
            else
                EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
            // The session's flag ends as the right set it: toggled twice with the right, and never
            // turned on without it.
            EXPECT_EQ(session.purchasePricesVisible, right);
        }
    }
}

// The item dialog's purchase keys lead nowhere while the fields are hidden.
TEST_F(PurchaseFigureWindows, HiddenPurchaseFieldsTakeNoKeys) {
    // F9, F5 and F6 are the keys named in the captions of edtNakCena, edtMarze and edtRabat. With
    // those fields hidden, none of the keys may move the focus to them.
    session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = false;
    LoadProgramSettings(*programSettings);
    bool ran = false;
    offerCard([&](QWidget* card) {
        onModal("TfrmPolozkaNab", [&](QWidget* d) {
            ran = true;
            for (Qt::Key k : {Qt::Key_F9, Qt::Key_F5, Qt::Key_F6}) {
                key(d, k);
                const QString focused = QApplication::focusWidget()->objectName();
                EXPECT_NE(focused, QStringLiteral("edtNakCena"));
                EXPECT_NE(focused, QStringLiteral("edtMarze"));
                EXPECT_NE(focused, QStringLiteral("edtRabat"));
            }
            static_cast<QDialog*>(d)->reject();
        });
        key(card, Qt::Key_Return);
    });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace orv::test

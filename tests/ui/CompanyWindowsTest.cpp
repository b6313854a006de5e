#include "core/ActionHistory.h"
#include "core/Companies.h"
#include "core/db/Connection.h"
#include "offers/Offer.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ShownWhole.h"
#include "ui/TfrmHistoryAction.h"
#include "ui/TfrmSeznamFirem.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::ui;
using test::ScriptedPort;

namespace {

class NoDialogs : public CompanyListViews {
public:
    Outcome exec(CompanyList&) override { return Outcome::Closed; }
    std::optional<QString> askText(const QString&, const QString&) override { return typed; }
    std::optional<DataFolderChoice> chooseDataFolder(const QString&) override { return std::nullopt; }
    void showProgramSettings() override {}
    void shutDown() override {}
    std::optional<QString> typed;
};

class CompanyWindowFixture : public ::testing::Test {
protected:
    CompanyWindowFixture() : session(port) {
        session.dataFolder = data.path();
        session.programFolder = data.path();
        QDir().mkpath(session.lockFolder());
        data.createShared();
        for (const auto& [file, name] : {std::pair{"Firma1.MDB", "Zeta"}, std::pair{"Firma2.MDB", "Alfa"}}) {
            db::Connection c;
            c.open(data.createCompany(QLatin1String(file)));
            c.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'x')"),
                      {{QStringLiteral("H"), QString::fromUtf8(name)}});
        }
    }
    QPushButton* button(QWidget& w, const char* name) {
        return w.findChild<QPushButton*>(QLatin1String(name));
    }

    ScriptedPort port;
    test::TempData data;
    Session session;
    NoDialogs dialogs;
};

TEST_F(CompanyWindowFixture, CompanyListShowsTheRowsAndItsButtonsFollowThem) {
    CompanyList list(session, dialogs);
    list.build();
    TfrmSeznamFirem window(list, port);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Seznam firem"));
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grSeznamFirem"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Název firmy"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Databáze"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("FIRMA2.MDB"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("edtSlozkaData"))->text(), data.path());
    EXPECT_TRUE(window.findChild<QLineEdit*>(QStringLiteral("edtSlozkaData"))->isReadOnly());
    EXPECT_TRUE(button(window, "btnPridatDemo")->isVisible());
    EXPECT_EQ(button(window, "btnPridatDemo")->toolTip(), QStringLiteral("Přidat demonstrační firmu"));
    EXPECT_EQ(button(window, "btnOpravitDB")->text(), QStringLiteral("Opravit databáze"));
    EXPECT_EQ(button(window, "btnVyberDatSlozky")->toolTip(),
              QStringLiteral("Změnit umístění datové složky"));

    // The sample company added from its template hides the button.
    QDir().mkpath(data.path() + QStringLiteral("Res"));
    data.createCompany(QStringLiteral("Res/0003.res"));
    QTest::mouseClick(button(window, "btnPridatDemo"), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(button(window, "btnPridatDemo")->isVisible());
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();

    // Deleting the last companies leaves "Otevřít", "Vyjmout" and "Opravit databáze" disabled.
    dialogs.typed = QStringLiteral("chci nenávratně smazat firmu");
    for (int i = 0; i < 3; ++i) {
        grid->setCurrentCell(0, 0);
        port.answer(true);
        QTest::mouseClick(button(window, "btnVyjmout"), Qt::LeftButton);
    }
    EXPECT_EQ(grid->rowCount(), 0);
    for (const char* name : {"btnOk", "btnVyjmout", "btnOpravitDB"})
        EXPECT_FALSE(button(window, name)->isEnabled()) << name;
    EXPECT_TRUE(button(window, "btnPridat")->isEnabled());
}

TEST_F(CompanyWindowFixture, OkAndDoubleClickCloseWithTheChosenRowAndEscWithTwo) {
    CompanyList list(session, dialogs);
    list.build();
    {
        TfrmSeznamFirem window(list, port);
        window.show();
        auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grSeznamFirem"));
        grid->setCurrentCell(1, 0);
        QTest::mouseClick(button(window, "btnOk"), Qt::LeftButton);
        EXPECT_EQ(window.outcome(), Outcome::Chosen);
        EXPECT_EQ(list.current()->soubor, QStringLiteral("FIRMA1.MDB"));
    }
    {
        TfrmSeznamFirem window(list, port);
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(window.outcome(), Outcome::Closed);
    }
}

// The history window over an offer saved twice: first at the basic level,
// then with its header and items.
TEST_F(CompanyWindowFixture, HistoryListsTheActionsAndPreviewsTheSavedState) {
    db::Connection& agenda = session.agenda;
    agenda.open(data.file(QStringLiteral("Firma1.MDB")));
    HistoryEntry basic;
    basic.objectId = 5;
    basic.userName = QStringLiteral("Novák");
    // As the offer's save writes it, the longest state text included.
    basic.description = QStringLiteral("Stav: %1, Celkem s DPH: 1 210,00 Kč").arg(offers::OfferStateText(1));
    basic.when = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    ASSERT_TRUE(AddAction(agenda, basic, port));

    SnapshotTable header{QStringLiteral("Nabidky"),
                         {QStringLiteral("Doklad"), QStringLiteral("Popis"), QStringLiteral("IDStav"),
                          QStringLiteral("AdrNazev"), QStringLiteral("Celkem"), QStringLiteral("CelkemNC")},
                         {},
                         {{QStringLiteral("NB00005"), QStringLiteral("Okna Brno"), 1,
                           QStringLiteral("Stavby a.s."), 1234.5, 1234567.8}}};
    const QStringList columns = {QStringLiteral("Poradi"),    QStringLiteral("Popis"),
                                 QStringLiteral("PocetMJ"),   QStringLiteral("PCBDPHMJ"),
                                 QStringLiteral("Nadpisova"), QStringLiteral("Textova")};
    SnapshotTable items{QStringLiteral("NabPolozky"), columns, {}, {}};
    items.rows = {{1, QStringLiteral("Okna"), 0.0, 0.0, 1, 0},
                  {2, QStringLiteral("Okno 120x150"), 3.0, 1000.0, 0, 0},
                  {3, QStringLiteral("Montáž dle dohody"), 1.0, 5.0, 0, 1}};
    HistoryEntry detailed = basic;
    detailed.action = HistoryAction::Changed;
    detailed.when = QDateTime(QDate(2026, 3, 4), QTime(14, 30));
    detailed.header = header;
    detailed.items = items;
    ASSERT_TRUE(AddAction(agenda, detailed, port));

    session.purchasePricesVisible = true;
    TfrmHistoryAction window(session);
    bool checked = false;
    QTimer::singleShot(0, &window, [&] {
        checked = true;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Historie akcí"));
        auto* list = window.findChild<QTableWidget*>(QStringLiteral("grList"));
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->currentRow(), 1) << "starts on the newest action";
        EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("02.03.2026"));
        EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("09:05"));
        EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Přidání"));
        EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("Změna"));
        EXPECT_EQ(list->item(1, 3)->text(), QStringLiteral("Novák"));
        auto* detail = window.findChild<QStackedWidget*>(QStringLiteral("pcDetail"));
        EXPECT_EQ(detail->currentIndex(), 1);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblNahled"))->text(),
                  QStringLiteral("Náhled na nabídku NB00005 k 04.03.2026 14:30 hod."));
        const auto text = [&](const char* name) {
            return window.findChild<QLineEdit*>(QLatin1String(name))->text();
        };
        EXPECT_EQ(text("edtPopis"), QStringLiteral("Okna Brno"));
        EXPECT_EQ(text("edtAdrNazev"), QStringLiteral("Stavby a.s."));
        EXPECT_EQ(text("edtStav"), offers::OfferStateText(1));
        EXPECT_TRUE(text("edtCelkem").startsWith(QStringLiteral("1")));
        EXPECT_TRUE(text("edtCelkem").endsWith(QStringLiteral("234,50 Kč")))
            << text("edtCelkem").toStdString();
        auto* grid = window.findChild<QTableWidget*>(QStringLiteral("grNabidkaItems"));
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Popis položky"));
        EXPECT_TRUE(grid->item(0, 0)->font().bold()) << "heading";
        EXPECT_FALSE(grid->item(1, 0)->font().bold());
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("3,0000"));
        for (int row : {0, 2}) {
            EXPECT_FALSE(grid->item(row, 0)->text().isEmpty()) << row;
            EXPECT_TRUE(grid->item(row, 1)->text().isEmpty()) << row;
            EXPECT_TRUE(grid->item(row, 3)->text().isEmpty()) << row;
        }
        // Every cell of the list and of the items, and every sum, whole.
        for (QTableWidget* table : {list, grid})
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    EXPECT_TRUE(test::cellShownWhole(table, table->model()->index(r, c)))
                        << table->objectName().toStdString() << " " << r << "," << c << " "
                        << table->item(r, c)->text().toStdString();
        for (const char* name : {"edtCelkemNC", "edtZisk", "edtCelkemBDPH", "edtCelkem"})
            EXPECT_TRUE(test::textShownWhole(window.findChild<QLineEdit*>(QLatin1String(name)))) << name;
        // Purchase prices follow Ctrl+Q.
        auto* purchase = window.findChild<QLineEdit*>(QStringLiteral("edtCelkemNC"));
        EXPECT_TRUE(purchase->isVisible());
        port.answer(true);
        auto* shnc = window.findChild<QAction*>(QStringLiteral("acSHNC"));
        ASSERT_NE(shnc, nullptr);
        EXPECT_EQ(shnc->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        shnc->trigger();
        EXPECT_FALSE(purchase->isVisible());

        // The basic action has nothing to show.
        list->setCurrentCell(0, 0);
        EXPECT_EQ(detail->currentIndex(), 0);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblNahledNeniKDispozici"))->text(),
                  QStringLiteral("Náhled není k dispozici."));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnZavrit")), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowHistory(agenda, window, HistoryObject::Offer, 5));
    EXPECT_TRUE(checked);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "question: Opravdu chcete vypnout zobrazování nákupních cen a zisku ?")});
}

} // namespace

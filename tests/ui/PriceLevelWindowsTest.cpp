// The windows of price levels and groups driven through their object names, opened by their logic
// over a company database.
#include "ui/PriceLevelWindows.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Query.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/ItemCard.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/ui/ModalWindows.h"
#include "tests/support/TempData.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmKartaZasoby.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::pricelist;
using namespace orv::ui;

namespace {

using test::child;
using test::onModal;

QString header(QTableView* grid, int column) {
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

class PriceLevelWindowsFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    PriceLevelWindowsFixture()
        : OpenedCompany(test::CompanyOptions().withStampsInSession()
                            .withInstall([](Session& s) { InstallPriceList(s); })),
          dialogs(nullptr, port) {
    }

    qint64 addLevel(const char* code, double value, bool computed) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                "VychCena) VALUES (:Z, :P, :H, False, :Pr, 0, 0, 0)"),
            {{QStringLiteral("Z"), QString::fromUtf8(code)},
             {QStringLiteral("P"), QStringLiteral("hladina ") + QString::fromUtf8(code)},
             {QStringLiteral("H"), value},
             {QStringLiteral("Pr"), computed}});
        return session.agenda.lastInsertId();
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }

    PriceLevelDialogs dialogs;
};

TEST_F(PriceLevelWindowsFixture, TheLevelListManagesLevelsThroughTheCard) {
    addLevel("VIP", 10, true);
    onModal("TfrmCenHlad", [this](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TfrmCenHlad"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cenové hladiny"));
        auto* grid = child<QTableView>(w, "grCenHlad");
        EXPECT_EQ(header(grid, 0), QStringLiteral("Zkratka"));
        EXPECT_EQ(header(grid, 1), QStringLiteral("Popis cenové hladiny"));
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isVisible()); // not choosing
        EXPECT_TRUE(child<QLabel>(w, "pnlNapoveda")->isVisible());
        EXPECT_EQ(child<QPushButton>(w, "btnPridat")->text(), QStringLiteral("&Přidat"));

        // "Přidat": a fixed level hides its value, type and base.
        onModal("TfrmCenHladDetail", [this](QWidget* card) {
            EXPECT_EQ(card->objectName(), QStringLiteral("TfrmCenHladDetail"));
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Cenová hladina"));
            EXPECT_FALSE(child<QCheckBox>(card, "chckPrevzato")->isVisible());
            child<QLineEdit>(card, "edtZkratka")->setText(QStringLiteral("vip"));
            child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Dealer"));
            EXPECT_TRUE(child<NumberEdit>(card, "curHodnota")->isVisible());
            child<QCheckBox>(card, "chckFixni")->setChecked(true);
            EXPECT_FALSE(child<NumberEdit>(card, "curHodnota")->isVisible());
            EXPECT_FALSE(child<QComboBox>(card, "cbxTyp")->isVisible());
            child<QPushButton>(card, "btnOK")->click();
            // A duplicate whatever the case: the card stays open.
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning),
                      QStringList{QStringLiteral("Zkratka \"vip\" již v seznamu existuje, zadejte jinou.")});
            child<QLineEdit>(card, "edtZkratka")->setText(QStringLiteral("DEALER"));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QPushButton>(w, "btnPridat")->click();
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(cell(grid, grid->currentIndex().row(), 0), QStringLiteral("DEALER"));

        // Enter opens the current level's card outside choose mode.
        onModal("TfrmCenHladDetail", [](QWidget* card) {
            EXPECT_EQ(child<QLineEdit>(card, "edtZkratka")->text(), QStringLiteral("DEALER"));
            EXPECT_TRUE(child<QCheckBox>(card, "chckFixni")->isChecked());
            child<QPushButton>(card, "btnStorno")->click();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        child<QPushButton>(w, "btnStorno")->click();
    });
    EXPECT_EQ(ShowPriceLevels(session, dialogs.views(), PriceLevelListMode::Browse, {}, true),
              Outcome::Closed);
    EXPECT_EQ(text(QStringLiteral("SELECT Popis || '/' || Prepocitat FROM CenHlad WHERE Zkratka = 'DEALER'")),
              QStringLiteral("Dealer/0"));
}

TEST_F(PriceLevelWindowsFixture, ChoosingALevelWithoutManaging) {
    addLevel("A", 10, true);
    const qint64 b = addLevel("B", 5, true);
    onModal("TfrmCenHlad", [](QWidget* w) {
        for (const char* hidden : {"btnPridat", "btnOpravit", "btnVyjmout", "btnObnovit", "pnlNapoveda"})
            EXPECT_FALSE(child<QWidget>(w, hidden)->isVisible()) << hidden;
        EXPECT_TRUE(child<QPushButton>(w, "btnOK")->isVisible());
        auto* grid = child<QTableView>(w, "grCenHlad");
        EXPECT_EQ(cell(grid, grid->currentIndex().row(), 0), QStringLiteral("B")); // positioned on the code
        QTest::keyClick(grid, Qt::Key_Return);
    });
    PriceLevel chosen;
    EXPECT_EQ(ShowPriceLevels(session, dialogs.views(), PriceLevelListMode::Pick, QStringLiteral("b"), false,
                              &chosen),
              Outcome::Chosen);
    EXPECT_EQ(chosen.id, b);
}

TEST_F(PriceLevelWindowsFixture, TheGroupCardAddsAndEditsLevelRows) {
    addLevel("SL", 10, true);
    addLevel("FIX", 0, false);
    onModal("TfrmCenSkup", [this](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TfrmCenSkup"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cenové skupiny"));
        EXPECT_EQ(header(child<QTableView>(w, "grCenSkup"), 1), QStringLiteral("Popis cenové skupiny"));
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnOpravit")->isEnabled()); // no group yet

        onModal("TfrmCenSkupDetail", [this](QWidget* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Karta cenové skupiny"));
            EXPECT_FALSE(child<QGroupBox>(card, "gbCenHlad")->isVisible()); // no rows yet
            EXPECT_TRUE(child<QCheckBox>(card, "chckVlastni")->isChecked());
            EXPECT_FALSE(child<NumberEdit>(card, "curMarze")->isEnabled());
            child<QLineEdit>(card, "edtZkratka")->setText(QStringLiteral("VO"));
            child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Velkoobchod"));

            // Both levels in turn from the level list (choose with manage).
            for (int row : {1, 0}) {
                onModal("TfrmCenHlad", [row](QWidget* list) {
                    EXPECT_TRUE(child<QPushButton>(list, "btnOK")->isVisible());
                    EXPECT_TRUE(child<QPushButton>(list, "btnPridat")->isVisible());
                    auto* grid = child<QTableView>(list, "grCenHlad");
                    grid->setCurrentIndex(grid->model()->index(row, 0));
                    QTest::keyClick(grid, Qt::Key_Return);
                });
                child<QPushButton>(card, "btnPridatHladinu")->click();
            }
            auto* rows = child<QTableWidget>(card, "grCenHladAdd");
            EXPECT_TRUE(child<QGroupBox>(card, "gbCenHlad")->isVisible());
            ASSERT_EQ(rows->rowCount(), 2);
            EXPECT_EQ(rows->item(0, 1)->text(), QStringLiteral("SL")); // the list is in code order: FIX, SL
            EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("P"));
            EXPECT_EQ(rows->item(1, 2)->text(), QStringLiteral("[fixní]"));

            // "Upravit": the row gets values of its own.
            rows->setCurrentCell(0, 1);
            onModal("TfrmCenHladDetail", [](QWidget* levelCard) {
                EXPECT_TRUE(child<QLineEdit>(levelCard, "edtZkratka")->isReadOnly());
                auto* taken = child<QCheckBox>(levelCard, "chckPrevzato");
                EXPECT_TRUE(taken->isVisible());
                EXPECT_FALSE(child<NumberEdit>(levelCard, "curHodnota")->isEnabled());
                taken->setChecked(false);
                auto* value = child<NumberEdit>(levelCard, "curHodnota");
                EXPECT_TRUE(value->isEnabled());
                value->setValue(7.5);
                // Ticked again, the row shows the level's value; unticked, it keeps it to be changed.
                taken->setChecked(true);
                EXPECT_DOUBLE_EQ(value->value(), 10);
                taken->setChecked(false);
                value->setValue(7.5);
                child<QPushButton>(levelCard, "btnOK")->click();
            });
            child<QPushButton>(card, "btnUpravit")->click();
            EXPECT_EQ(rows->item(0, 0)->text(), QString());
            EXPECT_EQ(rows->item(0, 2)->text(), QStringLiteral("7,50"));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QPushButton>(w, "btnPridat")->click();
        EXPECT_TRUE(child<QPushButton>(w, "btnOpravit")->isEnabled());
        child<QPushButton>(w, "btnStorno")->click();
    });
    EXPECT_EQ(ShowPriceGroups(session, dialogs.views(), PriceGroupListMode::Browse, 0), Outcome::Closed);
    EXPECT_EQ(
        text(QStringLiteral("SELECT group_concat(Zkratka || '=' || Hodnota || '/' || Prevzato, ' ') FROM "
                            "(SELECT * FROM CenSkupPol ORDER BY ID)")),
        QStringLiteral("SL=7.5/0 FIX=0.0/1"));
}

TEST_F(PriceLevelWindowsFixture, TheItemCardChoosesARealGroupAndShowsItsLevels) {
    addLevel("SL", 10, true);
    session.agenda.execute(
        QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('VO', 'x', True)"));
    const qint64 group = session.agenda.lastInsertId();
    session.agenda.execute(
        QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, "
                       "VychCena, Prevzato, Zaok, Prepocitat, SDPH) VALUES (:G, 'SL', 10, 0, 0, "
                       "True, 0, True, False)"),
        {{QStringLiteral("G"), group}});
    const qint64 itemGroup = text(QStringLiteral("SELECT ID FROM Skupiny")).toLongLong();
    const qint64 sheet = text(QStringLiteral("SELECT ID FROM Sklady")).toLongLong();
    session.agenda.execute(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, SazbaDPH, PrCenaBDPH, "
                                          "PrCenaSDPH) VALUES (:S, :G, 'Šroub', 21, 100, 121)"),
                           {{QStringLiteral("S"), sheet}, {QStringLiteral("G"), itemGroup}});
    const qint64 item = session.agenda.lastInsertId();

    db::Query items(session.agenda, QStringLiteral("SELECT * FROM Zasoby"));
    items.open();
    ASSERT_TRUE(items.locate(item));
    session.tableStamps->rememberTableStamp(QStringLiteral("Zasoby"));
    TfrmKartaZasoby card;
    ItemCardCall call;
    call.choosePriceGroup = [this](const QString& code) -> std::optional<qint64> {
        qint64 chosen = 0;
        if (ShowPriceGroups(session, dialogs.views(), PriceGroupListMode::Pick,
                            PriceGroupIdByCode(session.agenda, code), &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen;
    };
    onModal("TfrmKartaZasoby", [](QWidget* w) {
        EXPECT_FALSE(child<QWidget>(w, "panCenHlad")->isVisible());
        onModal("TfrmCenSkup", [](QWidget* list) {
            EXPECT_EQ(list->objectName(), QStringLiteral("TfrmCenSkup"));
            EXPECT_TRUE(child<QPushButton>(list, "btnOK")->isVisible());
            auto* grid = child<QTableView>(list, "grCenSkup");
            Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        });
        child<QPushButton>(w, "btnCenSkup")->click();
        EXPECT_EQ(child<QLineEdit>(w, "edtCenSkup")->text(), QStringLiteral("VO"));
        auto* grid = child<QTableWidget>(w, "grSezCenHlad");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("SL"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("90,0000"));
        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_EQ(OpenItemCard(session, card, {}, items, call), Outcome::Saved);
    EXPECT_EQ(text(QStringLiteral("SELECT CenSkupina FROM Zasoby")), QStringLiteral("VO"));
}

TEST_F(PriceLevelWindowsFixture, ThePriceColumnDialogWantsALevelForTheLevelChoice) {
    const qint64 level = addLevel("VIP", 10, true);
    onModal("TfrmVyberDealerCeny", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Výběr ceny"));
        EXPECT_EQ(child<QGroupBox>(w, "gbCena")->title(), QStringLiteral("Tisknout ve sloupci"));
        EXPECT_FALSE(child<QPushButton>(w, "btnCenHladina")->isEnabled());
        child<QRadioButton>(w, "rbCenHladina")->click();
        EXPECT_TRUE(child<QPushButton>(w, "btnCenHladina")->isEnabled());
        child<QPushButton>(w, "btnOK")->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning),
                  QStringList{QStringLiteral("Vyberte cenovou hladinu.")});
        onModal("TfrmCenHlad",
            [](QWidget* list) { QTest::keyClick(child<QTableView>(list, "grCenHlad"), Qt::Key_Return); });
        child<QPushButton>(w, "btnCenHladina")->click();
        EXPECT_EQ(child<QLineEdit>(w, "edtCenHladina")->text(), QStringLiteral("VIP"));
        child<QPushButton>(w, "btnOK")->click();
    });
    QString code;
    const std::optional<ChosenPriceColumn> chosen =
        ChoosePriceColumn(session, dialogs.views(), QStringLiteral("Tisknout ve sloupci"), &code);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->levelId, level);
    EXPECT_EQ(code, QStringLiteral("VIP"));
}

} // namespace

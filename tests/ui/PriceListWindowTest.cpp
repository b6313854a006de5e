// The price list window "Ceník" and its small windows, driven through their
// object names over a company database.
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/Grids.h"
#include "pricelist/Groups.h"
#include "pricelist/Items.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/PriceListModel.h"
#include "ui/QueryModel.h"
#include "ui/TfrmZasoby.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orv;
using namespace orv::pricelist;
using namespace orv::ui;

using test::child;
using test::onModal;

namespace {

// The texts of one column (by field) in row order.
QStringList columnTexts(QTableView* grid, const QString& field) {
    auto* model = static_cast<PriceListModel*>(grid->model());
    const int column = model->columnOfField(field);
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->text(r, column);
    return out;
}

QString currentText(QTableView* grid, const QString& field) {
    auto* model = static_cast<PriceListModel*>(grid->model());
    return model->text(grid->currentIndex().row(), model->columnOfField(field));
}

void goToRow(QTableView* grid, const QString& field, const QString& text) {
    const int row = static_cast<int>(columnTexts(grid, field).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

void clickSection(QTableView* grid, const QString& field) {
    auto* model = static_cast<PriceListModel*>(grid->model());
    QHeaderView* header = grid->horizontalHeader();
    const int section = model->columnOfField(field);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 6, header->height() / 2));
}

// The background of a row, beside the short text of its "Katalog" cell and
// away from the focus frame of the current cell.
QColor rowColour(QTableView* grid, int row) {
    auto* model = static_cast<PriceListModel*>(grid->model());
    const QRect r = grid->visualRect(model->index(row, model->columnOfField(QStringLiteral("Katalog"))));
    return grid->viewport()->grab().toImage().pixelColor(r.right() - 6, r.center().y());
}

// Two sheets: "List 1" with "Kabely", "Jističe" and its basic group, and
// "Svítidla" with its basic group only.
class PriceListWindowFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    // One run of the program for the profile ANNA: its own user settings.
    std::shared_ptr<UserSettings> settingsRun() {
        auto s = std::make_shared<UserSettings>(session);
        s->profile = [] { return QStringLiteral("ANNA"); };
        return s;
    }
    PriceListWindowFixture()
        : OpenedCompany(test::CompanyOptions().withShared().withStampsInSession()
                            .withInstall([](Session& s) { InstallPriceList(s); })) {
        sheet1 = scalar("SELECT ID FROM Sklady");
        basic1 = scalar("SELECT ID FROM Skupiny");
        kabely = addGroup(sheet1, QStringLiteral("Kabely"), QStringLiteral("KAB"));
        jistice = addGroup(sheet1, QStringLiteral("Jističe"), QStringLiteral("JIS"));
        cyky = addItem(kabely, QStringLiteral("CYKY 3x2,5"), QStringLiteral("K-300"), 1234.5);
        addItem(kabely, QStringLiteral("Šňůra 2x0,75"), QStringLiteral("K-100"), 18.9);
        addItem(kabely, QStringLiteral("Alfa kabel"), QStringLiteral("K-200"), 1234567.891);
        b16 = addItem(jistice, QStringLiteral("Jistič B16"), QStringLiteral("J-16"), 89);
        c10 = addItem(jistice, QStringLiteral("Jistič C10"), QStringLiteral("J-10"), 95, true);
        addItem(basic1, QStringLiteral("Krabice"), QStringLiteral("A-1"), 12);
        session.agenda.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Svítidla', 2)"));
        sheet2 = session.agenda.lastInsertId();
        CreateBasicGroup(session, sheet2);
        addItem(BasicGroupOf(session, sheet2), QStringLiteral("Zářivka 36 W"), QStringLiteral("Z-36"), 150);
        port.clear();
    }

    void makeWindow(UserSettings* settings = nullptr) {
        window = std::make_unique<TfrmZasoby>(session, settings);
        if (!settings) {
            window->browser().state().activeSheetId = sheet1;
            window->browser().state().groupSortField = QStringLiteral("NAZEV");
            window->browser().state().itemSortField = QStringLiteral("POPIS");
        }
    }

    qint64 scalar(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    qint64 scalar(const char* sql) { return scalar(QString::fromUtf8(sql)); }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QString();
    }
    qint64 addGroup(qint64 sheet, const QString& name, const QString& code) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:Sklad, :Nazev, :Kod, 0)"),
            {{QStringLiteral("Sklad"), sheet},
             {QStringLiteral("Nazev"), name},
             {QStringLiteral("Kod"), code}});
        return session.agenda.lastInsertId();
    }
    qint64 addItem(qint64 group, const QString& popis, const QString& katalog, double price,
                   bool chyba = false) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, PrCenaBDPH, NakCena, SazbaDPH, "
                "Chyba) SELECT Sklad, ID, :Popis, :Katalog, :Cena, :Nak, 21, :Chyba FROM Skupiny "
                "WHERE ID = ") +
                QString::number(group),
            {{QStringLiteral("Popis"), popis},
             {QStringLiteral("Katalog"), katalog},
             {QStringLiteral("Cena"), price},
             {QStringLiteral("Nak"), price * 0.8},
             {QStringLiteral("Chyba"), chyba}});
        return session.agenda.lastInsertId();
    }

    QTableView* items() { return child<QTableView>(window.get(), "grZasoby"); }
    QTableView* groups() { return child<QTableView>(window.get(), "grSkupiny"); }
    QTabBar* tabs() { return child<QTabBar>(window.get(), "tcListy"); }
    QWidget* groupPanel() { return child<QWidget>(window.get(), "panSkupiny"); }

    // Opens the window in browse mode, runs `inside` while it is shown and
    // closes it with "Zavřít".
    void browse(std::function<void()> inside) {
        onModal("TfrmZasoby", [this, inside](QWidget* w) {
            inside();
            child<QPushButton>(w, "btnZavrit")->click();
        });
        EXPECT_EQ(window->ShowPriceList(PriceListMode::Browse, false, PriceListPhase::Normal),
                  Outcome::Closed);
    }

    std::unique_ptr<TfrmZasoby> window;
    qint64 sheet1 = 0, sheet2 = 0, basic1 = 0, kabely = 0, jistice = 0;
    qint64 cyky = 0, b16 = 0, c10 = 0;
};

TEST_F(PriceListWindowFixture, OpensOnTheSheetWithItsGroupsAndSwitchesTabs) {
    makeWindow();
    session.purchasePricesVisible = false;
    browse([this] {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Ceník"));
        ASSERT_EQ(tabs()->count(), 2);
        EXPECT_EQ(tabs()->tabText(0), QStringLiteral("List 1"));
        EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Svítidla"));
        EXPECT_EQ(tabs()->currentIndex(), 0);
        EXPECT_TRUE(groupPanel()->isVisible());
        EXPECT_FALSE(child<QPushButton>(window.get(), "btnOK")->isVisible()) << "browse mode has no OK";
        EXPECT_EQ(columnTexts(groups(), "Nazev"),
                  QStringList({QStringLiteral("# Nezařazeno #"), QStringLiteral("Jističe"),
                               QStringLiteral("Kabely")}));

        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        EXPECT_EQ(columnTexts(items(), "Popis"),
                  QStringList({QStringLiteral("Alfa kabel"), QStringLiteral("CYKY 3x2,5"),
                               QStringLiteral("Šňůra 2x0,75")}));
        // Money with a decimal comma and grouped thousands; purchase prices hidden.
        EXPECT_EQ(columnTexts(items(), "PrCenaBDPH"),
                  QStringList(
                      {QStringLiteral("1 234 567,89"), QStringLiteral("1 234,50"), QStringLiteral("18,90")}));
        EXPECT_EQ(columnTexts(items(), "NakCena"), QStringList({QString(), QString(), QString()}));
        EXPECT_EQ(columnTexts(items(), "SazbaDPH").value(0), QStringLiteral("21"));
        goToRow(items(), "Popis", QStringLiteral("CYKY 3x2,5"));

        tabs()->setCurrentIndex(1);
        EXPECT_EQ(window->browser().state().activeSheetId, sheet2);
        EXPECT_EQ(columnTexts(groups(), "Nazev"), QStringList{QStringLiteral("# Nezařazeno #")});
        EXPECT_EQ(columnTexts(items(), "Popis"), QStringList{QStringLiteral("Zářivka 36 W")});

        // Back on the first sheet, its group and item are where they were left.
        tabs()->setCurrentIndex(0);
        EXPECT_EQ(currentText(groups(), "Nazev"), QStringLiteral("Kabely"));
        EXPECT_EQ(currentText(items(), "Popis"), QStringLiteral("CYKY 3x2,5"));
    });
}

TEST_F(PriceListWindowFixture, HidingGroupsShowsTheWholeSheetAndAltSTogglesBack) {
    makeWindow();
    browse([this] {
        QApplication::setActiveWindow(window.get());
        child<QPushButton>(window.get(), "btnSkrytSkupiny")->click();
        EXPECT_FALSE(groupPanel()->isVisible());
        EXPECT_TRUE(child<QPushButton>(window.get(), "btnZobrazitSkupiny")->isVisible());
        EXPECT_EQ(columnTexts(items(), "Popis"),
                  QStringList({QStringLiteral("Alfa kabel"), QStringLiteral("CYKY 3x2,5"),
                               QStringLiteral("Jistič B16"), QStringLiteral("Jistič C10"),
                               QStringLiteral("Krabice"), QStringLiteral("Šňůra 2x0,75")}));

        QTest::keyClick(items(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(groupPanel()->isVisible());
        EXPECT_TRUE(window->browser().state().groupsShown);
        EXPECT_FALSE(child<QPushButton>(window.get(), "btnZobrazitSkupiny")->isVisible());
        QTest::keyClick(items(), Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(groupPanel()->isVisible());
    });
}

// Sheets switch from the keyboard and go round at both ends.
TEST_F(PriceListWindowFixture, CtrlTabAndCtrlPageKeysSwitchSheetsRoundTheEnds) {
    makeWindow();
    browse([this] {
        QApplication::setActiveWindow(window.get());
        items()->setFocus();
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int tab;
        };
        const Step steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_Tab, Qt::ControlModifier, 0}, // past the last: the first
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
            {Qt::Key_PageUp, Qt::ControlModifier, 0},
            {Qt::Key_PageUp, Qt::ControlModifier, 1}, // before the first: the last
            {Qt::Key_PageDown, Qt::ControlModifier, 0},
        };
        for (const Step& step : steps) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : items(), step.key,
                            step.modifiers);
            EXPECT_EQ(tabs()->currentIndex(), step.tab)
                << QKeySequence(step.key | step.modifiers).toString().toStdString();
            EXPECT_EQ(window->browser().state().activeSheetId, step.tab == 0 ? sheet1 : sheet2);
        }
    });
}

// Delete in a list is "Vyjmout", question first; No keeps everything.
TEST_F(PriceListWindowFixture, DeleteKeyAsksTheVyjmoutQuestionOfItsList) {
    makeWindow();
    browse([this] {
        QApplication::setActiveWindow(window.get());
        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        struct Case {
            std::function<QTableView*()> grid;
            QString question; // its beginning
        };
        const Case cases[] = {
            {[this] { return items(); }, QStringLiteral("Opravdu chcete vyjmout položku?")},
            {[this] { return groups(); }, QStringLiteral("Varování: mazání CELÉ SKUPINY!")},
        };
        for (const Case& c : cases) {
            port.clear();
            port.answer(false);
            c.grid()->setFocus();
            QTest::keyClick(c.grid(), Qt::Key_Delete);
            EXPECT_TRUE(port.texts(test::ScriptedPort::Kind::Question).value(0).startsWith(c.question))
                << port.shown().join('\n').toStdString();
        }
        // The sheet list, opened from "Listy".
        port.clear();
        port.answer(false);
        onModal("TfrmSklady", [](QWidget* list) {
            auto* grid = child<QTableView>(list, "grSklady");
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Delete);
            child<QPushButton>(list, "btnStorno")->click();
        });
        child<QPushButton>(window.get(), "btnListy")->click();
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Question).size(), 1)
            << port.shown().join('\n').toStdString();
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM Zasoby"), 7);
    EXPECT_EQ(scalar("SELECT count(*) FROM Sklady"), 2);
}

// The Alt letter shows underlined and the caption reads as before.
TEST_F(PriceListWindowFixture, AltShortcutLettersAreUnderlinedOnTheirButtons) {
    makeWindow();
    const struct {
        const char* button;
        const char* text;
    } cases[] = {{"btnPridat", "&Přidat"}, {"btnOpravit", "&Opravit"}, {"btnKopirovat", "&Kopírovat"},
                 {"btnListy", "&Listy"},   {"btnSkrytSkupiny", "&S"},  {"btnZobrazitSkupiny", "&S"}};
    for (const auto& c : cases)
        EXPECT_EQ(child<QPushButton>(window.get(), c.button)->text(), QString::fromUtf8(c.text)) << c.button;
    // The window's actions keep the keys: Alt+O still opens the card once.
    browse([this] {
        QApplication::setActiveWindow(window.get());
        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        items()->setFocus();
        int opened = 0;
        onModal("TfrmKartaZasoby", [&](QWidget* card) {
            ++opened;
            static_cast<QDialog*>(card)->reject();
        });
        QTest::keyClick(items(), Qt::Key_O, Qt::AltModifier);
        EXPECT_EQ(opened, 1);
    });
}

TEST_F(PriceListWindowFixture, TypingFindsTheRowAndATitleClickSortsKeepingTheCurrentRow) {
    makeWindow();
    window->browser().state().groupsShown = false;
    browse([this] {
        QTableView* grid = items();
        auto* box = child<QLineEdit>(window.get(), "edtHledatPolozky");
        EXPECT_FALSE(box->isVisible());
        QTest::keyClicks(grid, QStringLiteral("ji"));
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QStringLiteral("ji"));
        EXPECT_EQ(box->toolTip(), QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
        EXPECT_EQ(currentText(grid, "Popis"), QStringLiteral("Jistič B16"));
        box->setText(QStringLiteral("šň")); // keyClicks types ASCII only
        EXPECT_EQ(currentText(grid, "Popis"), QStringLiteral("Šňůra 2x0,75"));
        box->setText(QStringLiteral("kr"));
        EXPECT_EQ(currentText(grid, "Popis"), QStringLiteral("Krabice"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(box->text().isEmpty());

        clickSection(grid, QStringLiteral("Katalog"));
        EXPECT_EQ(columnTexts(grid, "Katalog"),
                  QStringList({QStringLiteral("A-1"), QStringLiteral("J-10"), QStringLiteral("J-16"),
                               QStringLiteral("K-100"), QStringLiteral("K-200"), QStringLiteral("K-300")}));
        EXPECT_EQ(currentText(grid, "Popis"), QStringLiteral("Krabice"));
        auto* model = static_cast<PriceListModel*>(grid->model());
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), model->columnOfField("Katalog"));
        EXPECT_EQ(window->browser().state().itemSortField, QStringLiteral("KATALOG"));

        // "Měrná jedn." does not sort: order and indicator stay.
        clickSection(grid, QStringLiteral("TextMJ"));
        EXPECT_EQ(columnTexts(grid, "Katalog").value(0), QStringLiteral("A-1"));
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), model->columnOfField("Katalog"));

        // Typing now searches the sort column.
        QTest::keyClicks(grid, QStringLiteral("k-2"));
        EXPECT_EQ(currentText(grid, "Popis"), QStringLiteral("Alfa kabel"));
    });
}

TEST_F(PriceListWindowFixture, AddsASheetThroughTheSheetListAndRenamesIt) {
    makeWindow();
    browse([this] {
        // Adding starts at once: the card comes over the list, then the list
        // chooses the new sheet.
        onModal("TfrmKartaSkladu", [this](QWidget* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Ceníkový list"));
            auto* list = card->parentWidget();
            EXPECT_EQ(list ? list->windowTitle() : QString(), QStringLiteral("Seznam listů"));
            auto* name = child<QLineEdit>(card, "edtNazev");
            EXPECT_EQ(name->maxLength(), 30);
            name->setText(QStringLiteral("Nářadí"));
            onModal("TfrmSklady", [](QWidget* list) {
                auto* grid = child<QTableView>(list, "grSklady");
                EXPECT_EQ(grid->model()->rowCount(), 3);
                EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 0).data().toString(),
                          QStringLiteral("Nářadí"));
                EXPECT_TRUE(child<QPushButton>(list, "btnPosunoutDopredu")->isVisible());
                child<QPushButton>(list, "btnOK")->click();
            });
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QAction>(window.get(), "acPridatList")->trigger();
        ASSERT_EQ(tabs()->count(), 3);
        EXPECT_EQ(tabs()->tabText(2), QStringLiteral("Nářadí"));
        EXPECT_EQ(tabs()->currentIndex(), 2) << "the chosen sheet becomes the active one";
        EXPECT_EQ(columnTexts(groups(), "Nazev"), QStringList{QStringLiteral("# Nezařazeno #")});

        // Renaming through "Listy" and "Opravit".
        onModal("TfrmSklady", [](QWidget* list) {
            onModal("TfrmKartaSkladu", [](QWidget* card) {
                auto* name = child<QLineEdit>(card, "edtNazev");
                EXPECT_EQ(name->text(), QStringLiteral("Nářadí"));
                name->setText(QStringLiteral("Ruční nářadí"));
                child<QPushButton>(card, "btnOK")->click();
            });
            child<QPushButton>(list, "btnOpravit")->click();
            child<QPushButton>(list, "btnStorno")->click();
        });
        child<QPushButton>(window.get(), "btnListy")->click();
        EXPECT_EQ(tabs()->tabText(2), QStringLiteral("Ruční nářadí"));
    });
    EXPECT_EQ(text("SELECT Nazev FROM Sklady WHERE Poradi = 3"), QStringLiteral("Ruční nářadí"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Skupiny s JOIN Sklady k ON k.ID = s.Sklad "
                     "WHERE k.Poradi = 3 AND s.Zakladni <> 0"),
              1);
}

TEST_F(PriceListWindowFixture, GroupCardSavesAndDeletingAGroupAsksFirst) {
    makeWindow();
    browse([this] {
        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        groups()->setFocus();
        window->browser().setGroupGridFocused(true);
        onModal("TfrmKartaSkupiny", [](QWidget* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Ceníková skupina"));
            EXPECT_EQ(child<QLineEdit>(card, "edtKod")->text(), QStringLiteral("KAB"));
            EXPECT_EQ(child<QLineEdit>(card, "edtKod")->maxLength(), 10);
            EXPECT_EQ(child<QLineEdit>(card, "edtNazev")->maxLength(), 50);
            child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Kabely a vodiče"));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QPushButton>(window.get(), "btnOpravit")->click();
        EXPECT_EQ(currentText(groups(), "Nazev"), QStringLiteral("Kabely a vodiče"));

        onModal("TfrmKartaSkupiny", [](QWidget* card) {
            EXPECT_TRUE(child<QLineEdit>(card, "edtNazev")->text().isEmpty());
            child<QLineEdit>(card, "edtKod")->setText(QStringLiteral("ZAS"));
            child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Zásuvky"));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QAction>(window.get(), "acPridatSkupinu")->trigger();
        EXPECT_EQ(currentText(groups(), "Nazev"), QStringLiteral("Zásuvky"));

        // "Vyjmout" on the group grid deletes the group with its items after Yes.
        goToRow(groups(), "Nazev", QStringLiteral("Jističe"));
        window->browser().setGroupGridFocused(true);
        port.clear();
        port.answer(true);
        child<QPushButton>(window.get(), "btnVyjmout")->click();
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Question).value(0).left(34),
                  QStringLiteral("Varování: mazání CELÉ SKUPINY!\n\nVy"));
        EXPECT_EQ(columnTexts(groups(), "Nazev"),
                  QStringList({QStringLiteral("# Nezařazeno #"), QStringLiteral("Kabely a vodiče"),
                               QStringLiteral("Zásuvky")}));
        EXPECT_FALSE(currentText(groups(), "Nazev").isEmpty());
    });
    EXPECT_EQ(text(QStringLiteral("SELECT Nazev FROM Skupiny WHERE ID = ") + QString::number(kabely)),
              QStringLiteral("Kabely a vodiče"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Skupiny WHERE Nazev = 'Zásuvky' AND Kod = 'ZAS' AND Zakladni = 0 "
                     "AND Sklad = " +
                     QString::number(sheet1)),
              1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Skupina = ") + QString::number(jistice)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Skupiny WHERE ID = ") + QString::number(jistice)),
              0);
}

// A refused OK keeps the card open where it was, the focus in the name; it
// does not close and come back somewhere else.
TEST_F(PriceListWindowFixture, EmptyNamesAreRefusedInPlaceWithTheFocusInTheName) {
    makeWindow();
    struct Case {
        const char* card;
        const char* action;
        QString message;
    };
    const Case cases[] = {
        {"TfrmKartaSkladu", "acPridatList", QStringLiteral("warning: Musíte zadat název listu.")},
        {"TfrmKartaSkupiny", "acPridatSkupinu", QStringLiteral("warning: Musíte zadat název skupiny.")},
    };
    browse([&] {
        for (const Case& c : cases) {
            port.clear();
            bool refused = false;
            onModal(c.card, [&](QWidget* card) {
                const QPoint where = card->pos();
                child<QLineEdit>(card, "edtNazev")->clear();
                child<QPushButton>(card, "btnOK")->click();
                EXPECT_EQ(port.shown(), QStringList{c.message});
                EXPECT_EQ(QApplication::activeModalWidget(), card) << c.card;
                EXPECT_EQ(card->pos(), where) << c.card;
                EXPECT_EQ(card->focusWidget(), child<QLineEdit>(card, "edtNazev")) << c.card;
                refused = true;
                child<QPushButton>(card, "btnStorno")->click();
                // Adding a sheet starts from the sheet list, which stays open.
                if (QWidget* list = QApplication::activeModalWidget();
                    list && list->objectName() == "TfrmSklady")
                    child<QPushButton>(list, "btnStorno")->click();
            });
            child<QAction>(window.get(), c.action)->trigger();
            EXPECT_TRUE(refused) << c.card;
        }
    });
}

TEST_F(PriceListWindowFixture, MovesMarkedItemsToAGroupChosenInThePicker) {
    makeWindow();
    browse([this] {
        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        QTableView* grid = items();
        for (const QString& popis : {QStringLiteral("Alfa kabel"), QStringLiteral("Šňůra 2x0,75")}) {
            const int row = static_cast<int>(columnTexts(grid, "Popis").indexOf(popis));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid->visualRect(grid->model()->index(row, 0)).center());
        }
        ASSERT_EQ(window->browser().markedItems().size(), 2u);

        onModal("TfrmPresunZkopiruj", [](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hromadné operace"));
            EXPECT_FALSE(child<QLineEdit>(dialog, "edtList")->isVisible()) << "the sheet is the active one";
            // OK before a group is chosen: refused, the focus on its chooser.
            child<QPushButton>(dialog, "btnOK")->click();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->focusWidget(), child<QPushButton>(dialog, "btnSkupina"));
            onModal("TfrmSklSkupiny", [](QWidget* picker) {
                EXPECT_EQ(picker->windowTitle(), QStringLiteral("Výběr skladové skupiny"));
                auto* list = child<QTableView>(picker, "grSklSkupiny");
                const QModelIndexList found =
                    list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                         QStringLiteral("Jističe"), 1, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                list->setCurrentIndex(found.first());
                child<QPushButton>(picker, "btnOK")->click();
            });
            child<QPushButton>(dialog, "btnSkupina")->click();
            EXPECT_EQ(child<QLineEdit>(dialog, "edtSkupina")->text(), QStringLiteral("Jističe"));
            child<QPushButton>(dialog, "btnOK")->click();
        });
        port.clear();
        child<QAction>(window.get(), "acPresunoutDoSkupiny")->trigger();
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning).value(0),
                  QStringLiteral("Musíte vybrat skupinu."));
        EXPECT_TRUE(window->browser().markedItems().empty());
        EXPECT_EQ(columnTexts(items(), "Popis"), QStringList{QStringLiteral("CYKY 3x2,5")});
    });
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Skupina = ") + QString::number(jistice)), 4);
}

// The picker lists the groups as the window does (Czech order: "Ch" after
// "H", "Č" after "C"), shows a whole ten-character code, and "D" says what
// its letters mean.
// "Přecenit nákupní a prodejní ceny" over the marked items: the wizard goes straight to its last page,
// the items are re-saved (the one with an error comes back clean), and the marks are gone afterwards.
TEST_F(PriceListWindowFixture, RepricingOverMarkedItemsReSavesThemAndClearsTheMarks) {
    makeWindow();
    browse([this] {
        goToRow(groups(), "Nazev", QStringLiteral("Jističe"));
        window->browser().setItemMarked(b16, true);
        window->browser().setItemMarked(c10, true);
        onModal("TfrmPreceneni", [](QWidget* w) {
            auto* label = w->findChild<QLabel*>(QStringLiteral("lblTip"));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            child<QPushButton>(w, "btnDalsi")->click(); // no settings, marked items: no filter page
            EXPECT_EQ(child<QStackedWidget>(w, "pcStranky")->currentIndex(), 3);
            child<QPushButton>(w, "btnDalsi")->click();
        });
        port.clear();
        child<QAction>(window.get(), "acPrecenit")->trigger();
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Information),
                  QStringList{QStringLiteral("Přecenění položek bylo dokončeno.")});
        EXPECT_TRUE(window->browser().markedItems().empty());
        EXPECT_EQ(currentText(groups(), "Nazev"), QStringLiteral("Jističe"));
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT Chyba FROM Zasoby WHERE ID = ") + QString::number(c10)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT round(PrCenaSDPH * 100) FROM Zasoby WHERE ID = ") +
                     QString::number(b16)),
              10769); // 89 + 21 %

    // Nothing marked: the message with the hint where the whole price list is repriced.
    makeWindow();
    browse([this] {
        port.clear();
        child<QAction>(window.get(), "acHromadneNastaveni")->trigger();
        ASSERT_EQ(port.texts(test::ScriptedPort::Kind::Warning).size(), 1);
        EXPECT_TRUE(port.texts(test::ScriptedPort::Kind::Warning)
                        .first()
                        .contains(QStringLiteral("Operace s ceníkem")));
    });
}

TEST_F(PriceListWindowFixture, GroupPickerFollowsTheWindowsOrderAndShowsWholeCodes) {
    for (const char* name : {"Hadice", "Chrániče", "Čidla", "Cívky"})
        addGroup(sheet1, QString::fromUtf8(name), QStringLiteral("WWWWWWWWWW"));
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Dostupnost = 'O' WHERE ID = ") +
                           QString::number(cyky));
    makeWindow();
    browse([this] {
        const QStringList windowOrder = columnTexts(groups(), "Nazev");
        EXPECT_EQ(windowOrder.mid(1, 5),
                  QStringList({QStringLiteral("Cívky"), QStringLiteral("Čidla"), QStringLiteral("Hadice"),
                               QStringLiteral("Chrániče"), QStringLiteral("Jističe")}));
        goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
        items()->setFocus();
        window->browser().setGroupGridFocused(false);
        goToRow(items(), "Popis", QStringLiteral("CYKY 3x2,5"));
        QTest::keyClick(items(), Qt::Key_Insert);
        QStringList pickerOrder;
        int codeWidth = 0, codeNeeds = 0;
        onModal("TfrmPresunZkopiruj", [&](QWidget* dialog) {
            onModal("TfrmSklSkupiny", [&](QWidget* picker) {
                auto* list = child<QTableView>(picker, "grSklSkupiny");
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    pickerOrder << list->model()->index(r, 0).data().toString();
                EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kód"));
                codeWidth = list->columnWidth(1);
                codeNeeds = list->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW"));
                child<QPushButton>(picker, "btnStorno")->click();
            });
            child<QPushButton>(dialog, "btnSkupina")->click();
            child<QPushButton>(dialog, "btnStorno")->click();
        });
        child<QAction>(window.get(), "acPresunoutDoSkupiny")->trigger();
        EXPECT_EQ(pickerOrder, windowOrder);
        EXPECT_GE(codeWidth, codeNeeds);

        auto* model = items()->model();
        const int d = static_cast<PriceListModel*>(model)->columnOfField(QStringLiteral("Dostupnost"));
        ASSERT_GE(d, 0);
        EXPECT_EQ(model->headerData(d, Qt::Horizontal).toString(), QStringLiteral("D"));
        EXPECT_EQ(model->headerData(d, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  QStringLiteral(
                      "Dostupnost: S - skladem, O - na objednávku, N - dočasně nedostupné, P - doprodej, "
                      "X - vyřazeno"));
        const int row = static_cast<int>(columnTexts(items(), "Popis").indexOf(QStringLiteral("CYKY 3x2,5")));
        EXPECT_EQ(model->index(row, d).data(Qt::ToolTipRole).toString(), QStringLiteral("O - na objednávku"));
    });
}

TEST_F(PriceListWindowFixture, GroupsPanelFitsTheNamesUnlessTheUserChoseItsWidth) {
    const QString longName = QStringLiteral("Elektroinstalační materiál – kabely");
    addGroup(sheet1, longName, QStringLiteral("EIM"));
    addGroup(sheet2, QStringLiteral("Skupina s neobvykle dlouhým názvem, ").repeated(4),
             QStringLiteral("DLOUHA"));
    auto panelWidth = [this] { return child<QSplitter>(window.get(), "splSkupiny")->sizes().value(0); };
    // The name's cell as drawn: wide enough for the text and inside the grid.
    auto nameShownWhole = [this](const QString& name) {
        QApplication::processEvents();
        QTableView* grid = groups();
        QHeaderView* header = grid->horizontalHeader();
        const int section =
            static_cast<PriceListModel*>(grid->model())->columnOfField(QStringLiteral("Nazev"));
        EXPECT_TRUE(columnTexts(grid, "Nazev").contains(name));
        EXPECT_GE(header->sectionSize(section), grid->fontMetrics().horizontalAdvance(name));
        EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section),
                  grid->viewport()->width());
    };
    const int defaultWidth = BrowseState{}.groupsPanelWidth;

    makeWindow();
    browse([&] {
        nameShownWhole(longName);
        const int fitted = panelWidth();
        EXPECT_GT(fitted, defaultWidth);
        // A name longer than any panel should be widens it only so far.
        tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_GT(panelWidth(), fitted);
        EXPECT_LE(panelWidth(), 400);
        EXPECT_GE(window->width() - panelWidth(), 600) << "the items keep most of the window";
    });
    EXPECT_EQ(window->browser().state().groupsPanelWidth, defaultWidth) << "a fitted width is no choice";

    // A width the user chose stays, even where it cuts names.
    makeWindow();
    window->browser().state().groupsPanelWidth = 150;
    browse([&] { EXPECT_EQ(panelWidth(), 150); });
}

TEST_F(PriceListWindowFixture, GroupsPanelKeepsTheWidthTheUserDragged) {
    auto run = [this] { return settingsRun(); };
    auto first = run();
    makeWindow(first.get());
    ASSERT_EQ(LoadUserSettings(*first), Outcome::Done);
    window->browser().state().activeSheetId = sheet1;
    int dragged = 0;
    browse([&] {
        auto* splitter = child<QSplitter>(window.get(), "splSkupiny");
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const int before = splitter->sizes().value(0);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(90, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(90, 0));
        dragged = splitter->sizes().value(0);
        EXPECT_GT(dragged, before);
    });
    EXPECT_EQ(window->browser().state().groupsPanelWidth, dragged);
    ASSERT_TRUE(SaveUserSettings(*first));

    auto second = run();
    makeWindow(second.get());
    ASSERT_EQ(LoadUserSettings(*second), Outcome::Done);
    browse([&] { EXPECT_EQ(child<QSplitter>(window.get(), "splSkupiny")->sizes().value(0), dragged); });
}

TEST_F(PriceListWindowFixture, PickModeConfirmsACleanItemAndRefusesOneWithError) {
    makeWindow();
    onModal("TfrmZasoby", [this](QWidget* w) {
        auto* ok = child<QPushButton>(w, "btnOK");
        EXPECT_TRUE(ok->isVisible());
        EXPECT_EQ(ok->text(), QStringLiteral("Přenést položku do nabídky (Enter)"));
        goToRow(groups(), "Nazev", QStringLiteral("Jističe"));
        goToRow(items(), "Popis", QStringLiteral("Jistič C10"));
        ok->click();
        EXPECT_TRUE(w->isVisible()) << "an item with Chyba is refused";
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + itemWithErrorText()});
        goToRow(items(), "Popis", QStringLiteral("Jistič B16"));
        QTest::keyClick(items(), Qt::Key_Return);
    });
    EXPECT_EQ(window->ShowPriceList(PriceListMode::Pick, false, PriceListPhase::KeepOpen), Outcome::Chosen);
    EXPECT_EQ(window->browser().takePickedItems(), std::vector<qint64>{b16});

    // A later pick finds the window as it was left.
    onModal("TfrmZasoby", [this](QWidget*) {
        EXPECT_EQ(currentText(items(), "Popis"), QStringLiteral("Jistič B16"));
        QTest::keyClick(items(), Qt::Key_Escape);
    });
    EXPECT_EQ(window->ShowPriceList(PriceListMode::Pick, false, PriceListPhase::KeepOpen), Outcome::Closed);
    EXPECT_EQ(window->ShowPriceList(PriceListMode::Pick, true, PriceListPhase::Finish), Outcome::Refused);
    EXPECT_FALSE(window->browser().items().isOpen());
}

TEST_F(PriceListWindowFixture, MarkedRowsAreDrawnGreyAndNavyWhenCurrentErrorsRedAndStruckOut) {
    makeWindow();
    window->browser().state().groupsShown = false;
    browse([this] {
        QTableView* grid = items();
        grid->setFocus();
        const QStringList popis = columnTexts(grid, "Popis");
        const int alfa = static_cast<int>(popis.indexOf(QStringLiteral("Alfa kabel")));
        const int cykyRow = static_cast<int>(popis.indexOf(QStringLiteral("CYKY 3x2,5")));
        const int krabice = static_cast<int>(popis.indexOf(QStringLiteral("Krabice")));
        const int c10Row = static_cast<int>(popis.indexOf(QStringLiteral("Jistič C10")));
        const QColor plain = rowColour(grid, krabice);

        // Ctrl+click marks a row, Insert marks the current row and moves on.
        auto clickRow = [grid](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods,
                              grid->visualRect(grid->model()->index(row, 0)).center());
        };
        clickRow(alfa, Qt::ControlModifier);
        EXPECT_TRUE(window->browser().isItemMarked(window->browser().items().field(alfa, "ID").toInt()));
        QTest::keyClick(grid, Qt::Key_Insert); // marks "Alfa kabel" again: unmarked
        EXPECT_TRUE(window->browser().markedItems().empty());
        grid->setCurrentIndex(grid->model()->index(alfa, 0));
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_EQ(grid->currentIndex().row(), cykyRow);
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_EQ(window->browser().markedItems().size(), 2u);

        grid->setCurrentIndex(grid->model()->index(alfa, 0));
        EXPECT_EQ(rowColour(grid, alfa), QColor(0, 0, 128)) << "marked and current";
        EXPECT_EQ(rowColour(grid, cykyRow), QColor(192, 192, 192)) << "marked";
        EXPECT_EQ(rowColour(grid, krabice), plain) << "neither";

        const QModelIndex error = grid->model()->index(c10Row, 0);
        EXPECT_EQ(error.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_TRUE(error.data(Qt::FontRole).value<QFont>().strikeOut());
        EXPECT_FALSE(grid->model()->index(krabice, 0).data(Qt::FontRole).isValid());

        // "Obnovit" clears the marks.
        child<QPushButton>(window.get(), "btnObnovit")->click();
        EXPECT_TRUE(window->browser().markedItems().empty());
        EXPECT_EQ(rowColour(grid, cykyRow), plain);
    });
}

TEST_F(PriceListWindowFixture, BrowseStateAndGridLayoutsComeBackWithTheUserSettings) {
    auto run = [this] { return settingsRun(); };
    auto first = run();
    makeWindow(first.get());
    ASSERT_EQ(LoadUserSettings(*first), Outcome::Done);
    window->browser().state().activeSheetId = sheet1;
    browse([this] {
        child<QPushButton>(window.get(), "btnSkrytSkupiny")->click();
        clickSection(items(), QStringLiteral("Katalog"));
        auto* model = static_cast<PriceListModel*>(items()->model());
        items()->horizontalHeader()->resizeSection(model->columnOfField("Popis"), 250);
        goToRow(items(), "Popis", QStringLiteral("Jistič B16"));
    });
    ASSERT_TRUE(SaveUserSettings(*first));

    auto second = run();
    makeWindow(second.get());
    ASSERT_EQ(LoadUserSettings(*second), Outcome::Done);
    EXPECT_FALSE(window->browser().state().groupsShown);
    browse([this] {
        EXPECT_FALSE(groupPanel()->isVisible());
        auto* model = static_cast<PriceListModel*>(items()->model());
        EXPECT_EQ(items()->horizontalHeader()->sortIndicatorSection(), model->columnOfField("Katalog"));
        EXPECT_EQ(items()->horizontalHeader()->sectionSize(model->columnOfField("Popis")), 250);
        EXPECT_EQ(currentText(items(), "Popis"), QStringLiteral("Jistič B16"));
    });
}

// A table that goes away while the window is open (a dropped share, a repair
// from another workstation): each command shows the database error, the
// window stays, and once the table is back the same window works on.
class PriceListCommandErrors : public PriceListWindowFixture {
protected:
    void takeAway(const QString& table) {
        session.agenda.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME TO ") +
                               table + QStringLiteral("Pryc"));
    }
    void bringBack(const QString& table) {
        session.agenda.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral("Pryc RENAME TO ") +
                               table);
    }
    QStringList errors() const { return port.texts(test::ScriptedPort::Kind::Error); }
};

TEST_F(PriceListCommandErrors, EachCommandShowsTheErrorAndTheWindowWorksOn) {
    struct Case {
        const char* command;
        QString table;
        std::function<void()> run;
        // How the user gets the lists back; "Obnovit" unless said.
        std::function<void()> readAgain = {};
    };
    const std::vector<Case> cases = {
        {"Vyjmout", QStringLiteral("Zasoby"),
         [this] {
             items()->setFocus();
             port.answer(true);
             child<QPushButton>(window.get(), "btnVyjmout")->click();
         }},
        {"Obnovit", QStringLiteral("Zasoby"),
         [this] { child<QPushButton>(window.get(), "btnObnovit")->click(); }},
        // A failed read of a group's items leaves the item list closed,
        // which "Obnovit" does not reopen; choosing a group does.
        {"title click", QStringLiteral("Zasoby"),
         [this] { clickSection(items(), QStringLiteral("Katalog")); },
         [this] { goToRow(groups(), "Nazev", QStringLiteral("Jističe")); }},
        {"Alt+L", QStringLiteral("Sklady"),
         [this] {
             items()->setFocus();
             QTest::keyClick(items(), Qt::Key_L, Qt::AltModifier);
         }},
        {"group row", QStringLiteral("Zasoby"),
         [this] { goToRow(groups(), "Nazev", QStringLiteral("Jističe")); },
         [this] { goToRow(groups(), "Nazev", QStringLiteral("Kabely")); }},
        {"sheet tab", QStringLiteral("Skupiny"),
         [this] { tabs()->setCurrentIndex(1 - tabs()->currentIndex()); }},
    };
    for (const Case& c : cases) {
        makeWindow();
        browse([&] {
            QApplication::setActiveWindow(window.get());
            goToRow(groups(), "Nazev", QStringLiteral("Kabely"));
            port.clear();
            takeAway(c.table);
            c.run();
            bringBack(c.table);
            ASSERT_EQ(errors().size(), 1) << c.command << ": " << port.shown().join('\n').toStdString();
            EXPECT_TRUE(errors().value(0).contains(c.table))
                << c.command << ": " << errors().value(0).toStdString();
            EXPECT_FALSE(port.busyVisible()) << c.command;
            EXPECT_EQ(QApplication::activeModalWidget(), window.get()) << c.command;
            port.clear();
            if (c.readAgain)
                c.readAgain();
            else
                child<QPushButton>(window.get(), "btnObnovit")->click();
            EXPECT_TRUE(port.shown().isEmpty()) << c.command << ": " << port.shown().join('\n').toStdString();
            EXPECT_FALSE(columnTexts(items(), "Popis").isEmpty()) << c.command;
            // A button whose command failed is not left ignoring clicks.
            port.answer(false);
            child<QPushButton>(window.get(), "btnVyjmout")->click();
            EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Question).size(), 1) << c.command;
        });
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Zasoby"), 7);
}

// The sheet list and the sheet card, opened over the price list window.
TEST_F(PriceListCommandErrors, SheetListCommandsShowTheErrorAndTheListStays) {
    makeWindow();
    browse([this] {
        onModal("TfrmSklady", [this](QWidget* list) {
            const struct {
                const char* button;
                const char* other; // the modal window the button opens, if any
            } cases[] = {
                {"btnPosunoutDozadu", nullptr}, {"btnVyjmout", nullptr}, {"btnOpravit", "TfrmKartaSkladu"}};
            for (const auto& c : cases) {
                port.clear();
                port.answer(true);
                if (c.other)
                    onModal(c.other, [this](QWidget* card) {
                        takeAway(QStringLiteral("Sklady"));
                        child<QPushButton>(card, "btnOK")->click();
                        if (QApplication::activeModalWidget() == card)
                            static_cast<QDialog*>(card)->reject();
                    });
                else
                    takeAway(QStringLiteral("Sklady"));
                child<QPushButton>(list, c.button)->click();
                bringBack(QStringLiteral("Sklady"));
                EXPECT_EQ(errors().size(), 1) << c.button << ": " << port.shown().join('\n').toStdString();
                EXPECT_EQ(QApplication::activeModalWidget(), list) << c.button;
            }
            child<QPushButton>(list, "btnStorno")->click();
        });
        child<QPushButton>(window.get(), "btnListy")->click();
        EXPECT_EQ(tabs()->count(), 2);
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM Sklady"), 2);
}

// data() runs inside painting: a query read again with fewer columns before
// the model was reset, or a mark callback that fails, gives blank cells.
TEST_F(PriceListCommandErrors, ModelsAnswerBlanksForABrokenQuery) {
    db::Query query(session.agenda,
                    QStringLiteral("SELECT ID, Popis, Katalog, PrCenaBDPH, Chyba FROM Zasoby"));
    query.open();
    PriceListModel prices(query, PriceItemsGrid().columns);
    QueryModel list(query, {{QStringLiteral("Popis"), QStringLiteral("Popis")},
                            {QStringLiteral("Katalog"), QStringLiteral("Katalog")}});
    prices.isMarked = [](qint64) -> bool { throw db::DbError(QStringLiteral("zámek")); };
    query.setSql(QStringLiteral("SELECT Popis FROM Zasoby"));
    query.open();
    const int roles[] = {Qt::DisplayRole, Qt::ForegroundRole,         Qt::FontRole,
                         Qt::ToolTipRole, PriceListModel::MarkedRole, PriceListModel::CurrentRole};
    for (int row = 0; row < query.rowCount(); ++row) {
        for (int column = 0; column < prices.columnCount(); ++column)
            for (int role : roles)
                EXPECT_NO_THROW(prices.index(row, column).data(role));
        EXPECT_EQ(prices.index(row, prices.columnOfField(QStringLiteral("Katalog"))).data().toString(),
                  QString());
        EXPECT_FALSE(prices.index(row, 0).data(PriceListModel::MarkedRole).toBool());
        EXPECT_EQ(prices.idAt(row), 0);
        EXPECT_EQ(list.index(row, 1).data().toString(), QString());
    }
}

} // namespace

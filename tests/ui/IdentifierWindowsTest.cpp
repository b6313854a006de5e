// The identifier windows, the price list's item filter and the named-settings dialogs, driven through
// their object names over a company database.
#include "ui/IdentifierWindows.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/Identifiers.h"
#include "pricelist/NamedSettings.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/ItemFilterWindows.h"
#include "ui/PriceListModel.h"
#include "ui/TfrmZasoby.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::pricelist;
using namespace orv::ui;

using test::child;
using test::onModal;

namespace {

QStringList listTexts(QListWidget* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

QStringList columnTexts(QAbstractItemModel* model, int column) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

class IdentifierWindowsFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    IdentifierWindowsFixture()
        : OpenedCompany(test::CompanyOptions().withStampsInSession()
                            .withInstall([](Session& s) { InstallPriceList(s); })),
          dialogs(nullptr, port) {
    }
    qint64 addIdentifier(const QString& code, const QString& popis, bool nepouzivat = false) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES (:Z, :P, :N)"),
            {{QStringLiteral("Z"), code}, {QStringLiteral("P"), popis}, {QStringLiteral("N"), nepouzivat}});
        return session.agenda.lastInsertId();
    }
    qint64 addItem(const QString& popis, const QString& identif) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, Identif, PrCenaBDPH, SazbaDPH) SELECT Sklad, "
                "ID, :Popis, :Identif, 10, 21 FROM Skupiny"),
            {{QStringLiteral("Popis"), popis}, {QStringLiteral("Identif"), identif}});
        return session.agenda.lastInsertId();
    }
    QString text(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }

    IdentifierDialogs dialogs;
};

TEST_F(IdentifierWindowsFixture, EditorAddsThroughTheListAndItsCard) {
    addIdentifier(QStringLiteral("LED"), QStringLiteral("LED technologie"));
    bool listSeen = false;
    onModal("TfrmEditorIdentif", [&](QWidget* editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editor položek"));
        auto* codes = child<QListWidget>(editor, "grIdentif");
        EXPECT_EQ(listTexts(codes), QStringList{QStringLiteral("CU")});
        EXPECT_TRUE(
            child<QLabel>(editor, "lblNapoveda")->text().contains(QStringLiteral("Identifikátor je")));
        EXPECT_EQ(child<QPushButton>(editor, "btnPridat")->toolTip(),
                  QStringLiteral("Přidat nový ze seznamu identifikátorů (Alt+P nebo F3)"));

        onModal("TfrmSezIdentif", [&](QWidget* list) {
            listSeen = true;
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Seznam identifikátorů"));
            auto* grid = child<QTableView>(list, "grSezIdentif");
            EXPECT_EQ(columnTexts(grid->model(), 0), QStringList{QStringLiteral("LED")});
            // "Přidat" opens the card; the code is typed in lower case with spaces around.
            onModal("TfrmIdentifDetail", [&](QWidget* card) {
                EXPECT_EQ(card->windowTitle(), QStringLiteral("Identifikátor"));
                auto* code = child<QLineEdit>(card, "edtZkratka");
                QTest::keyClicks(code, QStringLiteral(" cu "));
                EXPECT_EQ(code->text(), QStringLiteral(" CU ")); // upper case as typed
                child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Měď"));
                child<QCheckBox>(card, "chckNepouzivat")->setChecked(true);
                child<QPushButton>(card, "btnOK")->click();
            });
            child<QPushButton>(list, "btnPridat")->click();
            EXPECT_EQ(columnTexts(grid->model(), 0),
                      (QStringList{QStringLiteral("LED"), QStringLiteral("CU")}));
            EXPECT_EQ(grid->currentIndex().row(), 1); // on the new identifier
            child<QPushButton>(list, "btnOK")->click();
        });
        // Shortcuts reach only the active window.
        QApplication::setActiveWindow(editor);
        QTest::keyClick(codes, Qt::Key_F3);
        // CU is in the list already (the editor's own code): told, list unchanged.
        EXPECT_EQ(listTexts(codes), QStringList{QStringLiteral("CU")});
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral("information: Zkratka \"CU\" již v seznamu existuje.")});

        onModal("TfrmSezIdentif", [&](QWidget* list) {
            auto* grid = child<QTableView>(list, "grSezIdentif");
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        child<QPushButton>(editor, "btnPridat")->click();
        EXPECT_EQ(listTexts(codes), (QStringList{QStringLiteral("CU"), QStringLiteral("LED")}));

        codes->setCurrentRow(0);
        QApplication::setActiveWindow(editor);
        QTest::keyClick(codes, Qt::Key_Delete);
        EXPECT_EQ(listTexts(codes), QStringList{QStringLiteral("LED")});
        child<QPushButton>(editor, "btnOK")->click();
    });
    QString identif = QStringLiteral("_CU_");
    EXPECT_EQ(EditIdentifiers(session, dialogs.views(), identif), Outcome::Saved);
    EXPECT_TRUE(listSeen);
    EXPECT_EQ(identif, QStringLiteral("_LED_"));
    EXPECT_EQ(text(QStringLiteral("SELECT Popis FROM SezIdentif WHERE Zkratka = 'CU'")),
              QStringLiteral("Měď"));
    EXPECT_EQ(text(QStringLiteral("SELECT Nepouzivat FROM SezIdentif WHERE Zkratka = 'CU'")),
              QStringLiteral("1"));
}

TEST_F(IdentifierWindowsFixture, CardStaysOpenOnABadCodeAndListButtonsFollowTheRows) {
    onModal("TfrmSezIdentif", [&](QWidget* list) {
        for (const char* name : {"btnOK", "btnOpravit", "btnVyjmout"})
            EXPECT_FALSE(child<QPushButton>(list, name)->isEnabled()) << name;
        onModal("TfrmIdentifDetail", [&](QWidget* card) {
            auto* code = child<QLineEdit>(card, "edtZkratka");
            code->setText(QStringLiteral("A_B"));
            child<QPushButton>(card, "btnOK")->click();
            EXPECT_TRUE(card->isVisible());
            code->setText(QStringLiteral("  AB "));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QPushButton>(list, "btnPridat")->click();
        for (const char* name : {"btnOK", "btnOpravit", "btnVyjmout"})
            EXPECT_TRUE(child<QPushButton>(list, name)->isEnabled()) << name;
        port.answer(true);
        child<QPushButton>(list, "btnVyjmout")->click();
        EXPECT_FALSE(child<QPushButton>(list, "btnOK")->isEnabled());
        child<QPushButton>(list, "btnStorno")->click();
    });
    QString code;
    EXPECT_EQ(ShowIdentifierList(session, dialogs.views(), &code), Outcome::Closed);
    EXPECT_EQ(port.shown(),
              (QStringList{QStringLiteral("information: Zkratka nesmí obsahovat znak \"_\"."),
                           QStringLiteral("question: Opravdu chcete smazat identifikátor AB?")}));
}

TEST_F(IdentifierWindowsFixture, BreakdownShowsSumsOfMarkedRowsAndMarksTheOffer) {
    addIdentifier(QStringLiteral("LED"), QStringLiteral("LED technologie"));
    addIdentifier(QStringLiteral("INT"), QStringLiteral("Interní"), true);
    const std::vector<BreakdownItem> items = {{QStringLiteral("_LED_"), 1000, 1210, 300, 2, 400},
                                              {QStringLiteral("_INT_CU_"), 50, 60.5, 10, 1, 40},
                                              {QString(), 7, 8, 1, 1, 1}};
    onModal("TfrmRozpisIdentif", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Rozpis identifikátorů"));
        auto* grid = child<QTableWidget>(w, "grRozpis");
        EXPECT_EQ(columnTexts(grid->model(), 0), (QStringList{QStringLiteral("LED"), QStringLiteral("CU")}));
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("1 000,00 "));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("600,00 "));
        auto* sum = child<QCheckBox>(w, "chckSoucet");
        EXPECT_FALSE(sum->isChecked());
        sum->click();
        EXPECT_EQ(child<QLabel>(w, "lblSoucetBezDPH")->text(), QStringLiteral("0,00 "));
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(child<QLabel>(w, "lblSoucetBezDPH")->text(), QStringLiteral("50,00 "));
        EXPECT_EQ(child<QLabel>(w, "lblSoucetSDPH")->text(), QStringLiteral("60,50 "));
        child<QPushButton>(w, "btnOznacit")->click();
    });
    TfrmRozpisIdentif breakdown(port, true);
    EXPECT_EQ(ShowIdentifierBreakdown(session, breakdown, items), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(TfrmRozpisIdentif::s_sumMarked); // remembered for the next opening

    // No identifiers on the offer: no rows and "Označit v nabídce" disabled.
    onModal("TfrmRozpisIdentif", [&](QWidget* w) {
        EXPECT_EQ(child<QTableWidget>(w, "grRozpis")->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(w, "btnOznacit")->isEnabled());
        // Ctrl+Q hides the purchase price and the profit.
        EXPECT_FALSE(child<QTableWidget>(w, "grRozpis")->isColumnHidden(2));
        QApplication::setActiveWindow(w);
        QTest::keyClick(child<QTableWidget>(w, "grRozpis"), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(child<QTableWidget>(w, "grRozpis")->isColumnHidden(2));
        EXPECT_TRUE(child<QTableWidget>(w, "grRozpis")->isColumnHidden(5));
        EXPECT_FALSE(child<QLabel>(w, "lblSoucetZisk")->isVisibleTo(w));
        child<QPushButton>(w, "btnZavrit")->click();
    });
    TfrmRozpisIdentif empty(port, true);
    bool shown = true;
    empty.togglePurchasePrices = [&shown] { return shown = !shown; };
    EXPECT_TRUE(ShowIdentifierBreakdown(session, empty, {{QString(), 1, 1, 1, 1, 1}}).empty());
    TfrmRozpisIdentif::s_sumMarked = false;
}

TEST_F(IdentifierWindowsFixture, NamedSettingsChooseRenameAndDelete) {
    SaveNamedSetting(session, 1, 0, QStringLiteral("Velkoobchod"), {QStringLiteral("a")});
    SaveNamedSetting(session, 1, 0, QStringLiteral("Velkoobchod"), {QStringLiteral("b")});
    ItemFilterDialogs windows(nullptr, port);
    onModal("TfrmVyberFiltru", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Výběr nastavení"));
        auto* grid = child<QTableView>(w, "grFiltry");
        EXPECT_EQ(columnTexts(grid->model(), 0), QStringList(2, QStringLiteral("Velkoobchod")));
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Název"));
        onModal("TfrmVyberFiltruDetail", [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Nastavení"));
            auto* name = child<QLineEdit>(d, "edtNazev");
            EXPECT_EQ(name->text(), QStringLiteral("Velkoobchod"));
            name->clear();
            child<QPushButton>(d, "btnOK")->click();
            EXPECT_TRUE(d->isVisible()); // "Musíte zadat název."
            name->setText(QStringLiteral("Maloobchod"));
            child<QPushButton>(d, "btnOK")->click();
        });
        grid->setCurrentIndex(grid->model()->index(1, 0));
        child<QPushButton>(w, "btnOpravitNazev")->click();
        EXPECT_EQ(columnTexts(grid->model(), 0),
                  (QStringList{QStringLiteral("Velkoobchod"), QStringLiteral("Maloobchod")}));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        port.answer(true);
        child<QPushButton>(w, "btnVyjmout")->click();
        EXPECT_EQ(columnTexts(grid->model(), 0), QStringList{QStringLiteral("Maloobchod")});
        // A double click on the row chooses it.
        Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    });
    ChosenSetting chosen;
    ASSERT_EQ(ChooseNamedSetting(session, windows.namedSettingViews(), 1, &chosen), Outcome::Chosen);
    EXPECT_EQ(chosen.name, QStringLiteral("Maloobchod"));
    EXPECT_EQ(LoadNamedSetting(session, chosen.id), QStringList{QStringLiteral("b")});

    // The last one deleted: every button but Storno disabled.
    onModal("TfrmVyberFiltru", [&](QWidget* w) {
        port.answer(true);
        child<QPushButton>(w, "btnVyjmout")->click();
        for (const char* name : {"btnOK", "btnOpravitNazev", "btnVyjmout"})
            EXPECT_FALSE(child<QPushButton>(w, name)->isEnabled()) << name;
        child<QPushButton>(w, "btnStorno")->click();
    });
    EXPECT_EQ(ChooseNamedSetting(session, windows.namedSettingViews(), 1, &chosen), Outcome::Closed);
}

// ----- The price list window's filter and the item card's identifiers -----

class PriceListFilterFixture : public IdentifierWindowsFixture {
protected:
    PriceListFilterFixture() {
        addIdentifier(QStringLiteral("A"), QStringLiteral("Výrobce A"));
        addIdentifier(QStringLiteral("B"), QStringLiteral("Výrobce B"));
        kabelA = addItem(QStringLiteral("Kabel CYKY"), QStringLiteral("_A_"));
        kabelB = addItem(QStringLiteral("Kabel O'Neil"), QStringLiteral("_B_"));
        zlab = addItem(QStringLiteral("Žlab"), QString());
        window = std::make_unique<TfrmZasoby>(session);
        window->browser().state().groupsShown = false;
        window->browser().state().itemSortField = QStringLiteral("POPIS");
    }
    QStringList shown() {
        auto* grid = child<QTableView>(window.get(), "grZasoby");
        auto* model = static_cast<PriceListModel*>(grid->model());
        return columnTexts(model, model->columnOfField(QStringLiteral("Popis")));
    }
    void browse(std::function<void()> inside) {
        onModal("TfrmZasoby", [this, inside](QWidget* w) {
            inside();
            child<QPushButton>(w, "btnZavrit")->click();
        });
        EXPECT_EQ(window->ShowPriceList(PriceListMode::Browse, false, PriceListPhase::Normal),
                  Outcome::Closed);
    }
    std::unique_ptr<TfrmZasoby> window;
    qint64 kabelA = 0, kabelB = 0, zlab = 0;
};

TEST_F(PriceListFilterFixture, FilterDialogNarrowsTheListAndTheButtonSaysSo) {
    browse([this] {
        auto* button = child<QPushButton>(window.get(), "btnFiltr");
        EXPECT_EQ(button->text(), QStringLiteral("Filtr"));
        EXPECT_FALSE(button->font().bold());
        EXPECT_EQ(shown().size(), 3);

        onModal("TfrmZasobyFiltr", [&](QWidget* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Filtr"));
            EXPECT_TRUE(child<QCheckBox>(f, "chckAktivni")->isChecked());
            auto* popis = child<QLineEdit>(f, "edtPopis");
            auto* part = child<QCheckBox>(f, "chckPopisCast");
            EXPECT_FALSE(popis->isEnabled());
            EXPECT_FALSE(part->isEnabled());
            EXPECT_FALSE(child<QPushButton>(f, "btnIdentif")->isEnabled());
            EXPECT_EQ(child<QComboBox>(f, "cbxDostupnost")->currentText(), QStringLiteral("<neuvedeno>"));
            child<QCheckBox>(f, "chckPopis")->click();
            EXPECT_TRUE(popis->isEnabled());
            EXPECT_TRUE(part->isEnabled());
            EXPECT_EQ(popis->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
            part->setChecked(true);
            // "jen část" with nothing typed: told, the dialog stays.
            child<QPushButton>(f, "btnOK")->click();
            EXPECT_TRUE(f->isVisible());
            popis->setText(QStringLiteral("kabel"));

            // Identifiers through the editor: B only.
            child<QCheckBox>(f, "chckIdentif")->click();
            onModal("TfrmEditorIdentif", [&](QWidget* editor) {
                onModal("TfrmSezIdentif", [&](QWidget* list) {
                    auto* grid = child<QTableView>(list, "grSezIdentif");
                    grid->setCurrentIndex(grid->model()->index(1, 0));
                    child<QPushButton>(list, "btnOK")->click();
                });
                child<QPushButton>(editor, "btnPridat")->click();
                child<QPushButton>(editor, "btnOK")->click();
            });
            child<QPushButton>(f, "btnIdentif")->click();
            EXPECT_EQ(child<QLineEdit>(f, "edtIdentif")->text(), QStringLiteral("_B_"));
            child<QPushButton>(f, "btnOK")->click();
        });
        button->click();
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Pokud je zaškrtnutá volba \"jen část\", "
                                                           "filtrovací řetězec nesmí být prázdný.")});
        EXPECT_EQ(shown(), QStringList{QStringLiteral("Kabel O'Neil")});
        EXPECT_EQ(button->text(), QStringLiteral("Filtr !"));
        EXPECT_TRUE(button->font().bold());

        // The entries are kept; unticking "filtr aktivní" shows everything again.
        onModal("TfrmZasobyFiltr", [&](QWidget* f) {
            EXPECT_EQ(child<QLineEdit>(f, "edtPopis")->text(), QStringLiteral("kabel"));
            auto* active = child<QCheckBox>(f, "chckAktivni");
            EXPECT_TRUE(active->isChecked());
            active->setChecked(false);
            child<QPushButton>(f, "btnOK")->click();
        });
        button->click();
        EXPECT_EQ(shown().size(), 3);
        EXPECT_EQ(button->text(), QStringLiteral("Filtr"));
    });
}

TEST_F(PriceListFilterFixture, ItemCardEditsTheIdentifiersThroughTheEditor) {
    browse([this] {
        auto* grid = child<QTableView>(window.get(), "grZasoby");
        grid->setCurrentIndex(
            grid->model()->index(static_cast<int>(shown().indexOf(QStringLiteral("Žlab"))), 0));
        onModal("TfrmKartaZasoby", [&](QWidget* card) {
            auto* field = child<QLineEdit>(card, "edtIdentif");
            EXPECT_TRUE(field->isReadOnly());
            onModal("TfrmEditorIdentif", [&](QWidget* editor) {
                onModal("TfrmSezIdentif", [&](QWidget* list) { child<QPushButton>(list, "btnOK")->click(); });
                child<QPushButton>(editor, "btnPridat")->click();
                child<QPushButton>(editor, "btnOK")->click();
            });
            child<QPushButton>(card, "btnIdentif")->click();
            EXPECT_EQ(field->text(), QStringLiteral("_A_"));
            child<QPushButton>(card, "btnOK")->click();
        });
        child<QPushButton>(window.get(), "btnOpravit")->click();
    });
    EXPECT_EQ(text(QStringLiteral("SELECT Identif FROM Zasoby WHERE ID = ") + QString::number(zlab)),
              QStringLiteral("_A_"));
}

} // namespace

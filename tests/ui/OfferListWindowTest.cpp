// The offer list, its filter and its sums driven through their object names
// over a company database.
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "offers/Offer.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "tests/ui/ShownWhole.h"
#include "ui/DateEdit.h"
#include "ui/OfferListDialogs.h"
#include "ui/PriceListModel.h"
#include "ui/TfrmDetailUzivatele.h"
#include "ui/TfrmNabidky.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::ui;
using test::ScriptedPort;

using test::child;
using test::onModal;

namespace {

class OfferListWindow : public ::testing::Test, protected test::OpenedCompany {
protected:
    OfferListWindow()
        : OpenedCompany(test::CompanyOptions().withShared().withStampsInSession()) {
        session.agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
        const QDate yesterday = QDate::currentDate().addDays(-1);
        add("N1", "Stavby s.r.o.", 0, 100, 121, 10, yesterday, false);
        add("N2", "Restaurace Na Stavu", 3, 200, 242, 20, yesterday, false);
        add("N3", "Alfa", 6, 50, 60.5, 5, {}, false);
        add("N4", "Čedok", 1, 1000, 1210, 300, {}, true);
        window = std::make_unique<TfrmNabidky>(session);
        port.clear();
    }
    ~OfferListWindow() override { window.reset(); }

    void add(const char* doklad, const char* firma, int stav, double bez, double s, double zisk,
             QDate platnost, bool zamek) {
        db::Params p{{QStringLiteral("D"), QString::fromUtf8(doklad)},
                     {QStringLiteral("F"), QString::fromUtf8(firma)},
                     {QStringLiteral("S"), stav},
                     {QStringLiteral("B"), bez},
                     {QStringLiteral("C"), s},
                     {QStringLiteral("Z"), zisk},
                     {QStringLiteral("L"), zamek}};
        if (platnost.isValid())
            p.set(QStringLiteral("P"), platnost);
        else
            p.setNull(QStringLiteral("P"));
        session.agenda.execute(
            QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, IDStav, CelkemBDPH, Celkem, Zisk, "
                           "DatPlatnosti, Zamek, VytvorID) VALUES (:D, :F, :S, :B, :C, :Z, :P, :L, 1)"),
            p);
    }

    QTableView* grid() { return child<QTableView>(window.get(), "grNabidky"); }
    int column(const char* field) { return window->model()->columns().empty() ? -1 : fieldColumn(field); }
    int fieldColumn(const char* field) {
        const auto& cols = window->model()->columns();
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName == QLatin1String(field))
                return static_cast<int>(i);
        return -1;
    }
    QVariant cell(int row, const char* field, int role = Qt::DisplayRole) {
        return window->model()->index(row, column(field)).data(role);
    }
    int rowOf(const char* doklad) {
        for (int r = 0; r < window->model()->rowCount(); ++r)
            if (cell(r, "Doklad").toString() == QLatin1String(doklad))
                return r;
        return -1;
    }
    QStringList numbers() {
        QStringList out;
        for (int r = 0; r < window->model()->rowCount(); ++r)
            out << cell(r, "Doklad").toString();
        return out;
    }

    std::unique_ptr<TfrmNabidky> window;
};

TEST_F(OfferListWindow, RowsAreColouredByStateWithTheLegendAndCtrlQHidesTheProfit) {
    bool ran = false;
    onModal("TfrmNabidky", [&](QWidget* w) {
        ran = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Seznam nabídek"));
        EXPECT_EQ(numbers(), (QStringList{"N1", "N2", "N3", "N4"}));
        const int n1 = rowOf("N1"), n2 = rowOf("N2"), n3 = rowOf("N3"), n4 = rowOf("N4");
        EXPECT_EQ(cell(n1, "Doklad", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        EXPECT_EQ(cell(n2, "Doklad", Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        EXPECT_EQ(cell(n3, "Doklad", Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(cell(n4, "Doklad", Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
        // Expired and open: bold; the same date in state 3: not.
        EXPECT_TRUE(cell(n1, "AdrNazev", Qt::FontRole).value<QFont>().bold());
        EXPECT_FALSE(cell(n2, "AdrNazev", Qt::FontRole).isValid());
        EXPECT_TRUE(cell(n3, "AdrNazev", Qt::FontRole).value<QFont>().strikeOut());
        EXPECT_EQ(cell(n4, "Zamek").toString(), QStringLiteral("×"));
        EXPECT_EQ(cell(n1, "Zamek").toString(), QString());
        EXPECT_EQ(cell(n4, "Celkem").toString(), offers::FormatMoney(1210));
        EXPECT_EQ(cell(n4, "Zisk").toString(), offers::FormatMoney(300));
        EXPECT_EQ(grid()->model()->headerData(column("Zamek"), Qt::Horizontal).toString(),
                  QStringLiteral("Z"));

        // Without the offer card its commands are not offered; the rest work on rows.
        EXPECT_FALSE(child<QPushButton>(w, "btnPridat")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnOpravit")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnTisk")->isVisible());
        EXPECT_TRUE(child<QPushButton>(w, "btnVyjmout")->isEnabled());
        // "Ostatní" is a command button like the rest of the row, its menu under it.
        auto* other = child<QPushButton>(w, "btnOstatni");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->isEnabled());
        EXPECT_NE(other->menu(), nullptr);
        EXPECT_EQ(other->height(), child<QPushButton>(w, "btnVyjmout")->height());
        EXPECT_GE(other->width(), child<QPushButton>(w, "btnVyjmout")->width());
        EXPECT_EQ(child<QPushButton>(w, "btnZavrit")->toolTip(),
                  QStringLiteral("Zavřít seznam nabídek (Esc)"));

        // The legend shows and hides with its box, and the list remembers it.
        auto* legend = child<QFrame>(w, "panLegenda");
        auto* box = child<QCheckBox>(w, "chbLegenda");
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(legend->isVisible());
        box->click();
        EXPECT_FALSE(legend->isVisible());
        EXPECT_FALSE(window->browser().legendShown());

        // Ctrl+Q asks first; No keeps the profit.
        port.answer(false);
        QTest::keyClick(grid(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(session.purchasePricesVisible);
        port.answer(true);
        QTest::keyClick(grid(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(session.purchasePricesVisible);
        EXPECT_EQ(cell(n4, "Zisk").toString(), QString());
        EXPECT_EQ(cell(n4, "Celkem").toString(), offers::FormatMoney(1210));
        port.answer(true);
        QTest::keyClick(grid(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(cell(n4, "Zisk").toString(), offers::FormatMoney(300));
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    EXPECT_EQ(window->OpenOfferList(), Outcome::Closed);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window->browser().offers().isOpen());
}

TEST_F(OfferListWindow, TitleClickSortsAndMovesTheColumnFirstAndTypingFinds) {
    onModal("TfrmNabidky", [&](QWidget*) {
        QHeaderView* header = grid()->horizontalHeader();
        const int name = column("AdrNazev");
        // The title click on a column that does not sort changes nothing.
        header->sectionClicked(column("Popis"));
        EXPECT_EQ(window->browser().sortField(), QStringLiteral("DOKLAD"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(name) + 10, header->height() / 2));
        EXPECT_EQ(window->browser().sortField(), QStringLiteral("ADRNAZEV"));
        EXPECT_EQ(header->visualIndex(name), 0);
        EXPECT_EQ(numbers(), (QStringList{"N3", "N4", "N2", "N1"})) << "Alfa, Čedok, Restaurace, Stavby";
        grid()->setFocus();
        QTest::keyClicks(grid(), QStringLiteral("re"));
        auto* find = child<QLineEdit>(window.get(), "edtHledat");
        EXPECT_TRUE(find->isVisible());
        EXPECT_EQ(find->text(), QStringLiteral("re"));
        EXPECT_EQ(grid()->currentIndex().row(), rowOf("N2"));
        QTest::keyClick(find, Qt::Key_Tab);
        EXPECT_FALSE(find->isVisible());
        window->reject();
    });
    window->OpenOfferList();
}

TEST_F(OfferListWindow, FilterDialogRefusesAnEmptyTextAndFiltersUntilSwitchedOff) {
    onModal("TfrmNabidky", [&](QWidget* w) {
        auto* filter = child<QPushButton>(w, "btnFiltr");
        onModal("TfrmNabFiltr", [&](QWidget* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Filtr"));
            auto* byName = child<QCheckBox>(f, "chbNazev");
            auto* name = child<QLineEdit>(f, "edtNazev");
            EXPECT_TRUE(child<QCheckBox>(f, "chbAktivni")->isChecked());
            EXPECT_FALSE(name->isEnabled());
            EXPECT_FALSE(child<QComboBox>(f, "cbStav")->isEnabled());
            EXPECT_EQ(child<QComboBox>(f, "cbStav")->count(), 7);
            EXPECT_EQ(child<QLabel>(f, "lblAdresa")->text(), QStringLiteral("vyberte z adresáře firem >>>"));
            byName->click();
            EXPECT_TRUE(name->isEnabled());
            child<QPushButton>(f, "btnOK")->click();
            EXPECT_TRUE(f->isVisible()) << "an empty text keeps the dialog open";
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
                      QStringList{QStringLiteral(
                          "Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte.")});
            QTest::keyClicks(name, QStringLiteral("stav"));
            child<QPushButton>(f, "btnOK")->click();
        });
        filter->click();
        EXPECT_EQ(numbers(), (QStringList{"N1", "N2"}));
        EXPECT_EQ(filter->text(), QStringLiteral("Filtr !"));
        EXPECT_TRUE(filter->font().bold());

        onModal("TfrmNabFiltr", [&](QWidget* f) {
            // The conditions of the last OK come back.
            EXPECT_TRUE(child<QCheckBox>(f, "chbNazev")->isChecked());
            EXPECT_EQ(child<QLineEdit>(f, "edtNazev")->text(), QStringLiteral("stav"));
            child<QCheckBox>(f, "chbAktivni")->click();
            child<QPushButton>(f, "btnOK")->click();
        });
        filter->click();
        EXPECT_EQ(numbers().size(), 4);
        EXPECT_EQ(filter->text(), QStringLiteral("Filtr"));
        EXPECT_FALSE(filter->font().bold());

        // Storno changes nothing.
        onModal("TfrmNabFiltr", [&](QWidget* f) {
            child<QCheckBox>(f, "chbStav")->click();
            child<QPushButton>(f, "btnStorno")->click();
        });
        filter->click();
        EXPECT_EQ(numbers().size(), 4);
        window->reject();
    });
    window->OpenOfferList();
}

// Dates typed into the filter are read as the offer card reads them; anything else is
// refused and neither the list nor the sums use it.
TEST_F(OfferListWindow, FilterDatesAreTypedAsOnTheOfferCard) {
    for (const auto& [doklad, issued] :
         {std::pair{"N1", QDate(2026, 3, 1)}, std::pair{"N2", QDate(2026, 2, 28)},
          std::pair{"N3", QDate(2026, 3, 31)}, std::pair{"N4", QDate(2026, 4, 1)}})
        session.agenda.execute(
            QStringLiteral("UPDATE Nabidky SET DatVystaveni = :D WHERE Doklad = :N"),
            {{QStringLiteral("D"), issued}, {QStringLiteral("N"), QString::fromUtf8(doklad)}});
    const auto type = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    onModal("TfrmNabidky", [&](QWidget* w) {
        auto* filter = child<QPushButton>(w, "btnFiltr");
        onModal("TfrmNabFiltr", [&](QWidget* f) {
            child<QCheckBox>(f, "chbVystaveni")->click();
            auto* from = child<DateEdit>(f, "dtVystaveniOd");
            type(from, QStringLiteral("01.03.2026"));
            QTest::keyClick(from, Qt::Key_Tab);
            EXPECT_EQ(from->date(), QDate(2026, 3, 1));
            type(child<DateEdit>(f, "dtVystaveniDo"), QStringLiteral("31.3.2026"));
            child<QPushButton>(f, "btnOK")->click();
        });
        filter->click();
        EXPECT_EQ(numbers(), (QStringList{"N1", "N3"}));
        onModal("TfrmSoucetCen", [&](QWidget* s) {
            EXPECT_EQ(child<QLabel>(s, "lblPocet")->text(), QStringLiteral("2"));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemBezDPH")->text(), offers::FormatMoney(150));
            child<QPushButton>(s, "btnZavrit")->click();
        });
        child<QAction>(w, "acSoucet")->trigger();
        EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();

        onModal("TfrmNabFiltr", [&](QWidget* f) {
            auto* from = child<DateEdit>(f, "dtVystaveniOd");
            EXPECT_EQ(from->text(), QStringLiteral("01.03.2026"));
            type(from, QStringLiteral("1.3.x"));
            child<QPushButton>(f, "btnOK")->click();
            EXPECT_TRUE(f->isVisible()) << "a date that is no date keeps the dialog open";
            EXPECT_EQ(QApplication::focusWidget(), from);
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
                      QStringList{QStringLiteral("s datem vystavení od: Zadané datum \"1.3.x\" není platné, "
                                                 "zadejte ho ve tvaru den.měsíc.rok.")});
            // Once unticked, the condition's fields are not read at all.
            child<QCheckBox>(f, "chbVystaveni")->click();
            child<QPushButton>(f, "btnOK")->click();
        });
        filter->click();
        EXPECT_EQ(numbers().size(), 4);
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning).size(), 1);
        window->reject();
    });
    window->OpenOfferList();
}

// Expired offers are bold; their numbers, dates and amounts still fit their columns.
TEST_F(OfferListWindow, BoldRowsShowTheirNumbersDatesAndAmountsWhole) {
    add("2026/00123", "Stavby s.r.o.", 0, 1234567.89, 1493827.15, 123456.78, QDate(2025, 12, 28), false);
    session.agenda.execute(QStringLiteral("UPDATE Nabidky SET DatVystaveni = :D WHERE Doklad = '2026/00123'"),
                           {{QStringLiteral("D"), QDate(2025, 12, 13)}});
    bool ran = false;
    onModal("TfrmNabidky", [&](QWidget*) {
        ran = true;
        const int row = rowOf("2026/00123");
        ASSERT_GE(row, 0);
        ASSERT_TRUE(cell(row, "Doklad", Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(cell(row, "DatVystaveni").toString(), QStringLiteral("13.12.2025"));
        for (const char* field : {"Doklad", "DatVystaveni", "DatPlatnosti", "CelkemBDPH", "Celkem", "Zisk"})
            EXPECT_TRUE(test::cellShownWhole(grid(), window->model()->index(row, column(field)))) << field;
        window->reject();
    });
    window->OpenOfferList();
    EXPECT_TRUE(ran);
}

TEST_F(OfferListWindow, SumsOfTheMarkedRowsPerStateAndInTotal) {
    onModal("TfrmNabidky", [&](QWidget* w) {
        // Insert marks the current row and moves on.
        grid()->setFocus();
        grid()->setCurrentIndex(window->model()->index(rowOf("N1"), 0));
        QTest::keyClick(grid(), Qt::Key_Insert);
        QTest::keyClick(grid(), Qt::Key_Insert);
        EXPECT_TRUE(cell(rowOf("N1"), "Doklad", PriceListModel::MarkedRole).toBool());
        EXPECT_TRUE(cell(rowOf("N2"), "Doklad", PriceListModel::MarkedRole).toBool());
        onModal("TfrmSoucetCen", [&](QWidget* s) {
            EXPECT_EQ(s->windowTitle(), QStringLiteral("Součet cen"));
            EXPECT_EQ(
                child<QLabel>(s, "lblNapoveda")->text(),
                QStringLiteral("Do součtové sestavy vstupují pouze označené doklady (označení je viditelné "
                               "na levé straně seznamu). Pokud nebyl označen žádný doklad, sestava sumuje "
                               "všechny zobrazené nabídky (množinu zobrazených dat můžete omezit "
                               "klepnutím na tlačítko \"Filtr\")."));
            auto* entry = child<QComboBox>(s, "cbZobrazit");
            EXPECT_EQ(entry->itemText(0), QStringLiteral("všechny nabídky"));
            EXPECT_EQ(child<QLabel>(s, "lblPocet")->text(), QStringLiteral("2"));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemBezDPH")->text(), offers::FormatMoney(300));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemSDPH")->text(), offers::FormatMoney(363));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemZisk")->text(), offers::FormatMoney(30));
            entry->setCurrentIndex(1); // rozpracovaná
            EXPECT_EQ(child<QLabel>(s, "lblPocet")->text(), QStringLiteral("1"));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemBezDPH")->text(), offers::FormatMoney(100));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemSDPH")->text(), offers::FormatMoney(121));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemZisk")->text(), offers::FormatMoney(10));
            entry->setCurrentIndex(2); // odeslaná: none marked
            EXPECT_EQ(child<QLabel>(s, "lblPocet")->text(), QStringLiteral("0"));
            child<QPushButton>(s, "btnZavrit")->click();
        });
        child<QAction>(w, "acSoucet")->trigger();

        // With profit hidden the sums do not show it either; nothing marked sums every row.
        window->browser().clearMarks();
        session.purchasePricesVisible = false;
        onModal("TfrmSoucetCen", [&](QWidget* s) {
            EXPECT_EQ(child<QLabel>(s, "lblPocet")->text(), QStringLiteral("4"));
            EXPECT_EQ(child<QLabel>(s, "lblCelkemSDPH")->text(), offers::FormatMoney(1633.5));
            EXPECT_FALSE(child<QLabel>(s, "lblCelkemZisk")->isVisible());
            child<QPushButton>(s, "btnZavrit")->click();
        });
        child<QAction>(w, "acSoucet")->trigger();
        window->reject();
    });
    window->OpenOfferList();
}

TEST_F(OfferListWindow, PrefilterDialogTicksTheNamedUsersAndRebuildsTheTextInListOrder) {
    for (const auto& [id, name] :
         {std::pair{1, "Adam"}, std::pair{3, "Jana"}, std::pair{7, "Petr"}, std::pair{12, "Olga"}})
        session.global.execute(QStringLiteral("INSERT INTO Login (UzivID, Jmeno) VALUES (:U, :J)"),
                               {{QStringLiteral("U"), id}, {QStringLiteral("J"), QString::fromUtf8(name)}});
    TfrmPrefiltrNabidky dialog(session, QStringLiteral("12;3"));
    auto* users = child<QListWidget>(&dialog, "lbUzivatele");
    QStringList names, ticked;
    for (int i = 0; i < users->count(); ++i) {
        names << users->item(i)->text();
        if (users->item(i)->checkState() == Qt::Checked)
            ticked << users->item(i)->text();
    }
    EXPECT_EQ(names, (QStringList{"[uživatel bez jména]", "Adam", "Jana", "Petr", "Olga"}));
    // Whole numbers between the separators: the 1 of "12" ticks nobody.
    EXPECT_EQ(ticked, (QStringList{"Jana", "Olga"}));
    EXPECT_EQ(dialog.prefilter(), QStringLiteral("3;12"));
    users->item(0)->setCheckState(Qt::Checked);
    users->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog.prefilter(), QStringLiteral("0;12"));
    for (int i = 0; i < users->count(); ++i)
        users->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog.prefilter(), QString());
}

} // namespace

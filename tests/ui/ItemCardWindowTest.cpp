// The item card window "Položka ceníku" driven through its object names, opened by the card's logic
// over a company database.
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/db/Query.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/ItemCard.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/ui/ModalWindows.h"
#include "tests/support/TempData.h"
#include "tests/ui/NumberTyping.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmKartaZasoby.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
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

double amount(QWidget* w, const char* name) {
    return child<NumberEdit>(w, name)->value();
}

class ItemCardWindowFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    ItemCardWindowFixture()
        : OpenedCompany(test::CompanyOptions().withStampsInSession()
                            .withInstall([](Session& s) { InstallPriceList(s); })) {
        group = scalar("SELECT ID FROM Skupiny");
        sheet = scalar("SELECT ID FROM Sklady");
        settings.pictureFolder = data.path() + QStringLiteral("DOKUMENTY/DEMO/OBRAZKY/");
    }

    qint64 scalar(const char* sql) {
        const db::ResultSet rs = session.agenda.select(QString::fromUtf8(sql));
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    QVariant stored(qint64 id, const char* column) {
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT ") + QLatin1String(column) +
                                  QStringLiteral(" FROM Zasoby WHERE ID = ") + QString::number(id));
        return rs.rowCount ? rs.at(0, 0).toVariant() : QVariant();
    }
    qint64 addItem(const QString& popis, double rate, const QString& cenSkupina = {},
                   const QString& obrazek = {}) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, SazbaDPH, CenSkupina, Obrazek, NakCena) "
                "VALUES (:Sklad, :Skupina, :Popis, :SazbaDPH, :CenSkupina, :Obrazek, 7)"),
            {{QStringLiteral("Sklad"), sheet},
             {QStringLiteral("Skupina"), group},
             {QStringLiteral("Popis"), popis},
             {QStringLiteral("SazbaDPH"), rate},
             {QStringLiteral("CenSkupina"), cenSkupina},
             {QStringLiteral("Obrazek"), obrazek}});
        return session.agenda.lastInsertId();
    }
    Outcome edit(qint64 id) {
        items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") + QString::number(group));
        items.open();
        EXPECT_TRUE(items.locate(id));
        session.tableStamps->rememberTableStamp(QStringLiteral("Zasoby"));
        pricelist::ItemCardCall call;
        return pricelist::OpenItemCard(session, card, settings, items, call);
    }

    pricelist::ItemCardSettings settings;
    db::Query items{session.agenda};
    TfrmKartaZasoby card;
    qint64 group = 0;
    qint64 sheet = 0;
};

TEST_F(ItemCardWindowFixture, TypingRecomputesThePricesAndOkSaves) {
    const qint64 id = addItem(QStringLiteral("Šroub"), 21);
    onModal("TfrmKartaZasoby", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Položka ceníku"));
        auto* rates = child<QComboBox>(w, "cbxSazbaDPH");
        ASSERT_EQ(rates->count(), 3);
        EXPECT_EQ(rates->itemText(0), QStringLiteral("0"));
        EXPECT_EQ(rates->currentText(), QStringLiteral("21"));
        EXPECT_EQ(rates->itemText(2), QStringLiteral("15"));
        EXPECT_TRUE(child<QLabel>(w, "lblZadneHladiny")->isVisible());
        EXPECT_FALSE(child<QWidget>(w, "panCenHlad")->isVisible());

        child<NumberEdit>(w, "curNakCena")->setValue(80);
        child<NumberEdit>(w, "curMarze")->setValue(25);
        child<QComboBox>(w, "cbxZaokrouhleni")->setCurrentIndex(1); // "na koruny"
        EXPECT_DOUBLE_EQ(amount(w, "curProdCena"), 0);              // automatic recompute is off
        child<QCheckBox>(w, "chckPrepocitatCenu")->setChecked(true);
        EXPECT_DOUBLE_EQ(amount(w, "curProdCena"), 100);
        EXPECT_DOUBLE_EQ(amount(w, "curPrCenaDruha"), 121);
        EXPECT_EQ(child<QComboBox>(w, "cbxTypDruheCeny")->currentText(), QStringLiteral("s daní"));
        EXPECT_DOUBLE_EQ(amount(w, "curMarzeSkut"), 25);
        EXPECT_DOUBLE_EQ(amount(w, "curRabatSkut"), 20);
        EXPECT_EQ(child<QLabel>(w, "lblZiskProdCena")->text(), QStringLiteral("20,00"));

        // Typing the sale price with VAT: the second price follows, the typed one stays.
        child<QComboBox>(w, "cbxTypCeny")->setCurrentIndex(1);
        EXPECT_EQ(child<QComboBox>(w, "cbxTypDruheCeny")->currentText(), QStringLiteral("bez daně"));
        auto* price = child<NumberEdit>(w, "curProdCena");
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("242"));
        QTest::keyClick(price, Qt::Key_Tab); // the typed price counts once the field is left
        EXPECT_DOUBLE_EQ(price->value(), 242);
        EXPECT_DOUBLE_EQ(amount(w, "curPrCenaDruha"), 200);

        child<QLineEdit>(w, "edtPopis")->setText(QStringLiteral("  "));
        child<QPushButton>(w, "btnOK")->click();
        EXPECT_TRUE(w->isVisible());
        child<QLineEdit>(w, "edtPopis")->setText(QStringLiteral("Šroub M8"));
        child<QPlainTextEdit>(w, "memPoznamka")->setPlainText(QStringLiteral("pozink"));
        child<QComboBox>(w, "cbxDostupnost")->setCurrentIndex(1);
        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_EQ(edit(id), Outcome::Saved);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte vyplnit popis položky.")});
    EXPECT_EQ(stored(id, "Popis").toString(), QStringLiteral("Šroub M8"));
    EXPECT_EQ(stored(id, "Poznamka").toString(), QStringLiteral("pozink"));
    EXPECT_EQ(stored(id, "Dostupnost").toString(), QStringLiteral("S"));
    EXPECT_EQ(stored(id, "SDPH").toInt(), 1);
    EXPECT_DOUBLE_EQ(stored(id, "PrCenaSDPH").toDouble(), 242);
    EXPECT_DOUBLE_EQ(stored(id, "PrCenaBDPH").toDouble(), 200);
    EXPECT_EQ(stored(id, "Zaok").toInt(), 1);
    EXPECT_EQ(stored(id, "Prepocitat").toInt(), 1);
}

TEST_F(ItemCardWindowFixture, LevelGridAndFixedLevelDialog) {
    session.agenda.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Vlastni) VALUES ('VO', 1)"));
    const qint64 g = session.agenda.lastInsertId();
    auto addLevel = [&](const char* code, bool computed, bool sdph) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, Zaok, "
                           "Prepocitat, SDPH) VALUES (:G, :Z, 10, 0, 0, 0, :P, :S)"),
            {{QStringLiteral("G"), g},
             {QStringLiteral("Z"), QString::fromUtf8(code)},
             {QStringLiteral("P"), computed},
             {QStringLiteral("S"), sdph}});
    };
    addLevel("S10", true, false);
    addLevel("FIX", false, true);
    const qint64 id = addItem(QStringLiteral("Matice"), 10, QStringLiteral("VO"));
    onModal("TfrmKartaZasoby", [this](QWidget* w) {
        EXPECT_EQ(child<QComboBox>(w, "cbxSazbaDPH")->currentText(), QStringLiteral("10"));
        EXPECT_EQ(child<QLineEdit>(w, "edtCenSkup")->text(), QStringLiteral("VO"));
        EXPECT_FALSE(child<QPushButton>(w, "btnCenSkup")->isEnabled()); // no chooser installed
        auto* grid = child<QTableWidget>(w, "grSezCenHlad");
        ASSERT_TRUE(grid->isVisible());
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Hladina *"));
        EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("FIX"));
        EXPECT_EQ(grid->item(0, 0)->foreground().color(), grid->palette().color(QPalette::HighlightedText));
        EXPECT_EQ(grid->item(1, 0)->foreground().color(), QColor(Qt::blue));

        child<NumberEdit>(w, "curProdCena")->setValue(100);
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("90,0000"));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("99,0000"));

        // A computed level's price cannot be typed.
        onModal("TfrmCenaCenHlad", [this](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Cenová hladina"));
            EXPECT_EQ(child<QLabel>(d, "lblTyp")->text(), QStringLiteral("sleva"));
            EXPECT_EQ(child<QLabel>(d, "lblHodnota")->text(), QStringLiteral("10,00 %"));
            QTest::keyClick(child<NumberEdit>(d, "curCena1"), Qt::Key_5);
            EXPECT_DOUBLE_EQ(amount(d, "curCena1"), 90);
            EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning).size(), 2); // VAT rate, then this
            child<QPushButton>(d, "btnStorno")->click();
        });
        Q_EMIT grid->cellDoubleClicked(0, 0);

        // A fixed level typed with VAT.
        onModal("TfrmCenaCenHlad", [](QWidget* d) {
            EXPECT_EQ(child<QLabel>(d, "lblTyp")->text(), QStringLiteral("fixní"));
            test::enterNumber(child<NumberEdit>(d, "curCena1"), QStringLiteral("110.00"), test::Entry::Typed);
            EXPECT_DOUBLE_EQ(amount(d, "curCena2"), 100.001); // 110 less 10 % VAT at coefficient 0.0909
            child<QPushButton>(d, "btnOK")->click();
        });
        Q_EMIT grid->cellDoubleClicked(1, 0);
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("110,0000"));
        grid->setCurrentCell(1, 0);
        EXPECT_EQ(grid->item(1, 0)->background().color(), QColor(0, 0, 128));
        EXPECT_EQ(grid->item(1, 0)->foreground().color(), QColor(Qt::white));
        EXPECT_EQ(child<QLabel>(w, "lblZiskHladinaKod")->text(), QStringLiteral("z hladiny FIX"));
        EXPECT_EQ(child<QLabel>(w, "lblZiskHladina")->text(), QStringLiteral("93,00")); // 100.001 - 7

        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_EQ(edit(id), Outcome::Saved);
    EXPECT_DOUBLE_EQ(stored(id, "SazbaDPH").toDouble(), 10);
    EXPECT_EQ(stored(id, "CenHlad1").toString(), QStringLiteral("FIX"));
    EXPECT_DOUBLE_EQ(stored(id, "PrCenaSDPH1").toDouble(), 110);
    EXPECT_EQ(stored(id, "SDPH1").toInt(), 1);
}

// Prices come typed with a point from the numeric keypad or pasted from a supplier's list; none
// of that may lose a character, and what cannot be read keeps the user in the field.
TEST_F(ItemCardWindowFixture, PurchasePriceTypedOrPastedIsReadExactlyOrRefused) {
    using test::Entry;
    using test::NumberEntryCase;
    const qint64 id = addItem(QStringLiteral("Kabel CYKY"), 21);
    onModal("TfrmKartaZasoby", [this](QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* purchase = child<NumberEdit>(w, "curNakCena");
        const NumberEntryCase cases[] = {
            {u"95.7", Entry::Typed, 95.7, u"95,7000"},
            {u"95,7", Entry::Typed, 95.7, u"95,7000"},
            {u"1 234,5", Entry::Typed, 1234.5, u"1 234,5000"},
            {u"1\u00a0234,5", Entry::Typed, 1234.5, u"1 234,5000"},
            {u"1234.50", Entry::Typed, 1234.5, u"1 234,5000"},
            {u"1.234,50", Entry::Typed, 1234.5, u"1 234,5000"},
            {u"1 234,50", Entry::Pasted, 1234.5, u"1 234,5000"},
            {u"1,234.50", Entry::Pasted, 1234.5, u"1 234,5000"},
            {u" 1\u202f234.5\t", Entry::Pasted, 1234.5, u"1 234,5000"},
            {u"", Entry::Typed, 0.0, u"0,0000"},
            {u"12a", Entry::Typed, std::nullopt, u"", u"Nákupní cena bez DPH: „12a“ není číslo"},
            {u"95,7 Kč", Entry::Pasted, std::nullopt, u"", u"není číslo"},
            {u"-5", Entry::Typed, std::nullopt, u"", u"záporné"},
            {u"95,12345", Entry::Typed, std::nullopt, u"", u"nejvýše 4"},
            {u"9,5.7", Entry::Typed, std::nullopt, u"", u"není číslo"},
        };
        for (const NumberEntryCase& c : cases)
            test::expectEntry(purchase, c, port);

        // The sale price follows the value read, with automatic recompute at a 25 % margin.
        child<NumberEdit>(w, "curMarze")->setValue(25);
        child<QCheckBox>(w, "chckPrepocitatCenu")->setChecked(true);
        test::enterNumber(purchase, QStringLiteral("95.7"), Entry::Typed);
        EXPECT_EQ(child<NumberEdit>(w, "curProdCena")->text(), QStringLiteral("119,6250"));

        // A refused text holds the card on OK, on Enter and on a click into another field.
        auto* description = child<QLineEdit>(w, "edtPopis");
        auto expectHeld = [&](const char* how) {
            SCOPED_TRACE(how);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning).size(), 1);
            EXPECT_TRUE(purchase->hasFocus());
            EXPECT_EQ(purchase->text(), QStringLiteral("95.7.1"));
            port.clear();
        };
        port.clear();
        purchase->selectAll();
        QTest::keyClicks(purchase, QStringLiteral("95.7.1"));
        QTest::keyClick(purchase, Qt::Key_Return);
        expectHeld("Enter");
        QTest::mouseClick(description, Qt::LeftButton);
        QCoreApplication::processEvents();
        expectHeld("click into the description");
        child<QPushButton>(w, "btnOK")->click();
        expectHeld("OK");
        QTest::keyClick(w, Qt::Key_F2); // the picture page hides the field without a word
        EXPECT_TRUE(port.shown().isEmpty());
        child<QPushButton>(w, "btnOK")->click();
        EXPECT_EQ(child<QStackedWidget>(w, "pcStranky")->currentIndex(), 0);
        expectHeld("OK on the picture page");
        EXPECT_EQ(child<NumberEdit>(w, "curProdCena")->text(), QStringLiteral("119,6250"));

        // Corrected, Enter reads it and confirms the card.
        purchase->selectAll();
        QTest::keyClicks(purchase, QStringLiteral("95,8"));
        QTest::keyClick(purchase, Qt::Key_Return);
    });
    ASSERT_EQ(edit(id), Outcome::Saved);
    EXPECT_EQ(stored(id, "NakCena").toDouble(), 95.8);
    EXPECT_EQ(stored(id, "PrCenaBDPH").toDouble(), 119.75);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ItemCardWindowFixture, PicturePageStoresThePictureAndHiddenPurchasePricesAreStillSaved) {
    QDir().mkpath(data.path() + QStringLiteral("foto"));
    const QString source = data.path() + QStringLiteral("foto/vyrobek.jpg");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not decodable");
    f.close();
    const qint64 id = addItem(QStringLiteral("Obraz"), 21, QString(), QStringLiteral("ztraceny.jpg"));
    session.purchasePricesVisible = false;
    card.choosePictureFile = [source] { return source; };
    onModal("TfrmKartaZasoby", [](QWidget* w) {
        EXPECT_FALSE(child<NumberEdit>(w, "curNakCena")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(w, "panZisk")->isVisible());
        EXPECT_FALSE(child<QCheckBox>(w, "chckPrepocitatCenu")->isVisible());
        EXPECT_TRUE(child<NumberEdit>(w, "curProdCena")->isVisible());

        auto* page = child<QPushButton>(w, "btnObrazek");
        w->activateWindow(); // shortcuts reach the active window only
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F2);
        EXPECT_EQ(page->text(), QStringLiteral("Zpět (F2)"));
        EXPECT_TRUE(child<QLineEdit>(w, "edtObrazek")->isVisible());
        EXPECT_EQ(child<QLabel>(w, "lblObrazekInfo")->text(),
                  QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!"));
        EXPECT_TRUE(child<QPushButton>(w, "btnObrazekZrusit")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "btnObrazekOtevrit")->isEnabled());

        child<QPushButton>(w, "btnObrazekVybrat")->click();
        EXPECT_EQ(child<QLineEdit>(w, "edtObrazek")->text(), QStringLiteral("vyrobek.jpg"));
        EXPECT_TRUE(child<QLabel>(w, "lblObrazekInfo")->text().isEmpty());
        EXPECT_TRUE(child<QPushButton>(w, "btnObrazekOtevrit")->isEnabled());
        QTest::keyClick(w, Qt::Key_F2);
        EXPECT_EQ(page->text(), QStringLiteral("Obrázek (F2)"));
        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_EQ(edit(id), Outcome::Saved);
    EXPECT_EQ(stored(id, "Obrazek").toString(), QStringLiteral("vyrobek.jpg"));
    EXPECT_DOUBLE_EQ(stored(id, "NakCena").toDouble(), 7);
    EXPECT_TRUE(QFile::exists(settings.pictureFolder + QStringLiteral("vyrobek.jpg")));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ItemCardWindowFixture, ReadOnlyCardCannotBeConfirmed) {
    const qint64 id = addItem(QStringLiteral("Jen číst"), 21);
    session.currentUser.levels[static_cast<int>(Module::PriceList)] = AccessLevel::ReadOnly;
    onModal("TfrmKartaZasoby", [](QWidget* w) {
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isEnabled());
        child<QLineEdit>(w, "edtPopis")->setText(QStringLiteral("Změna"));
        QTest::keyClick(child<QLineEdit>(w, "edtPopis"), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        child<QPushButton>(w, "btnStorno")->click();
    });
    ASSERT_EQ(edit(id), Outcome::Cancelled);
    EXPECT_EQ(stored(id, "Popis").toString(), QStringLiteral("Jen číst"));
}

} // namespace

// The offer card's pricing dialogs driven through their object names, alone and under the logic.
#include "ui/OfferDialogs.h"
#include "core/Users.h"
#include "offers/BulkOperations.h"
#include "pricing/ItemCalc.h"
#include "tests/support/ScriptedPort.h"
#include "tests/ui/ModalWindows.h"
#include "tests/ui/NumberTyping.h"
#include "ui/NumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::ui;
using orv::test::Entry;
using orv::test::ScriptedPort;

namespace {

using test::child;
using test::onModal;

void click(QWidget* w, const char* name) {
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

offers::OfferItemRow item(const QString& popis, double nakCena, double prodCena) {
    offers::OfferItemRow r;
    r.Popis = popis;
    r.price.NakCena = nakCena;
    r.price.ProdCena = prodCena;
    r.price.SazbaDPH = 21;
    pricing::RecalculateItem(r.price, pricing::ItemCalcMode::FromSalePrice);
    return r;
}

TEST(TfrmSlevaKarta, TextsChoicesAndTheValue) {
    ScriptedPort port;
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        std::optional<offers::BulkHow> how;
        double value;
    } cases[] = {
        {"typed and set",
         [](QWidget* d) {
             orv::test::enterNumber(child<NumberEdit>(d, "edtHodnota"), QStringLiteral("12,5"), Entry::Typed);
             click(d, "btnOK");
         },
         offers::BulkHow::Set, 12.5},
        {"added",
         [](QWidget* d) {
             child<QRadioButton>(d, "rbPricist")->click();
             orv::test::enterNumber(child<NumberEdit>(d, "edtHodnota"), QStringLiteral("-2"), Entry::Typed);
             click(d, "btnOK");
         },
         offers::BulkHow::Add, -2},
        {"cleared: the value field is off",
         [](QWidget* d) {
             orv::test::enterNumber(child<NumberEdit>(d, "edtHodnota"), QStringLiteral("7"), Entry::Typed);
             child<QRadioButton>(d, "rbVynulovat")->click();
             EXPECT_FALSE(child<NumberEdit>(d, "edtHodnota")->isEnabled());
             click(d, "btnOK");
         },
         offers::BulkHow::Clear, 0},
        {"Storno", [](QWidget* d) { click(d, "btnStorno"); }, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        TfrmSlevaKarta dialog(BulkField::Marze, port);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hromadné nastavení marže"));
        EXPECT_EQ(child<QLabel>(&dialog, "lblHodnota")->text(), QStringLiteral("Zadejte výši marže"));
        EXPECT_EQ(child<QRadioButton>(&dialog, "rbPricist")->text(),
                  QStringLiteral("marži připočíst ke stávající marži na položkách"));
        onModal("TfrmSlevaKarta", [&](QWidget* d) {
            EXPECT_TRUE(child<QRadioButton>(d, "rbNastavit")->isChecked());
            EXPECT_EQ(child<NumberEdit>(d, "edtHodnota")->value(), 0);
            c.act(d);
        });
        const std::optional<BulkRequest> r = dialog.run();
        ASSERT_EQ(r.has_value(), c.how.has_value()) << c.what;
        if (r) {
            EXPECT_EQ(r->how, *c.how) << c.what;
            EXPECT_EQ(r->value, c.value) << c.what;
        }
    }

    TfrmSlevaKarta vat(BulkField::SazbaDPH, port);
    onModal("TfrmSlevaKarta", [](QWidget* d) {
        EXPECT_FALSE(child<QRadioButton>(d, "rbNastavit")->isVisible());
        EXPECT_FALSE(child<QRadioButton>(d, "rbVynulovat")->isVisible());
        click(d, "btnStorno");
    });
    EXPECT_FALSE(vat.run());
}

// The bulk setting end to end: the dialog, then the items and the skipped list.
TEST(TfrmSlevaKarta, UnderTheLogicSetsTheMargin) {
    ScriptedPort port;
    QtOfferDialogs dialogs(port, nullptr);
    offers::OfferWorkingCopy copy;
    copy.rates = {.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 0};
    copy.items = {item(QStringLiteral("Okno"), 80, 100), item(QStringLiteral("Montáž"), 0, 500)};
    onModal("TfrmSlevaKarta", [](QWidget* d) {
        orv::test::enterNumber(child<NumberEdit>(d, "edtHodnota"), QStringLiteral("30"), Entry::Typed);
        click(d, "btnOK");
    });
    ASSERT_TRUE(offers::RunBulkSetItemValue(TUser{}, copy, BulkField::Marze, dialogs, port));
    EXPECT_EQ(copy.items[0].price.ProdCena, 104);
    EXPECT_EQ(copy.items[1].price.ProdCena, 500);
    ASSERT_EQ(port.texts(ScriptedPort::Kind::InformationWindow).size(), 1);
    EXPECT_TRUE(port.texts(ScriptedPort::Kind::InformationWindow)[0].endsWith(QStringLiteral("• Montáž\n")));
}

TEST(TfrmReCalcDiscount, StartsFromTheGivenTotalAndReturnsTheBasis) {
    ScriptedPort port;
    TfrmReCalcDiscount dialog(port);
    onModal("TfrmReCalcDiscount", [](QWidget* d) {
        EXPECT_EQ(child<NumberEdit>(d, "edtCena")->value(), 649.93);
        EXPECT_EQ(child<QComboBox>(d, "cbxTypCeny")->currentText(), QStringLiteral("bez daně"));
        orv::test::enterNumber(child<NumberEdit>(d, "edtCena"), QStringLiteral("600,1234"), Entry::Typed);
        child<QComboBox>(d, "cbxTypCeny")->setCurrentIndex(1);
        click(d, "btnOK");
    });
    const std::optional<DiscountRequest> r = dialog.run(DiscountRequest{649.93, false});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->requested, 600.1234);
    EXPECT_TRUE(r->withVat);

    // Five decimals are refused, not rounded: the dialog stays open.
    onModal("TfrmReCalcDiscount", [&](QWidget* d) {
        NumberEdit* total = child<NumberEdit>(d, "edtCena");
        total->selectAll();
        QTest::keyClicks(total, QStringLiteral("600,12345"));
        click(d, "btnOK");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning).size(), 1);
        click(d, "btnStorno");
    });
    EXPECT_FALSE(dialog.run(DiscountRequest{1, true}));
}

TEST(TfrmDPH, ShowsBothPairsAndTheNoteOnlyWhenTheyDiffer) {
    TfrmDPH dialog;
    onModal("TfrmDPH", [](QWidget* d) {
        EXPECT_EQ(child<QLabel>(d, "lblSnizNab")->text(), QStringLiteral("15,00"));
        EXPECT_EQ(child<QLabel>(d, "lblZaklAkt")->text(), QStringLiteral("23,00"));
        EXPECT_TRUE(child<QLabel>(d, "lblUpozorneni")->isVisible());
        EXPECT_TRUE(child<QLabel>(d, "lblUpozorneni")
                        ->text()
                        .startsWith(QStringLiteral("Upozornění: některá sazba")));
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.run(VatRatesComparison{15, 21, 12, 23}));

    onModal("TfrmDPH", [](QWidget* d) {
        EXPECT_FALSE(child<QLabel>(d, "lblUpozorneni")->isVisible());
        click(d, "btnStorno");
    });
    EXPECT_FALSE(dialog.run(VatRatesComparison{15, 21, 15, 21}));
}

TEST(TfrmUpravaCeny, PercentAndNewPriceFollowEachOther) {
    ScriptedPort port;
    std::optional<PercentCalculator> calc = PercentCalculator::Open(TUser{}, 120, true, port);
    ASSERT_TRUE(calc);
    TfrmUpravaCeny dialog(port);
    onModal("TfrmUpravaCeny", [](QWidget* d) {
        EXPECT_EQ(child<QLabel>(d, "lblPuvodni")->text(), QStringLiteral("Původní nákupní cena"));
        EXPECT_EQ(child<QLabel>(d, "lblPuvodniCena")->text(), QStringLiteral("120,00"));
        orv::test::enterNumber(child<NumberEdit>(d, "edtProcento"), QStringLiteral("10"), Entry::Typed);
        EXPECT_EQ(child<NumberEdit>(d, "edtNovaCena")->value(), 108);
        EXPECT_TRUE(child<QLabel>(d, "lblSleva")->font().bold());
        orv::test::enterNumber(child<NumberEdit>(d, "edtNovaCena"), QStringLiteral("150"), Entry::Typed);
        EXPECT_EQ(child<NumberEdit>(d, "edtProcento")->value(), -25);
        EXPECT_TRUE(child<QLabel>(d, "lblPrirazka")->font().bold());
        EXPECT_FALSE(child<QLabel>(d, "lblSleva")->font().bold());
        click(d, "btnOK");
    });
    EXPECT_EQ(dialog.run(*calc), std::optional<double>(150));
}

} // namespace

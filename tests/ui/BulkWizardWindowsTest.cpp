// The repricing and bulk setting wizards driven through their object names over a company database.
#include "ui/BulkWizardWindows.h"

#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/schema/CompanyDatabase.h"
#include "pricelist/Sheets.h"
#include "tests/support/OpenedCompany.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/NumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::pricelist;
using namespace orv::ui;
using test::child;
using test::onModal;
using Kind = test::ScriptedPort::Kind;

namespace {

class BulkWizardWindowsFixture : public ::testing::Test, protected test::OpenedCompany {
protected:
    BulkWizardWindowsFixture()
        : OpenedCompany(test::CompanyOptions().withStampsInSession()
                            .withInstall([](Session& s) { InstallPriceList(s); })),
          wizards(nullptr, port) {
        group = scalar("SELECT ID FROM Skupiny");
        services.repricing = &wizards;
        services.bulkSet = &wizards;
        port.clear();
    }
    qint64 scalar(const QString& sql) {
        const db::ResultSet rs = session.agenda.select(sql);
        return rs.rowCount ? rs.at(0, 0).toInt() : -1;
    }
    qint64 scalar(const char* sql) { return scalar(QString::fromUtf8(sql)); }
    double number(const QString& sql) { return session.agenda.select(sql).at(0, 0).toDouble(); }
    QString text(const QString& sql) { return session.agenda.select(sql).at(0, 0).toString(); }
    qint64 addItem(const QString& popis, double nak, double rate) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, SazbaDPH, Prepocitat, Marze) "
                           "SELECT Sklad, ID, :P, :N, :R, True, 50 FROM Skupiny WHERE ID = ") +
                QString::number(group),
            {{QStringLiteral("P"), popis}, {QStringLiteral("N"), nak}, {QStringLiteral("R"), rate}});
        return session.agenda.lastInsertId();
    }
    static int page(QWidget* w) { return child<QStackedWidget>(w, "pcStranky")->currentIndex(); }
    static void next(QWidget* w) { child<QPushButton>(w, "btnDalsi")->click(); }
    static void type(QWidget* w, const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(w, field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    BulkWizardDialogs wizards;
    BulkWizardServices services;
    qint64 group = 0;
};

TEST_F(BulkWizardWindowsFixture, RepricingWalksItsPagesChecksTheFilterAndReprices) {
    const qint64 a = addItem(QStringLiteral("Kabel"), 100, 21);
    const qint64 b = addItem(QStringLiteral("Kniha"), 100, 10);
    onModal("TfrmPreceneni", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Hromadné operace - přecenění"));
        EXPECT_EQ(child<QLabel>(w, "lblNadpis")->text(), repricingHeading());
        EXPECT_FALSE(child<QPushButton>(w, "btnZpet")->isVisible());
        EXPECT_FALSE(child<QLabel>(w, "lblTip")->isVisible()) << "no tip over the whole price list";
        EXPECT_FALSE(child<QPushButton>(w, "btnPrerusit")->isVisible());
        child<QCheckBox>(w, "chckNastavit")->click();
        next(w);
        ASSERT_EQ(page(w), 1);
        EXPECT_TRUE(child<QPushButton>(w, "btnZpet")->isVisible());

        // Each control follows its box; a raised basic price takes away the price type and group.
        auto* amount = child<NumberEdit>(w, "curNakCena");
        EXPECT_FALSE(amount->isEnabled());
        child<QCheckBox>(w, "chckNakCena")->click();
        EXPECT_TRUE(amount->isEnabled());
        child<QComboBox>(w, "cbxNakCena")->setCurrentIndex(2); // "Vynásobit koef."
        type(w, "curNakCena", QStringLiteral("1,1"));
        child<QCheckBox>(w, "chckTypCeny")->click();
        child<QCheckBox>(w, "chckProdCena")->click();
        child<QComboBox>(w, "cbxProdCena")->setCurrentIndex(1); // "Navýšit o"
        EXPECT_FALSE(child<QCheckBox>(w, "chckTypCeny")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(w, "chckTypCeny")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(w, "chckCenSkupina")->isEnabled());
        child<QCheckBox>(w, "chckProdCena")->click();
        EXPECT_TRUE(child<QCheckBox>(w, "chckCenSkupina")->isEnabled());
        EXPECT_EQ(child<QLabel>(w, "lblPozor")->text(), priceGroupsOverrideText());

        next(w);
        ASSERT_EQ(page(w), 2);
        auto* all = child<QCheckBox>(w, "chckVse");
        EXPECT_TRUE(all->isChecked());
        EXPECT_FALSE(child<QCheckBox>(w, "chckSazba")->isEnabled());
        all->click();
        next(w); // no filter ticked
        EXPECT_EQ(page(w), 2);
        EXPECT_EQ(port.texts(Kind::Warning), QStringList{filterIncompleteText()});
        child<QCheckBox>(w, "chckSazba")->click();
        type(w, "curSazba", QStringLiteral("21"));
        next(w);
        ASSERT_EQ(page(w), 3);
        child<QPushButton>(w, "btnZpet")->click();
        EXPECT_EQ(page(w), 2);
        next(w);
        next(w); // runs the pass and closes
    });
    EXPECT_EQ(StartRepricing(session, services, {}), Outcome::Done);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT NakCena FROM Zasoby WHERE ID = %1").arg(a)), 110);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PrCenaBDPH FROM Zasoby WHERE ID = %1").arg(a)), 165);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT NakCena FROM Zasoby WHERE ID = %1").arg(b)), 100);
    EXPECT_EQ(port.texts(Kind::Information), QStringList{repricingFinishedText()});
}

// The colour a field is painted in, where no text is written.
QColor fieldColour(QWidget* field) {
    const QImage image = field->grab().toImage();
    return image.pixelColor(6, image.height() / 2);
}

// A field whose box is not ticked is disabled and looks it: painted in the
// style's disabled colour, not white like a field waiting for input.
TEST_F(BulkWizardWindowsFixture, FieldsThatCannotBeUsedLookDisabled) {
    const QPalette standard = QApplication::palette();
    const QColor disabled = standard.color(QPalette::Disabled, QPalette::Base);
    const QColor enabled = standard.color(QPalette::Active, QPalette::Base);
    ASSERT_NE(disabled, enabled) << "the style has no disabled look to show";
    onModal("TfrmPreceneni", [&](QWidget* w) {
        const auto expectLook = [&](const char* name, bool usable) {
            auto* field = child<QLineEdit>(w, name);
            EXPECT_EQ(field->isEnabled(), usable) << name;
            EXPECT_EQ(fieldColour(field), usable ? enabled : disabled) << name;
        };
        child<QCheckBox>(w, "chckNastavit")->click();
        next(w);
        ASSERT_EQ(page(w), 1);
        for (const char* name : {"curSazbaDPH", "curNakCena", "curMarze", "curRabat", "curProdCena"})
            expectLook(name, false);
        child<QCheckBox>(w, "chckNakCena")->click();
        expectLook("curNakCena", true);

        next(w);
        ASSERT_EQ(page(w), 2);
        for (const char* name : {"edtList", "edtSkupina", "curSazba"})
            expectLook(name, false); // the whole price list is chosen
        child<QCheckBox>(w, "chckVse")->click();
        for (const char* name : {"edtList", "edtSkupina", "curSazba"})
            expectLook(name, false); // no filter ticked yet
        child<QCheckBox>(w, "chckList")->click();
        child<QCheckBox>(w, "chckSazba")->click();
        expectLook("edtList", true);
        expectLook("curSazba", true);
        expectLook("edtSkupina", false);
        child<QPushButton>(w, "btnStorno")->click();
    });
    StartRepricing(session, services, {});
}

// A number field that was read-only for a while keeps the disabled look.
TEST(NumberFieldLook, DisabledLooksDisabledAfterReadOnly) {
    const QPalette standard = QApplication::palette();
    NumberEdit field{NumberRules{}};
    field.resize(120, 24);
    field.setReadOnly(true);
    EXPECT_EQ(fieldColour(&field), standard.color(QPalette::Active, QPalette::Window));
    field.setReadOnly(false);
    EXPECT_EQ(fieldColour(&field), standard.color(QPalette::Active, QPalette::Base));
    field.setEnabled(false);
    EXPECT_EQ(fieldColour(&field), standard.color(QPalette::Disabled, QPalette::Base));
}

TEST_F(BulkWizardWindowsFixture, BulkSettingOverMarkedItemsChecksTheIdentifiers) {
    const qint64 a = addItem(QStringLiteral("Kabel"), 100, 21);
    const qint64 b = addItem(QStringLiteral("Kniha"), 100, 10);
    PassScope scope;
    scope.kind = BulkScope::MarkedItems;
    scope.ids = {b};
    onModal("TfrmNastavText", [this](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Hromadné operace - nastavení textových údajů"));
        EXPECT_TRUE(child<QLabel>(w, "lblTip")->isVisible()) << "the tip shows over marks";
        next(w);
        ASSERT_EQ(page(w), 1);
        child<QCheckBox>(w, "chckTextMJ")->click();
        type(w, "edtTextMJ", QStringLiteral("baleni-12345")); // 10 characters at most
        EXPECT_EQ(child<QLineEdit>(w, "edtTextMJ")->text(), QStringLiteral("baleni-123"));
        child<QCheckBox>(w, "chckIdentif")->click();
        child<QComboBox>(w, "cbxIdentif")->setCurrentIndex(1); // "Přidat" without an identifier
        next(w);
        EXPECT_EQ(page(w), 1);
        EXPECT_EQ(port.texts(Kind::Warning), QStringList{identifiersMissingText()});
        child<QCheckBox>(w, "chckIdentif")->click();
        EXPECT_FALSE(child<QComboBox>(w, "cbxIdentif")->isEnabled());
        next(w);
        ASSERT_EQ(page(w), 3) << "marked items need no filter";
        next(w);
    });
    EXPECT_EQ(StartBulkSet(session, services, scope), Outcome::Done);
    EXPECT_EQ(text(QStringLiteral("SELECT TextMJ FROM Zasoby WHERE ID = %1").arg(b)),
              QStringLiteral("baleni-123"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(TextMJ, '') FROM Zasoby WHERE ID = %1").arg(a)),
              QString());
    EXPECT_EQ(port.texts(Kind::Information), QStringList{bulkSetFinishedText()});
}

// "Přerušit" on the working page stops the pass; Storno does nothing while it runs.
TEST_F(BulkWizardWindowsFixture, AbortFromTheWorkingPageKeepsWhatWasDone) {
    {
        db::Transaction tx(session.agenda);
        for (int i = 0; i < 3000; ++i)
            addItem(QStringLiteral("Položka %1").arg(i), 10 + i % 7, 21);
        tx.commit();
    }
    int progressSeen = 0;
    onModal("TfrmPreceneni", [&](QWidget* w) {
        next(w); // to the filter page
        next(w); // all items: to the last page
        auto* poll = new QTimer(w);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, &progressSeen] {
            auto* abort = w->findChild<QPushButton*>(QStringLiteral("btnPrerusit"));
            auto* bar = w->findChild<QProgressBar*>(QStringLiteral("pbPrubeh"));
            if (!abort || !abort->isVisible() || bar->value() < 100)
                return;
            poll->stop();
            progressSeen = bar->value();
            EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("btnStorno"))->isVisible());
            w->close(); // refused while the pass runs
            abort->click();
        });
        poll->start();
        next(w);
    });
    EXPECT_EQ(StartRepricing(session, services, {}), Outcome::Done);
    EXPECT_GE(progressSeen, 100);
    const qint64 done = scalar("SELECT count(*) FROM Zasoby WHERE PrCenaBDPH > 0");
    EXPECT_GE(done, 100);
    EXPECT_LT(done, 3000);
    ASSERT_EQ(port.texts(Kind::Information).size(), 1);
    EXPECT_TRUE(port.texts(Kind::Information).first().startsWith(QStringLiteral("Přecenění bylo přerušeno")));
}

} // namespace

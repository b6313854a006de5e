#include "core/Login.h"
#include "core/Passwords.h"
#include "core/Session.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmDetailUzivatele.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmUzivatele.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::ui;

namespace {

// Runs `action` on the modal window that opens next.
void onNextModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class UsersWindowFixture : public ::testing::Test {
protected:
    UsersWindowFixture() : session(port) {
        SetPasswordHashCost(HashCost::Minimum);
        session.global.open(data.createShared());
    }
    test::ScriptedPort port;
    test::TempData data;
    Session session;
};

TEST_F(UsersWindowFixture, AddsAUserThroughTheCard) {
    TfrmUzivatele window(session);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Seznam uživatelů"));
    EXPECT_FALSE(child<QPushButton>(&window, "btnOpravit")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "btnVyjmout")->isEnabled());

    onNextModal([](QWidget* card) {
        EXPECT_EQ(card->windowTitle(), QStringLiteral("Uživatel"));
        EXPECT_EQ(child<ui::NumberEdit>(card, "edtIDUziv")->value(), 1);
        EXPECT_TRUE(child<QCheckBox>(card, "chckVsechnyNabidky")->isChecked());
        EXPECT_FALSE(child<QPushButton>(card, "btnPrefiltr")->isEnabled());
        child<QLineEdit>(card, "edtJmeno")->setText(QStringLiteral("Jana Nováková")); // keyClicks types ASCII only
        QTest::keyClicks(child<QLineEdit>(card, "edtProfil"), QStringLiteral("obchod"));
        QTest::keyClicks(child<QLineEdit>(card, "edtHeslo"), QStringLiteral("Heslo1"));
        QTest::keyClicks(child<QLineEdit>(card, "edtHesloPotvrzeni"), QStringLiteral("Heslo1"));
        child<QComboBox>(card, "cbxCenik")->setCurrentIndex(2);
        child<QPushButton>(card, "btnOK")->click();
    });
    child<QPushButton>(&window, "btnPridat")->click();

    auto* grid = child<QTableView>(&window, "grUzivatele");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Jana Nováková"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("OBCHOD"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Jméno uživatele"));
    EXPECT_TRUE(child<QPushButton>(&window, "btnOpravit")->isEnabled());
    const db::ResultSet rows = session.global.select(QStringLiteral("SELECT Cenik_AR, Pwd FROM Login"));
    EXPECT_EQ(rows.at(0, 0).toInt(), 2);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Heslo1"), rows.at(0, 1).toBytes()));
}

TEST_F(UsersWindowFixture, CardStaysOpenUntilItsChecksPass) {
    TfrmDetailUzivatele card(session);
    UserCardData data;
    data.uzivId = 3;
    onNextModal([this](QWidget* w) {
        child<QPushButton>(w, "btnOK")->click(); // no name
        EXPECT_TRUE(w->isVisible());
        QTest::keyClicks(child<QLineEdit>(w, "edtJmeno"), QStringLiteral("Petr"));
        QTest::keyClicks(child<QLineEdit>(w, "edtHeslo"), QStringLiteral("a"));
        child<QPushButton>(w, "btnOK")->click(); // confirmation differs
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(port.shown().size(), 2);
        QTest::keyClicks(child<QLineEdit>(w, "edtHesloPotvrzeni"), QStringLiteral("a"));
        child<QCheckBox>(w, "chckVsechnyNabidky")->setChecked(false);
        EXPECT_TRUE(child<QPushButton>(w, "btnPrefiltr")->isEnabled());
        child<QPushButton>(w, "btnOK")->click();
    });
    ASSERT_TRUE(card.showCard(data));
    EXPECT_EQ(data.jmeno, QStringLiteral("Petr"));
    EXPECT_EQ(data.password, QStringLiteral("a"));
    EXPECT_FALSE(data.rights[static_cast<int>(Right::AllOffers)]);
    EXPECT_EQ(port.shown(), QStringList({QStringLiteral("information: Zadejte jméno uživatele."),
                                         QStringLiteral("warning: Zadaná hesla se neshodují (upozornění: program "
                                                        "rozlišuje velikost písmen).")}));
}

TEST(SplashWindow, PasswordModeEnterIsOkEscIsBack) {
    TfrmSplash splash(QStringLiteral("2.04"));
    splash.showNow();
    onNextModal([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "edtHeslo");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 15);
        edit->setText(QStringLiteral("Tajné"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(splash.askPassword(), std::optional<QString>(QStringLiteral("Tajné")));
    onNextModal([](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "edtHeslo");
        EXPECT_TRUE(edit->text().isEmpty()); // the last attempt is not shown again
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(splash.askPassword().has_value());
}

} // namespace

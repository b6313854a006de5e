#include "core/Login.h"
#include "core/Passwords.h"
#include "core/Session.h"
#include "tests/support/ScriptedPort.h"
#include "tests/ui/ModalWindows.h"
#include "tests/support/TempData.h"
#include "ui/NumberEdit.h"
#include "ui/QtMessagePort.h"
#include "ui/TfrmDetailUzivatele.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmUzivatele.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;
using namespace orv::ui;

namespace {

using test::child;
using test::onModal;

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

    onModal("TfrmDetailUzivatele", [](QWidget* card) {
        EXPECT_EQ(card->windowTitle(), QStringLiteral("Uživatel"));
        EXPECT_EQ(child<ui::NumberEdit>(card, "edtIDUziv")->value(), 1);
        EXPECT_TRUE(child<QCheckBox>(card, "chckVsechnyNabidky")->isChecked());
        EXPECT_FALSE(child<QPushButton>(card, "btnPrefiltr")->isEnabled());
        child<QLineEdit>(card, "edtJmeno")
            ->setText(QStringLiteral("Jana Nováková")); // keyClicks types ASCII only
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

    // Delete in the list is "Vyjmout", with its question.
    port.clear();
    port.answer(false);
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("question: Opravdu chcete vyjmout označeného uživatele ?")});
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

// Every refusal leaves the card where it was (no closing and opening again)
// with the focus in the field to fix.
TEST_F(UsersWindowFixture, ARefusedCardStaysInPlaceWithTheFocusInTheFieldToFix) {
    session.global.execute(
        QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Pwd, Administrator_AR) VALUES (1, 'Jana', :P, 1)"),
        {{QStringLiteral("P"), QString::fromLatin1(HashPassword(QStringLiteral("abc")))}});
    TfrmUzivatele window(session);
    window.show();
    struct Step {
        std::function<void(QWidget*)> edit;
        const char* focus; // the field the refusal sends the user to
        QString message;
    };
    const std::vector<Step> steps = {
        {[](QWidget*) {}, "edtJmeno", QStringLiteral("information: Zadejte jméno uživatele.")},
        {[](QWidget* w) {
             QTest::keyClicks(child<QLineEdit>(w, "edtJmeno"), QStringLiteral("Petr"));
             QTest::keyClicks(child<QLineEdit>(w, "edtHeslo"), QStringLiteral("abc"));
         },
         "edtHesloPotvrzeni",
         QStringLiteral(
             "warning: Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen).")},
        {[](QWidget* w) {
             QTest::keyClicks(child<QLineEdit>(w, "edtHesloPotvrzeni"), QStringLiteral("abc"));
         },
         "edtHeslo",
         QStringLiteral("warning: Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné.")},
        {[](QWidget* w) {
             child<QLineEdit>(w, "edtHeslo")->setText(QStringLiteral("xyz"));
             child<QLineEdit>(w, "edtHesloPotvrzeni")->setText(QStringLiteral("xyz"));
             child<ui::NumberEdit>(w, "edtIDUziv")->setValue(1);
         },
         "edtIDUziv",
         QStringLiteral(
             "warning: Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, zadejte jiné.")},
    };
    bool saved = false;
    onModal("TfrmDetailUzivatele", [&](QWidget* card) {
        const QPoint where = card->pos();
        for (const Step& step : steps) {
            port.clear();
            step.edit(card);
            child<QPushButton>(card, "btnOK")->click();
            EXPECT_EQ(port.shown(), QStringList{step.message});
            EXPECT_EQ(QApplication::activeModalWidget(), card) << step.focus;
            EXPECT_TRUE(card->isVisible()) << step.focus;
            EXPECT_EQ(card->pos(), where) << step.focus;
            ASSERT_NE(card->focusWidget(), nullptr) << step.focus;
            EXPECT_EQ(card->focusWidget()->objectName(), QLatin1String(step.focus));
        }
        child<ui::NumberEdit>(card, "edtIDUziv")->setValue(2);
        child<QPushButton>(card, "btnOK")->click();
        saved = !card->isVisible();
    });
    child<QPushButton>(&window, "btnPridat")->click();
    EXPECT_TRUE(saved);
    EXPECT_EQ(
        session.global.select(QStringLiteral("SELECT Jmeno FROM Login WHERE UzivID = 2")).at(0, 0).toString(),
        QStringLiteral("Petr"));
}

TEST(SplashWindow, PasswordModeEnterIsOkEscIsBack) {
    TfrmSplash splash(QStringLiteral("2.04"));
    splash.showNow();
    onModal("TfrmSplash", [](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "edtHeslo");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 15);
        edit->setText(QStringLiteral("Tajné"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(splash.askPassword(), std::optional<QString>(QStringLiteral("Tajné")));
    onModal("TfrmSplash", [](QWidget* w) {
        auto* edit = child<QLineEdit>(w, "edtHeslo");
        EXPECT_TRUE(edit->text().isEmpty()); // the last attempt is not shown again
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(splash.askPassword().has_value());
}

// A wrong password at log-in: the warning must be the active window, not
// hidden behind the splash that stays on top.
TEST(SplashWindow, AMessageDuringLogInIsTheActiveWindowAboveTheSplash) {
    SetPasswordHashCost(HashCost::Minimum);
    test::TempData data;
    QtMessagePort port;
    Session session(port);
    session.global.open(data.createShared());
    session.global.execute(
        QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Pwd, Administrator_AR) VALUES (1, 'Jana', :P, 1)"),
        {{QStringLiteral("P"), QString::fromLatin1(HashPassword(QStringLiteral("Tajné")))}});
    TfrmSplash splash(QStringLiteral("2.04"));
    splash.showNow();

    bool warned = false;
    onModal("TfrmSplash", [&](QWidget* w) {
        QTest::keyClicks(child<QLineEdit>(w, "edtHeslo"), QStringLiteral("spatne"));
        QTest::keyClick(child<QLineEdit>(w, "edtHeslo"), Qt::Key_Return);
        // The warning follows in its own loop.
        onModal("QMessageBox", [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->text().startsWith(QStringLiteral("Zadané heslo je chybné")));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == message; }, 2000));
            EXPECT_TRUE(message->isVisible());
            EXPECT_FALSE(splash.isVisible() && (splash.windowFlags() & Qt::WindowStaysOnTopHint))
                << "the splash stays on top of the message";
            EXPECT_FALSE(message->windowFlags() & Qt::WindowStaysOnTopHint);
            warned = true;
            message->buttons().first()->click();
            onModal("TfrmSplash",
                [](QWidget* again) { QTest::keyClick(child<QLineEdit>(again, "edtHeslo"), Qt::Key_Escape); });
        });
    });
    EXPECT_EQ(LogIn(session, splash), Outcome::Cancelled);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(splash.isVisible()); // back once the message has gone
}

// The users table going away while the card is open: the card's commands
// show the database error and the card stays with what was typed.
TEST_F(UsersWindowFixture, DatabaseErrorsInTheCardAreShownAndTheCardStays) {
    TfrmUzivatele window(session);
    window.show();
    const auto takeAway = [this] {
        session.global.execute(QStringLiteral("ALTER TABLE Login RENAME TO LoginPryc"));
    };
    const auto bringBack = [this] {
        session.global.execute(QStringLiteral("ALTER TABLE LoginPryc RENAME TO Login"));
    };
    onModal("TfrmDetailUzivatele", [&](QWidget* card) {
        child<QLineEdit>(card, "edtJmeno")->setText(QStringLiteral("Petr"));
        QTest::keyClicks(child<QLineEdit>(card, "edtHeslo"), QStringLiteral("abc"));
        QTest::keyClicks(child<QLineEdit>(card, "edtHesloPotvrzeni"), QStringLiteral("abc"));
        child<QCheckBox>(card, "chckVsechnyNabidky")->setChecked(false);
        const struct { const char* button; } cases[] = {{"btnPrefiltr"}, {"btnOK"}};
        for (const auto& c : cases) {
            port.clear();
            takeAway();
            child<QPushButton>(card, c.button)->click();
            bringBack();
            const QStringList errors = port.texts(test::ScriptedPort::Kind::Error);
            ASSERT_EQ(errors.size(), 1) << c.button << ": " << port.shown().join('\n').toStdString();
            EXPECT_TRUE(errors.value(0).contains(QStringLiteral("Login"))) << errors.value(0).toStdString();
            EXPECT_EQ(QApplication::activeModalWidget(), card) << c.button;
            EXPECT_EQ(child<QLineEdit>(card, "edtJmeno")->text(), QStringLiteral("Petr")) << c.button;
        }
        // Once the table is back, the same OK saves.
        port.clear();
        child<QPushButton>(card, "btnOK")->click();
        if (QApplication::activeModalWidget() == card)
            static_cast<QDialog*>(card)->reject();
    });
    child<QPushButton>(&window, "btnPridat")->click();
    EXPECT_TRUE(port.texts(test::ScriptedPort::Kind::Error).isEmpty())
        << port.shown().join('\n').toStdString();
    EXPECT_EQ(child<QTableView>(&window, "grUzivatele")->model()->rowCount(), 1);
}

} // namespace

// A question is answered from the keyboard as well: Alt+A or A for "Ano",
// Alt+N or N for "Ne", Enter for the default "Ne".
TEST(MessagePortQuestion, IsAnsweredFromTheKeyboard) {
    QtMessagePort port;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool answer;
    } cases[] = {
        {Qt::Key_A, Qt::AltModifier, true},
        {Qt::Key_N, Qt::AltModifier, false},
        {Qt::Key_A, Qt::NoModifier, true},
        {Qt::Key_N, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        onModal("QMessageBox", [&](QWidget* box) {
            // Mnemonics work in the active window only, as on a desktop.
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, c.key, c.modifiers);
            // The button answers after its short press animation.
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000)) {
                // Not answered: fail instead of waiting for ever.
                ADD_FAILURE() << "key " << c.key << " left the question open";
                box->close();
            }
        });
        EXPECT_EQ(port.question(QStringLiteral("Pokračovat ?")), c.answer) << "key " << c.key;
    }
}

#include "core/Messages.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "ui/TfrmAbout.h"
#include "ui/TfrmInformace.h"
#include "ui/TfrmMain.h"
#include "ui/TfrmVyberLocNet.h"
#include "ui/TfrmWorking.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::ui;

namespace {

TEST(MainWindow, HasTheLargeButtonsWithCzechCaptions) {
    TfrmMain window;
    window.show();
    const std::pair<const char*, const char*> buttons[] = {
        {"btnMenuNabidky", "Nabídky"}, {"btnMenuCenik", "Ceník"}, {"btnMenuAdresar", "Adresář"},
        {"btnMenuOstatni", "Ostatní"}, {"btnMenuKonec", "Konec"}, {"btnMenuNapoveda", "Nápověda"}};
    for (const auto& [name, caption] : buttons) {
        auto* b = window.findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
        EXPECT_TRUE(b->isVisible()) << name;
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvelan"));
    window.setCompanyName(QStringLiteral("Elektro Šťastný s.r.o."));
    window.setProgramVersion(QStringLiteral("2.04"));
    window.setUserName(QStringLiteral("Jana Nováková"));
    const std::pair<const char*, const char*> labels[] = {{"lblAgendaName", "Elektro Šťastný s.r.o."},
                                                          {"lblProgramVer", "Verze 2.04"},
                                                          {"lblUserName", "Jana Nováková"}};
    for (const auto& [name, text] : labels) {
        auto* l = window.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->text(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblAgendaName"))->toolTip(),
              QStringLiteral("Název aktuální firmy"));
}

TEST(MainWindow, TitlesNameTheProgramOnce) {
    setProgramNames();
    // Qt appends an explicitly set display name to every title the window
    // system shows; without one the display name follows the program name.
    QApplication::setApplicationName(QStringLiteral("zkouška"));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("zkouška"));
    setProgramNames();
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Orvelan"));

    TfrmMain window;
    window.show();
    const std::pair<QString, QString> titles[] = {
        {QStringLiteral("Elektro Šťastný s.r.o."), QStringLiteral("Orvelan - Elektro Šťastný s.r.o.")},
        {QString(), QStringLiteral("Orvelan")},
    };
    for (const auto& [company, title] : titles) {
        window.setCompanyName(company);
        EXPECT_EQ(window.windowTitle(), title);
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->title(), title);
    }

    TfrmAbout about(QStringLiteral("2.04"), &window);
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O aplikaci"));
    ASSERT_NE(about.windowHandle(), nullptr);
    EXPECT_EQ(about.windowHandle()->title(), QStringLiteral("O aplikaci"));
}

TEST(MainWindow, KonecAndClosingShutDownOnceTheSameWay) {
    for (const bool byButton : {true, false}) {
        TfrmMain window;
        int shutDowns = 0;
        window.onShutDown = [&] { ++shutDowns; };
        window.show();
        if (byButton)
            QTest::mouseClick(window.button(QStringLiteral("btnMenuKonec")), Qt::LeftButton);
        else
            window.close();
        EXPECT_EQ(shutDowns, 1) << byButton;
        EXPECT_FALSE(window.isVisible()) << byButton;
        window.close(); // a second close does not save twice
        EXPECT_EQ(shutDowns, 1) << byButton;
    }
}

TEST(MainWindow, DoubleClickOnVersionOpensTheAboutBox) {
    TfrmMain window;
    int about = 0;
    window.onVersionLabelDoubleClick = [&] { ++about; };
    window.show();
    QTest::mouseDClick(window.findChild<QLabel*>(QStringLiteral("lblProgramVer")), Qt::LeftButton);
    EXPECT_EQ(about, 1);
}

TEST(WindowRules, ASecondClickIsIgnoredWhileTheFirstRuns) {
    QPushButton button(QStringLiteral("Ceník"));
    int runs = 0;
    connectOnce(&button, [&] {
        ++runs;
        button.click(); // arrives while the first click is still handled
    });
    button.click();
    EXPECT_EQ(runs, 1);
    button.click();
    EXPECT_EQ(runs, 2);
}

TEST(WindowRules, MinimisingOneWindowMinimisesAll) {
    installMinimiseRule(*qApp);
    QWidget first, second;
    first.show();
    second.show();
    second.showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(first.isMinimized());
}

TEST(DataFolderWindow, NetworkFolderMustExist) {
    test::TempData data;
    test::ScriptedPort port;
    TfrmVyberLocNet window(QStringLiteral("/opt/orvelan/DATA/"), port);
    window.show();
    auto* local = window.findChild<QRadioButton*>(QStringLiteral("rbLokalni"));
    auto* network = window.findChild<QRadioButton*>(QStringLiteral("rbSitove"));
    auto* folder = window.findChild<QLineEdit*>(QStringLiteral("edtNetSlozkaData"));
    ASSERT_TRUE(local && network && folder);
    EXPECT_TRUE(local->isChecked());
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("edtLocSlozkaData"))->text(),
              QStringLiteral("/opt/orvelan/DATA/"));
    EXPECT_FALSE(folder->isEnabled());

    network->click();
    EXPECT_TRUE(folder->isEnabled());
    QTest::keyClicks(folder, data.path() + QStringLiteral("neni"));
    window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Složka ") + data.path() +
                                        QStringLiteral("neni neexistuje! Zadejte platné umístění.")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), 0);
    EXPECT_EQ(window.focusWidget(), folder); // back in the folder to correct it

    folder->setText(data.path());
    window.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(window.result(), int(QDialog::Accepted));
    EXPECT_FALSE(window.localChosen());
    EXPECT_EQ(window.networkFolder(), data.path());
}

TEST(BusyWindow, AbortLinkRequestsAnAbort) {
    TfrmWorking busy;
    abort_request::clear();
    busy.showText(QStringLiteral("Přecenění položek\nprosím čekejte..."), true);
    auto* link = busy.findChild<QLabel*>(QStringLiteral("lblPrerusit"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(busy.findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
              QStringLiteral("Přecenění položek\nprosím čekejte..."));
    // While the work waits for "<zrušit>", nothing else in the program can be used.
    EXPECT_EQ(busy.windowModality(), Qt::ApplicationModal);
    Q_EMIT link->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(abort_request::isSet());
    busy.showText(QStringLiteral("Inicializace databáze\nprosím čekejte..."), false);
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(busy.windowModality(), Qt::NonModal);
}

TEST(InformationWindow, HeadingEmptyLineAndBulletedFindings) {
    TfrmInformace window;
    window.setContent(QStringLiteral("Některé položky nebyly přeceněny:"),
                      {QStringLiteral("Kabel CYKY"), QStringLiteral("Jistič")});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Informace"));
    EXPECT_EQ(window.findChild<QPlainTextEdit*>(QStringLiteral("reInformace"))->toPlainText(),
              QStringLiteral("Některé položky nebyly přeceněny:\n\n• Kabel CYKY\n• Jistič\n"));
}

} // namespace

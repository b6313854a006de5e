// The backup window and the restore choice dialog driven as a user would.
#include "ui/BackupWindows.h"
#include "backup/BackupWindow.h"
#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tests/ui/ModalWindows.h"
#include "ui/TfrmWorking.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using test::child;
using test::onModal;
using test::ScriptedPort;

namespace {

QString nameIn(const QString& file) {
    db::Connection c;
    c.open(file);
    const db::ResultSet rs = c.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1"));
    return rs.rowCount ? rs.at(0, 0).toString() : QString();
}

void setName(const QString& file, const QString& name) {
    db::Connection c;
    c.open(file);
    c.execute(QStringLiteral("DELETE FROM Nastaveni WHERE IDHodnoty = 1"));
    c.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'x')"),
              {{QStringLiteral("H"), name}});
}

class BackupWindowsFixture : public ::testing::Test {
protected:
    BackupWindowsFixture() : session(port), env(session), windows(port, nullptr) {
        data.createShared();
        company = data.createCompany(QStringLiteral("DEMO.MDB"));
        setName(company, QStringLiteral("Stavebniny Novák s.r.o."));
        QDir().mkpath(data.file(QStringLiteral("LOCK")));
        QDir().mkpath(data.file(QStringLiteral("PRINT")));
        session.dataFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        session.companyDisplayName = QStringLiteral("Stavebniny Novák s.r.o.");
        session.global.open(data.file(QStringLiteral("Global.MDB")));
        session.agenda.open(company);
        session.userSettings = InstallUserSettings(session);
        env.standardFolder = zalohy.path();
        env.sequence = &sequence;
        env.endProgram = [this] { ++ended; };
    }
    QStringList archives() const {
        return QDir(zalohy.path()).entryList({QStringLiteral("*.zbf")}, QDir::Files);
    }

    ScriptedPort port;
    test::TempData data;
    test::TempData zalohy;
    QString company;
    Session session;
    backup::BackupEnvironment env;
    ui::BackupWindows windows;
    qint64 sequence = 1;
    int ended = 0;
};

TEST_F(BackupWindowsFixture, TheBackupPageWritesAnArchiveOfTheCompanyAndTheSharedData) {
    onModal("TfrmZalohovani", [&](QWidget* w) {
        auto* pages = child<QStackedWidget>(w, "pgcZalohovani");
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsVytvoreni"));
        EXPECT_FALSE(child<QPushButton>(w, "btnVyjmout")->isVisible());
        EXPECT_EQ(child<QLabel>(w, "lblAgendaName")->text(), QStringLiteral("Stavebniny Novák s.r.o."));
        auto* standard = child<QCheckBox>(w, "chckProvestdoStand");
        auto* folder = child<QLineEdit>(w, "edtProvestSlozka");
        EXPECT_TRUE(standard->isChecked());
        EXPECT_EQ(folder->text(), zalohy.path());
        EXPECT_FALSE(folder->isEnabled());
        standard->click();
        EXPECT_TRUE(folder->isEnabled());
        folder->clear();
        QTest::keyClicks(folder, zalohy.path());
        child<QCheckBox>(w, "chckProvestSpolecne")->click();
        child<QPushButton>(w, "btnOK")->click();
    });
    EXPECT_EQ(backup::OpenBackupWindow(env, windows, backup::BackupWindowMode::Backup), Outcome::Closed);
    ASSERT_EQ(archives().size(), 1) << port.shown().join('\n').toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zalohy.file(archives().first())});
    unzip.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(), 3)
        << "info.ini, DEMO.MDB, Global.MDB";
    EXPECT_TRUE(port.texts(ScriptedPort::Kind::Information)
                    .value(0)
                    .startsWith(QStringLiteral("Vytvoření záložní kopie proběhlo úspěšně.")));
    // The choices made are remembered for the next time.
    const UserSetting& s = session.userSettings->settings;
    EXPECT_FALSE(s.boolValue(UserKey::BackupToStandardFolder));
    EXPECT_TRUE(s.boolValue(UserKey::BackupSharedData));
    EXPECT_EQ(s.text(UserKey::BackupUserFolder), zalohy.path());
    EXPECT_TRUE(session.agenda.isOpen());
}

TEST_F(BackupWindowsFixture, TheRestorePageListsArchivesAndTheChoiceDialogRestoresTheCompany) {
    backup::BackupRequest r;
    r.dataFolder = data.path();
    r.printFolder = data.file(QStringLiteral("PRINT/"));
    r.companyName = QStringLiteral("DEMO");
    r.displayName = QStringLiteral("Stavebniny Novák s.r.o.");
    r.creator = QStringLiteral("Jana");
    r.sequence = 4;
    r.archivePath = zalohy.file(QStringLiteral("13-12-2026_DEMO_1.zbf"));
    ASSERT_EQ(backup::WriteBackup(r).status, backup::BackupOutcome::Status::Written);
    setName(company, QStringLiteral("přepsáno"));

    port.answer(true); // the warning before overwriting
    onModal("TfrmZalohovani", [&](QWidget* w) {
        EXPECT_EQ(child<QStackedWidget>(w, "pgcZalohovani")->currentWidget()->objectName(),
                  QStringLiteral("tsObnoveni"));
        EXPECT_TRUE(child<QPushButton>(w, "btnVyjmout")->isVisible());
        auto* grid = child<QTableWidget>(w, "grZalSoubory");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("13-12-2026_DEMO_1.ZBF"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Stavebniny Novák s.r.o."));
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("Jana"));
        onModal("TfrmZalObnov", [&](QWidget* d) {
            auto* firm = child<QCheckBox>(d, "chckObnovitFirmu");
            EXPECT_TRUE(firm->isChecked());
            EXPECT_FALSE(child<QCheckBox>(d, "chckObnovGlobal")->isEnabled());
            EXPECT_FALSE(child<QCheckBox>(d, "chckObnovFRM")->isEnabled());
            EXPECT_EQ(child<QLabel>(d, "lblZalAgendaName")->text(),
                      QStringLiteral("Stavebniny Novák s.r.o."));
            // Nothing ticked: told, and the dialog stays.
            firm->click();
            child<QPushButton>(d, "btnOK")->click();
            EXPECT_TRUE(d->isVisible());
            firm->click();
            child<QPushButton>(d, "btnOK")->click();
        });
        child<QPushButton>(w, "btnOK")->click();
    });
    EXPECT_EQ(backup::OpenBackupWindow(env, windows, backup::BackupWindowMode::Restore), Outcome::Closed);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information).value(0),
              QStringLiteral("Musíte vybrat, která data chcete obnovit."));
    EXPECT_EQ(ended, 1) << port.shown().join('\n').toStdString();
    EXPECT_EQ(nameIn(company), QStringLiteral("Stavebniny Novák s.r.o."));
}

// The scripted port with the real busy window, so its "<zrušit>" can be clicked.
class BusyWindowPort : public ScriptedPort {
public:
    void showBusy(const QString& text, bool abortable) override {
        ScriptedPort::showBusy(text, abortable);
        busy.showText(text, abortable);
    }
    void hideBusy() override {
        ScriptedPort::hideBusy();
        busy.hide();
    }
    ui::TfrmWorking busy;
};

TEST_F(BackupWindowsFixture, TheBusyWindowsAbortLinkStopsTheBackupAndLeavesNoArchive) {
    BusyWindowPort busyPort;
    session.port = &busyPort;
    ui::BackupWindows busyWindows(busyPort, nullptr);
    QTimer clicker;
    bool clicked = false;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* link = busyPort.busy.findChild<QLabel*>(QStringLiteral("lblPrerusit"));
        if (!clicked && busyPort.busy.isVisible() && link && link->isVisible()) {
            clicked = true;
            Q_EMIT link->linkActivated(QStringLiteral("#"));
        }
    });
    clicker.start(0);
    bool stayedOpen = false;
    onModal("TfrmZalohovani", [&](QWidget* w) {
        child<QCheckBox>(w, "chckProvestSpolecne")->click();
        child<QPushButton>(w, "btnOK")->click();
        stayedOpen = w->isVisible();
        static_cast<QDialog*>(w)->reject();
    });
    backup::OpenBackupWindow(env, busyWindows, backup::BackupWindowMode::Backup);
    session.port = &port;
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_TRUE(
        QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(stayedOpen) << "an aborted backup closes the window like a failed one";
    ASSERT_FALSE(busyPort.texts(ScriptedPort::Kind::Error).isEmpty());
    EXPECT_TRUE(busyPort.texts(ScriptedPort::Kind::Error)
                    .last()
                    .startsWith(QStringLiteral("Při vytváření záložního souboru ")));
}

TEST_F(BackupWindowsFixture, ZpetClosesTheRestorePageAndTheDataStay) {
    onModal("TfrmZalohovani", [&](QWidget* w) {
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isEnabled()) << "no archive to restore";
        child<QPushButton>(w, "btnZpet")->click();
    });
    EXPECT_EQ(backup::OpenBackupWindow(env, windows, backup::BackupWindowMode::Restore), Outcome::Closed);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(session.agenda.isOpen());
    EXPECT_TRUE(port.shown().isEmpty());
}

} // namespace

// The backup window's logic: opening with sole use, both pages, the choice
// dialog and the end of the program after a restore.
#include "backup/BackupWindow.h"
#include "core/UserSettings.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/OtherStation.h"

namespace orv::test {
namespace {

using backup::BackupWindow;
using backup::RestoreChoice;

// The windows scripted: `onShow` runs in the shown window and says whether
// it closed with OK; the choice dialog answers with `choice` (nothing: Zpět),
// running the dialog's own OK check as the widget does.
class ScriptedBackupViews : public backup::BackupViews {
public:
    // The port is kept so that chooseRestore runs ConfirmRestoreChoice against the same scripted
    // port the tests read, and its questions and answers land in one queue.
    explicit ScriptedBackupViews(MessagePort& port) : m_port(port) {}
    // When unset, exec reports that the window closed without OK.
    std::function<bool(BackupWindow&)> onShow;
    std::optional<RestoreChoice> choice;
    // Records the RestoreChoice that the window last handed to chooseRestore, so tests can check
    // what the restore page proposed.
    std::optional<RestoreChoice> offered;
    // Starts true and is only recomputed when `session` is set; false after exec means both the
    // agenda and the global connection were closed before the window appeared.
    bool connectionsOpenWhileShown = true;
    Session* session = nullptr;

    // The connection state is sampled before shown() runs, so it reflects what OpenBackupWindow
    // did before showing the window.
    bool exec(BackupWindow& window) override {
        if (session)
            connectionsOpenWhileShown = session->agenda.isOpen() || session->global.isOpen();
        window.shown();
        return onShow ? onShow(window) : false;
    }
    std::optional<RestoreChoice> chooseRestore(const RestoreChoice& initial) override {
        offered = initial;
        // No scripted choice stands for the user pressing Zpět.
        if (!choice)
            return std::nullopt;
        RestoreChoice c = *choice;
        // The enabled flags come from the offered choice, so a script only decides the ticks. A
        // tick on a disabled part is then judged with the flags the window computed.
        c.globalEnabled = initial.globalEnabled;
        c.formsEnabled = initial.formsEnabled;
        // A No answer on the port ends here like Zpět. So does the "must choose" information for
        // an empty selection, which shows that the confirmation returns false without asking.
        if (!backup::ConfirmRestoreChoice(c, m_port))
            return std::nullopt;
        return c;
    }

private:
    MessagePort& m_port;
};

class BackupWindowFixture : public BackupFixture {
protected:
    // Members are built in declaration order: session on the port, env on the session, then views.
    // `sequence` already holds 17 when the body takes its address.
    BackupWindowFixture() : session(port), env(session), views(port) {
        session.dataFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        session.companyDisplayName = QStringLiteral("Stavebniny Novák s.r.o.");
        session.currentUser.jmeno = QStringLiteral("Jana Dvořáková");
        session.global.open(data.file(QStringLiteral("Global.MDB")));
        session.agenda.open(company);
        // Settings are installed only after both connections are open.
        session.userSettings = InstallUserSettings(session);
        // Tests compare folderText() with this path whenever the standard folder is used.
        env.standardFolder = zalohy.path();
        // Every backup that starts writing moves this counter; the tests expect 17 to become 18.
        env.sequence = &sequence;
        // Counts the requests to end the program instead of ending the test process.
        env.endProgram = [this] { ++programEnded; };
        // Lets exec sample whether the connections are open while the window is shown.
        views.session = &session;
    }
    UserSetting& settings() { return session.userSettings->settings; }

    Session session;
    backup::BackupEnvironment env;
    ScriptedBackupViews views;
    qint64 sequence = 17;
    int programEnded = 0;
};

TEST_F(BackupWindowFixture, ABackupWritesTheArchiveAndReopensTheConnections) {
    bool okResult = false;
    views.onShow = [&](BackupWindow& w) {
        EXPECT_FALSE(w.restorePage());
        EXPECT_EQ(w.folderText(), zalohy.path());
        EXPECT_FALSE(w.folderEditable());
        EXPECT_EQ(w.companyDisplayName(), QStringLiteral("Stavebniny Novák s.r.o."));
        w.setSharedData(true);
        okResult = w.ok();
        return okResult;
    };
    // The window closed with OK, so the outcome is Closed.
    EXPECT_EQ(backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Backup), Outcome::Closed);
    EXPECT_TRUE(okResult);
    // The connections were closed for the backup and reopened afterwards, as the next two checks
    // show.
    EXPECT_FALSE(views.connectionsOpenWhileShown);
    EXPECT_TRUE(session.agenda.isOpen());
    EXPECT_TRUE(session.global.isOpen());
    // One written backup uses exactly one number.
    EXPECT_EQ(sequence, 18);
    EXPECT_TRUE(settings().boolValue(UserKey::BackupSharedData));
    // The expected name keeps ChooseArchiveName's path for today and "DEMO", but replaces its last
    // five characters (the number digit and ".zbf") with "1.zbf", the first number in an empty
    // folder.
    const QString archive = backup::ChooseArchiveName(zalohy.path(), QDate::currentDate(), "DEMO").path;
    const QString written = archive.left(archive.size() - 5) + QStringLiteral("1.zbf");
    ASSERT_EQ(port.shown(),
              (QStringList{QStringLiteral("information: Vytvoření záložní kopie proběhlo úspěšně.\n\nByl "
                                          "vytvořen záložní soubor ") +
                           written}));
    // An exit code of 0 from `unzip -tq` means the archive tests as intact.
    EXPECT_EQ(unzip({QStringLiteral("-tq"), written}).first, 0);
    EXPECT_EQ(entryNames(written).size(), 5);
    // The program lock file must not outlive the backup.
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("LOCK/~program.lck"))));
}

TEST_F(BackupWindowFixture, WhenAllNumbersOfTheDayAreTakenTheLastIsOverwrittenOnlyAfterAsking) {
    const QString stem = zalohy.path() + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) +
                         QStringLiteral("_DEMO_");
    // Creates empty files numbered 1 to 999 for today, so no free number remains and number 999 is
    // offered for overwriting.
    for (int n = 1; n <= 999; ++n)
        QFile(stem + QString::number(n) + QStringLiteral(".zbf")).open(QIODevice::WriteOnly);
    const QString last = stem + QStringLiteral("999.zbf");
    // The first pass answers No to the overwrite question and the second answers Yes.
    for (bool yes : {false, true}) {
        port.clear();
        port.answer(yes);
        bool closed = false;
        views.onShow = [&](BackupWindow& w) { return closed = w.ok(); };
        backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Backup);
        EXPECT_EQ(closed, yes);
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
                  QStringList{QStringLiteral("Soubor ") + last +
                              QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")});
        // The pre-made file is empty, so it only has content after the Yes pass wrote over it.
        EXPECT_EQ(QFileInfo(last).size() > 0, yes);
    }
    EXPECT_EQ(unzip({QStringLiteral("-tq"), last}).first, 0);
    // Across both passes the counter moved once, so the refused pass used no number.
    EXPECT_EQ(sequence, 18) << "only the backup that was written used a number";
}

TEST_F(BackupWindowFixture, AUserFolderThatDoesNotExistIsRefusedOnBothPages) {
    // Together with the next line, this points the backup at a user folder under the data folder
    // that does not exist.
    settings().setBool(UserKey::BackupToStandardFolder, false);
    settings().setText(UserKey::BackupUserFolder, data.file(QStringLiteral("neni")));
    views.onShow = [&](BackupWindow& w) {
        EXPECT_TRUE(w.folderEditable());
        // On the backup page, OK reports the missing folder and does not close.
        EXPECT_FALSE(w.ok());
        return false;
    };
    backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Backup);
    EXPECT_EQ(
        port.shown(),
        (QStringList{QStringLiteral("error: Složka pro zálohování neexistuje - zadejte platnou složku.")}));
    // The folder check runs before any number is taken.
    EXPECT_EQ(sequence, 17) << "stopped before writing: no number used";

    port.clear();
    // The restore page with the same missing folder lists no archives, disables OK and shows no
    // error, as the check after the call confirms.
    views.onShow = [&](BackupWindow& w) {
        EXPECT_TRUE(w.rows().empty());
        EXPECT_FALSE(w.okEnabled());
        // Ticking the standard folder lists it; typing a folder stores it as setting 23.
        w.setStandardFolder(true);
        EXPECT_EQ(w.folderText(), zalohy.path());
        w.setStandardFolder(false);
        // Typing a folder writes the setting at once, before any OK.
        w.setFolderText(zalohy.path());
        EXPECT_EQ(settings().text(UserKey::BackupUserFolder), zalohy.path());
        return false;
    };
    backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Restore);
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(BackupWindowFixture, AnAbortedBackupLeavesNoArchiveAndStillUsesItsNumber) {
    views.onShow = [&](BackupWindow& w) {
        // The window reports progress in percent; from 30 on, the abort request is raised during
        // the write.
        w.progressChanged = [](int percent) {
            if (percent >= 30)
                abort_request::set(); // the "<zrušit>" link
        };
        return w.ok();
    };
    backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Backup);
    // Hidden entries are listed as well, so not even a partial or temporary file may remain.
    EXPECT_TRUE(
        QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // An aborted backup still used its number.
    EXPECT_EQ(sequence, 18);
    // Only the second of the two errors is checked, for the backup-file error text.
    ASSERT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 2);
    EXPECT_TRUE(port.texts(ScriptedPort::Kind::Error)[1].startsWith(
        QStringLiteral("Při vytváření záložního souboru ")));
}

TEST_F(BackupWindowFixture, TheRestorePageListsChoosesAndEndsTheProgram) {
    // An archive from writeBackup(false, …) carries no shared data, as the offered flags checked
    // below show.
    const QString archive = writeBackup(false, 3);
    // The marker is changed after the backup, so the final check can see the archived value come
    // back.
    setMarker(company, QStringLiteral("změněno"));
    views.choice = RestoreChoice{};
    views.choice->company = false;
    // The queued Yes is consumed by the overwrite warning on the second OK. The first OK stops at
    // the "must choose" information, which takes no answer.
    port.answer(true); // the warning before overwriting
    views.onShow = [&](BackupWindow& w) {
        EXPECT_EQ(w.rows().size(), 1u);
        EXPECT_TRUE(w.okEnabled());
        // Nothing ticked: told, and the dialog stays (here: returns Zpět).
        EXPECT_FALSE(w.ok());
        EXPECT_TRUE(w.okEnabled());
        // chooseRestore reads `choice` on each call, so changing it here affects the next ok().
        views.choice->company = true;
        return w.ok();
    };
    EXPECT_EQ(backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Restore), Outcome::Closed);
    ASSERT_TRUE(views.offered);
    EXPECT_EQ(views.offered->activeCompany, QStringLiteral("Stavebniny Novák s.r.o."));
    EXPECT_EQ(views.offered->archiveCompany, QStringLiteral("Stavebniny Novák s.r.o."));
    EXPECT_FALSE(views.offered->globalEnabled) << "an archive without shared data offers only the company";
    EXPECT_FALSE(views.offered->formsEnabled);
    EXPECT_EQ(
        port.shown(),
        (QStringList{QStringLiteral("information: Musíte vybrat, která data chcete obnovit."),
                     QStringLiteral("question: Varování: vybraná stávající data budou nenávratně přepsána -  "
                                    "opravdu chcete pokračovat ?"),
                     QStringLiteral("information: Dokončeno - změny se projeví až po opětovném spuštění "
                                    "programu.\n\nProgram se proto nyní ukončí.")}));
    // A successful restore asks exactly once for the program to end.
    EXPECT_EQ(programEnded, 1);
    // The agenda is left closed, because the program is ending.
    EXPECT_FALSE(session.agenda.isOpen()) << "the program ends with the restored files unopened";
    EXPECT_EQ(marker(company), QStringLiteral("původní"));
    // Restoring does not remove the archive it read.
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST(RestoreQuestion, RestoringTheSharedDatabaseSaysItBringsItsUsers) {
    const QString question =
        QStringLiteral("Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete pokračovat ?");
    // Text added to the question only when the shared database is both ticked and enabled.
    const QString users = QStringLiteral("\n\nObnovou globální databáze se převezmou uživatelé, jejich hesla a "
                                         "práva ze zálohy; dosavadní uživatelé a jejich práva budou nahrazeni.");
    const struct {
        const char* name;
        bool global, globalEnabled;
        QString asked;
    } cases[] = {
        {"company only", false, true, question},
        {"with the shared database", true, true, question + users},
        {"shared database ticked, archive without it", true, false, question},
    };
    // Each case uses its own port answering No. ConfirmRestoreChoice then returns false and shows
    // only the question, which can be compared alone.
    for (const auto& c : cases) {
        ScriptedPort port;
        port.answer(false);
        backup::RestoreChoice choice;
        choice.global = c.global;
        choice.globalEnabled = c.globalEnabled;
        EXPECT_FALSE(backup::ConfirmRestoreChoice(choice, port)) << c.name;
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("question: ") + c.asked}) << c.name;
    }
}

TEST_F(BackupWindowFixture, AFailedRestoreKeepsTheWindowAndTheData) {
    // The archive's info.ini names DEMO.MDB, but that entry is not a database, so the restore
    // fails after the overwrite warning is accepted.
    rawArchive(
        zalohy.file(QStringLiteral("poskozena.zbf")),
        {{"info.ini", "[MAIN]\r\nProgram=QZ\r\nAgendaFile=DEMO.MDB\r\nID=1\r\n"}, {"DEMO.MDB", "not a db"}});
    const QByteArray before = fileBytes(company);
    views.choice = RestoreChoice{};
    port.answer(true);
    bool stayed = false;
    views.onShow = [&](BackupWindow& w) {
        // Staying means OK failed and OK is still enabled for another try.
        stayed = !w.ok() && w.okEnabled();
        return false;
    };
    backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Restore);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(programEnded, 0);
    // After the failure the agenda is open again.
    EXPECT_TRUE(session.agenda.isOpen());
    session.agenda.close();
    // The company file is byte for byte unchanged.
    EXPECT_EQ(fileBytes(company), before);
}

TEST_F(BackupWindowFixture, DeletingAnArchiveAsksAndTakesItOffTheList) {
    const QString a = writeBackup(false, 1);
    const QString b = writeBackup(false, 2);
    port.clear();
    // Answers are taken in order: the first delete gets No and the second gets Yes.
    port.answer(false);
    port.answer(true);
    views.onShow = [&](BackupWindow& w) {
        w.DeleteBackup(); // No
        EXPECT_EQ(w.rows().size(), 2u);
        w.DeleteBackup(); // Yes: the current row, the highest number
        EXPECT_EQ(w.rows().size(), 1u);
        return false;
    };
    backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Restore);
    // Only the later archive, the one on the current row, was removed.
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question).value(0),
              QStringLiteral("Opravdu chcete smazat soubor ") + b +
                  QStringLiteral(" ?\n\nPozor: tato operace je nevratná!"));
}

TEST_F(BackupWindowFixture, NeitherWindowOpensWhileAnotherStationRunsTheProgram) {
    // Another process holds Global.MDB open, acting as a second workstation.
    OtherStation station(OtherStation::Holds::Database, data.file(QStringLiteral("Global.MDB")));
    ASSERT_TRUE(station.ready());
    for (backup::BackupWindowMode mode :
         {backup::BackupWindowMode::Backup, backup::BackupWindowMode::Restore}) {
        port.clear();
        bool shown = false;
        views.onShow = [&](BackupWindow&) { return shown = true; };
        // Refused happens before showing, with one warning, and both connections stay open in both
        // modes.
        EXPECT_EQ(backup::OpenBackupWindow(env, views, mode), Outcome::Refused);
        EXPECT_FALSE(shown);
        EXPECT_EQ(port.shown(), (QStringList{QStringLiteral("warning: ") + backup::othersConnectedText()}));
        EXPECT_TRUE(session.agenda.isOpen());
        EXPECT_TRUE(session.global.isOpen());
    }
}

TEST_F(BackupWindowFixture, WithoutTheRightNothingIsClosed) {
    // Rights are indexed by the Right value cast to int.
    session.currentUser.rights[static_cast<int>(Right::CreateBackup)] = false;
    bool shown = false;
    views.onShow = [&](BackupWindow&) { return shown = true; };
    // Without the right, the window is refused before any connection is closed.
    EXPECT_EQ(backup::OpenBackupWindow(env, views, backup::BackupWindowMode::Backup), Outcome::Refused);
    EXPECT_FALSE(shown);
    EXPECT_EQ(port.shown(), (QStringList{QStringLiteral("information: ") + denyAccessText()}));
    EXPECT_TRUE(session.agenda.isOpen());
}

} // namespace
} // namespace orv::test

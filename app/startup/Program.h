#pragma once

#include "core/Companies.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/Version.h"

#include <QString>

#include <functional>
#include <optional>

namespace orv::app {

// The program version shown in the status bar, the about box and the
// version messages.
inline QString programVersion() {
    return QStringLiteral(ORVELAN_VERSION);
}

// Vaspo.ini in the program folder.
struct Configuration {
    QString dataPath;                            // [PATH] DataPath, normalised
    QString lastDbName = QStringLiteral("DEMO"); // [CONFIG] LastDBName
    bool runPrgFirst = true;                     // [CONFIG] RunPrgFirst: install the sample company
    bool runPrgSetup = true;                     // [CONFIG] RunPrgSetup: copy reports and note files
    bool builderMode = false;                    // [CONFIG] BuilderMode, read only
};

using DataFolderChoice = orv::DataFolderChoice;

// The windows start-up needs besides the message boxes.
class StartUpWindows {
public:
    virtual ~StartUpWindows() = default;
    // The data-folder window; nothing when the user cancels.
    virtual std::optional<DataFolderChoice> chooseDataFolder(const QString& localFolder) = 0;
};

// Program-wide state of one run, owned by the main window for the life of
// the process.
struct Program {
    explicit Program(MessagePort& port) : session(port) {
        session.programVersion = programVersion();
        session.tableStamps = InstallTableStamps(session);
        session.userSettings = InstallUserSettings(session);
        session.programSettings = InstallProgramSettings(session, session.userSettings);
        loadWindowPlacements = [s = session.userSettings] { LoadWindowPlacements(*s); };
        saveUserSettings = [s = session.userSettings] { SaveUserSettings(*s); };
        saveWindowPlacements = [s = session.userSettings] { SaveWindowPlacements(*s); };
        // The profile's settings live in the company database: those changed
        // in one company are written there before another one is opened.
        session.companyClosing.push_back([this] {
            if (session.agenda.isOpen())
                saveUserSettings();
        });
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Session session;
    Configuration config;
    QString tempFolder;       // the process's private temporary folder (PrivateTempFolder)
    QString backupFolder;     // default backup folder: program folder + "ZALOHY/"
    QString helpFile;         // program folder + "Vaspo.chm"
    qint64 backupCounter = 0; // KonfigTab.IDZalohy, written back at shut-down
    qint64 konfigTabId = 0;

    // Steps of other subsystems, as an installation without users, window
    // placements, company list or notes behaves until they are filled in.
    std::function<Outcome()> logIn = [] { return Outcome::Done; };
    std::function<void()> loadWindowPlacements = [] {};
    // Runs once the data folder is known and nobody holds the program lock,
    // before any database is opened: a restore that was interrupted is
    // undone here.
    std::function<void()> settleDataFolder = [] {};
    // ShowCompanyList: Chosen when a company was opened; ProgramEnds when the
    // program ends after its own message.
    std::function<Outcome()> showCompanyList = [] { return Outcome::Closed; };
    std::function<void()> loadDesktopNotes = [] {};
    std::function<void()> saveUserSettings = [] {};
    std::function<void()> saveWindowPlacements = [] {};

    QString iniFile() const { return session.programFolder + QStringLiteral("Vaspo.ini"); }
};

} // namespace orv::app

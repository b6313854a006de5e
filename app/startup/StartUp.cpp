#include "app/startup/StartUp.h"

#include "core/IniFile.h"
#include "core/Locks.h"
#include "core/MountCheck.h"
#include "core/Paths.h"
#include "core/TempFolder.h"
#include "core/schema/CompanyDatabase.h"
#include "core/schema/Upgrade.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <unistd.h>

namespace orv::app {

namespace {

const QString kPath = QStringLiteral("PATH");
const QString kConfig = QStringLiteral("CONFIG");

QString cannotCreateFolder(const QString& folder) {
    return QStringLiteral("Chyba : nelze vytvořit adresář ") + folder;
}

bool ensureFolder(const QString& folder) {
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// Installs a template as a new database.  The copy is made under a
// temporary name and put in place only while the target is still missing,
// so two workstations starting a new data folder at once never replace a
// database the other has already opened.  A copy that reports success but
// leaves no target counts as a failure.
bool copyTemplate(const QString& source, const QString& target) {
    const QString temp = target + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) != 0 && errno != EEXIST)
        QFile::rename(temp, target); // a share without hard links
    QFile::remove(temp);
    return QFileInfo::exists(target);
}

} // namespace

bool CopyFolderContent(const QString& sourcePattern, const QString& targetFolder) {
    const QFileInfo pattern(sourcePattern);
    const QString folder = resolveCaseInsensitive(pattern.path());
    QString filter = pattern.fileName();
    if (filter == QLatin1String("*.*"))
        filter = QStringLiteral("*");
    const QDir source(folder);
    if (!source.exists() || !QFileInfo(targetFolder).isDir())
        return false;
    const QStringList names =
        source.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString target = NormaliseFolder(targetFolder) + name;
        if (QFileInfo::exists(target) && !QFile::remove(target))
            return false;
        if (!QFile::copy(source.filePath(name), target))
            return false;
    }
    return true;
}

bool InstallMissingReports(const QString& programFolder, const QString& printFolder) {
    const QDir source(resolveCaseInsensitive(NormaliseFolder(programFolder) + QStringLiteral("RES/FRMRES")));
    if (!source.exists())
        return true;
    if (!ensureFolder(printFolder))
        return false;
    const QDir target(printFolder);
    QSet<QString> present;
    for (const QString& name : target.entryList(QDir::Files | QDir::Hidden | QDir::System))
        present.insert(name.toUpper());
    for (const QString& name :
         source.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase)) {
        if (present.contains(name.toUpper()))
            continue;
        // Under a temporary name first, so another workstation never reads half a definition.
        if (!copyTemplate(source.filePath(name), target.filePath(name)))
            return false;
    }
    return true;
}

Outcome ReadConfiguration(Program& program, StartUpWindows& windows) {
    Session& s = program.session;
    MessagePort& port = *s.port;

    IniFile ini;
    ini.load(program.iniFile());
    Configuration& c = program.config;
    c.dataPath = NormaliseFolder(ini.value(kPath, QStringLiteral("DataPath")));
    c.lastDbName = ini.value(kConfig, QStringLiteral("LastDBName"), QStringLiteral("DEMO")).trimmed();
    if (c.lastDbName.isEmpty())
        c.lastDbName = QStringLiteral("DEMO");
    c.runPrgFirst = ini.boolValue(kConfig, QStringLiteral("RunPrgFirst"), true);
    c.runPrgSetup = ini.boolValue(kConfig, QStringLiteral("RunPrgSetup"), true);
    c.builderMode = ini.boolValue(kConfig, QStringLiteral("BuilderMode"), false);
    const QString download = ini.value(kConfig, QStringLiteral("DownloadAddress")).trimmed();
    if (!download.isEmpty())
        s.downloadAddress = download;

    QString dataFolder = c.dataPath;
    bool askFolder = dataFolder.isEmpty();
    for (;;) {
        if (askFolder) {
            const QString local = s.programFolder + QStringLiteral("DATA/");
            const std::optional<DataFolderChoice> choice = windows.chooseDataFolder(local);
            if (!choice) {
                port.information(QStringLiteral("Nebyla určena datová složka, program bude ukončen"));
                return Outcome::ProgramEnds;
            }
            if (choice->local) {
                dataFolder = local;
                if (!ensureFolder(dataFolder)) {
                    port.error(cannotCreateFolder(dataFolder));
                    return Outcome::ProgramEnds;
                }
            } else {
                dataFolder = NormaliseFolder(choice->networkFolder);
            }
        }
        s.dataFolder = dataFolder;
        program.tempFolder = PrivateTempFolder();
        program.backupFolder = s.programFolder + QStringLiteral("ZALOHY/");

        if (QFileInfo(dataFolder).isDir())
            break;
        port.error(QStringLiteral("Chyba : složka ") + dataFolder + QStringLiteral(" již neexistuje!") +
                   QStringLiteral("\n\nPokud se jedná o síťovou složku, zkontrolujte její dostupnost."));
        if (port.question(QStringLiteral("Datová složka není dostupná. Pokud byla přesunuta jinam (např. na "
                                         "server) bude nutné zadat její "
                                         "nové umístění. Pokud však nebyla přesouvána a jedná se o síťovou "
                                         "složku, ukončete tento program "
                                         "a zkontrolujte její dostupnost. Chcete nyní ukončit program ?")))
            return Outcome::ProgramEnds;
        askFolder = true;
    }
    c.dataPath = s.dataFolder;

    if (!ensureFolder(s.printFolder())) {
        port.error(cannotCreateFolder(s.printFolder()));
        return Outcome::ProgramEnds;
    }
    if (c.runPrgSetup) {
        const QString reports = s.programFolder + QStringLiteral("RES/FRMRES/");
        if (!CopyFolderContent(reports + QStringLiteral("*.*"), s.printFolder())) {
            port.error(QStringLiteral("Nastala chyba při kopírování adresáře ") + reports +
                       QStringLiteral(" do ") + s.printFolder());
            return Outcome::ProgramEnds;
        }
        const QString notes = s.programFolder + QStringLiteral("RES/*.rpo");
        if (!CopyFolderContent(notes, s.dataFolder)) {
            port.error(QStringLiteral("Nastala chyba při kopírování soubororů v ") + notes +
                       QStringLiteral(" do ") + s.dataFolder);
            return Outcome::ProgramEnds;
        }
        c.runPrgSetup = false;
    }
    if (program.tempFolder.isEmpty()) {
        port.error(QStringLiteral("Nelze vytvořit soukromou dočasnou složku programu v ") + QDir::tempPath());
        return Outcome::ProgramEnds;
    }
    // This program folder was set up long ago, but a data folder copied in
    // by an administrator has no definitions yet.
    if (!InstallMissingReports(s.programFolder, s.printFolder())) {
        const QString reports = s.programFolder + QStringLiteral("RES/FRMRES/");
        port.error(QStringLiteral("Nastala chyba při kopírování adresáře ") + reports + QStringLiteral(" do ") +
                   s.printFolder());
        return Outcome::ProgramEnds;
    }
    // Before the first lock is tested: a stale lock is removed, and through
    // a planted link that would be a file elsewhere.
    if (const QString refusal = LockFolderRefusal(s.dataFolder); !refusal.isEmpty()) {
        port.error(refusal);
        return Outcome::ProgramEnds;
    }
    for (const QString& folder : {s.lockFolder(), program.backupFolder}) {
        if (!ensureFolder(folder)) {
            port.error(cannotCreateFolder(folder));
            return Outcome::ProgramEnds;
        }
    }
    // Planted while the program started: the same refusal as before the first lock.
    if (const QString refusal = LockFolderRefusal(s.dataFolder); !refusal.isEmpty()) {
        port.error(refusal);
        return Outcome::ProgramEnds;
    }
    return Outcome::Done;
}

bool WriteConfiguration(const Program& program) {
    IniFile ini;
    ini.load(program.iniFile());
    ini.setValue(kPath, QStringLiteral("DataPath"), program.session.dataFolder);
    ini.setValue(kConfig, QStringLiteral("LastDBName"), program.session.companyName);
    ini.setBool(kConfig, QStringLiteral("RunPrgFirst"), program.config.runPrgFirst);
    ini.setBool(kConfig, QStringLiteral("RunPrgSetup"), program.config.runPrgSetup);
    return ini.save(program.iniFile());
}

Outcome StartUp(Program& program, StartUpWindows& windows) {
    Session& s = program.session;
    MessagePort& port = *s.port;
    program.helpFile = s.programFolder + QStringLiteral("Vaspo.chm");

    if (ReadConfiguration(program, windows) != Outcome::Done)
        return Outcome::ProgramEnds;
    WarnWhereLocksCannotProtect(s.dataFolder, port);

    const QString programLock = ProgramLockPath(s);
    const db::LockResult lock = TestRecordLock(programLock);
    if (lock.status == db::LockStatus::HeldByOther) {
        port.warning(
            QStringLiteral("Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný "
                           "přístup (např. zálohování). Počkejte na dokončení a zkuste program znovu "
                           "spustit."));
        return Outcome::ProgramEnds;
    }
    if (lock.status == db::LockStatus::CannotTest) {
        port.error(programLockUnverifiableText(programLock, lock.error));
        return Outcome::ProgramEnds;
    }
    program.settleDataFolder();

    const QString shared = s.sharedDatabaseFile();
    if (!QFileInfo::exists(shared)) {
        const QString source = resolveCaseInsensitive(s.programFolder + QStringLiteral("Res/0002.res"));
        if (!QFileInfo::exists(source)) {
            port.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                       QStringLiteral(" Proveďte reinstalaci programu!"));
            return Outcome::ProgramEnds;
        }
        port.showBusy(QStringLiteral("Probíhá dokončení instalace\nprosím čekejte..."));
        const bool copied = copyTemplate(source, shared);
        port.hideBusy();
        if (!copied) {
            port.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + shared +
                       QStringLiteral(" došlo k chybě."));
            return Outcome::ProgramEnds;
        }
    }

    try {
        s.global.open(shared);
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující chybě:\n\n") +
                   e.text() +
                   QStringLiteral(
                       "\n\nZkontrolujte, zda je na počítači nainstalované databázové prostředí Microsoft "
                       "ADO a Microsoft JET OLEDB 4.0 - tento program místo nich používá databázi, která "
                       "je jeho součástí, a potřebuje jen přístup pro čtení i zápis do datové složky. "
                       "Aktuální verzi programu si můžete stáhnout na ") +
                   s.downloadAddress);
        return Outcome::ProgramEnds;
    }

    try {
        if (UpgradeSharedDatabase(s) != Outcome::Done)
            return Outcome::ProgramEnds;
    } catch (const db::DbError& e) {
        port.hideBusy();
        port.error(e.text());
        return Outcome::ProgramEnds;
    }

    if (program.logIn() != Outcome::Done)
        return Outcome::ProgramEnds;
    program.loadWindowPlacements();

    try {
        const db::ResultSet konfig = s.global.select(QStringLiteral("SELECT * FROM KonfigTab"));
        if (konfig.rowCount > 0) {
            program.backupCounter = konfig.at(0, konfig.indexOf(QStringLiteral("IDZalohy"))).toInt();
            program.konfigTabId = konfig.at(0, konfig.indexOf(QStringLiteral("ID"))).toInt();
        }
    } catch (const db::DbError& e) {
        port.error(e.text());
        return Outcome::ProgramEnds;
    }

    if (program.config.runPrgFirst) {
        const QString demo = fileInFolder(s.dataFolder, QStringLiteral("DEMO.MDB"));
        if (!QFileInfo::exists(demo)) {
            const QString source = resolveCaseInsensitive(s.programFolder + QStringLiteral("Res/0003.res"));
            if (!QFileInfo::exists(source)) {
                port.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                           QStringLiteral(" Proveďte reinstalaci programu!"));
                return Outcome::ProgramEnds;
            }
            if (!copyTemplate(source, demo)) {
                port.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") +
                           demo + QStringLiteral(" došlo k chybě."));
                return Outcome::ProgramEnds;
            }
        }
        program.config.runPrgFirst = false;
    }

    s.companyName = program.config.lastDbName;
    if (!QFileInfo::exists(s.companyDatabaseFile(s.companyName))) {
        const Outcome chosen = program.showCompanyList();
        if (chosen == Outcome::ProgramEnds)
            return Outcome::ProgramEnds;
        if (chosen != Outcome::Chosen) {
            port.information(QStringLiteral("Nebyla vybrána žádná firma, program bude ukončen."));
            return Outcome::ProgramEnds;
        }
    } else if (OpenCompanyDatabase(s) != Outcome::Done) {
        port.hideBusy();
        return Outcome::ProgramEnds;
    }

    program.loadDesktopNotes();
    port.hideBusy();
    return Outcome::Done;
}

void ShutDown(Program& program) {
    Session& s = program.session;
    BusyScope busy(*s.port, QStringLiteral("Uložení uživatelského profilu...\npočkejte prosím na dokončení"));
    if (!WriteConfiguration(program))
        qWarning().noquote() << "Vaspo.ini could not be written:" << program.iniFile();
    program.saveUserSettings();
    program.saveWindowPlacements();
    if (s.global.isOpen() && program.konfigTabId > 0) {
        try {
            s.global.execute(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy WHERE ID = ") +
                                 QString::number(program.konfigTabId),
                             {{QStringLiteral("IDZalohy"), program.backupCounter}});
        } catch (const db::DbError& e) {
            qWarning().noquote() << "backup counter not saved:" << e.text();
        }
    }
}

} // namespace orv::app

#include "core/Companies.h"

#include "core/IniFile.h"
#include "core/Locks.h"
#include "core/Paths.h"
#include "core/ProgramSettings.h"
#include "core/Users.h"
#include "core/schema/CompanyDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

const QString kMdb = QStringLiteral(".MDB");
const QString kGlobal = QStringLiteral("GLOBAL.MDB");
const QString kDemo = QStringLiteral("DEMO.MDB");
const QString kNewCompanyName = QStringLiteral("<bez názvu>");
const QString kDeletePhrase = QStringLiteral("CHCI NENÁVRATNĚ SMAZAT FIRMU");

QString templateMissingText(const QString& file) {
    return QStringLiteral("Nebyl nalezen zdrojový soubor ") + file +
           QStringLiteral(" Proveďte reinstalaci programu!");
}

QString copyFailedText(const QString& source, const QString& target) {
    return QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target +
           QStringLiteral(" došlo k chybě.");
}

bool existsInAnyCase(const QString& folder, const QString& name) {
    return QFileInfo::exists(fileInFolder(folder, name));
}

// Writes the whole source into a descriptor just created for it.
bool copyInto(const QString& source, int fd) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    out.flush();
    return ::fsync(fd) == 0;
}

QString sizeText(qint64 bytes) {
    return QString::number((bytes + 1023) / 1024) + QStringLiteral(" kB");
}

} // namespace

QStringList CompanyFilesIn(const QString& dataFolder) {
    const QDir dir(dataFolder);
    QStringList names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList companies;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString upper = name.toUpper();
        if (!upper.endsWith(kMdb) || upper == kGlobal || seen.contains(upper))
            continue;
        seen.insert(upper);
        companies << name;
    }
    return companies;
}

std::optional<QString> ReadCompanyName(Session& session, const QString& file) {
    db::Connection& c = session.import;
    std::optional<QString> name;
    try {
        c.open(file);
        const db::ResultSet rs = c.select(QStringLiteral("SELECT * FROM Nastaveni WHERE IDHodnoty = 1"));
        const int column = rs.indexOf(QStringLiteral("Hodnota"));
        if (column < 0)
            throw db::DbError(QStringLiteral("Nastaveni bez sloupce Hodnota"));
        name = rs.rowCount > 0 ? rs.at(0, column).toString() : QString();
    } catch (const db::DbError&) {
        name.reset();
    }
    c.close();
    return name;
}

CreateFileResult CreateFileExclusively(const QString& templateFile, const QString& target) {
    const QFileInfo info(target);
    if (existsInAnyCase(info.absolutePath(), info.fileName()))
        return CreateFileResult::Exists;
    // A whole copy under a name of our own, then linked to the target name:
    // link() never replaces a file, and nobody sees a half-written database.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    if (!QFile::copy(templateFile, temp))
        return CreateFileResult::Failed;
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    CreateFileResult result = CreateFileResult::Created;
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno == EEXIST) {
            result = CreateFileResult::Exists;
        } else {
            // Shares without hard links: create the name exclusively, then fill it.
            const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                result = errno == EEXIST ? CreateFileResult::Exists : CreateFileResult::Failed;
            } else {
                const bool copied = copyInto(temp, fd);
                ::close(fd);
                if (!copied) {
                    QFile::remove(target); // our own, never somebody else's
                    result = CreateFileResult::Failed;
                }
            }
        }
    }
    QFile::remove(temp);
    if (result == CreateFileResult::Created && !QFileInfo::exists(target))
        result = CreateFileResult::Failed;
    return result;
}

std::optional<QString> CreateCompanyFile(const QString& dataFolder, const QString& templateFile,
                                         bool* copyFailed) {
    if (copyFailed)
        *copyFailed = false;
    // One listing of the folder, not one per number: a folder may hold thousands of files.
    QSet<QString> taken;
    for (const QString& name :
         QDir(dataFolder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System))
        taken.insert(name.toUpper());
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("Firma") + QString::number(n) + QStringLiteral(".MDB");
        if (taken.contains(name.toUpper()))
            continue;
        const QString target = NormaliseFolder(dataFolder) + name;
        switch (CreateFileExclusively(templateFile, target)) {
        case CreateFileResult::Created:
            return target;
        case CreateFileResult::Exists:
            continue; // another workstation took this number a moment ago
        case CreateFileResult::Failed:
            if (copyFailed)
                *copyFailed = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void InitialiseNewCompany(db::Connection& agenda) {
    db::Transaction tx(agenda);
    const db::ResultSet series =
        agenda.select(QStringLiteral("SELECT ID FROM CisRady WHERE ModulOzn = :ModulOzn"),
                      {{QStringLiteral("ModulOzn"), offerSeriesCode()}});
    if (series.rowCount == 0)
        agenda.execute(QStringLiteral("INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES "
                                      "(:PrefixOzn, :Cislo, :PocetMist, :ModulOzn)"),
                       {{QStringLiteral("PrefixOzn"), offerSeriesCode()},
                        {QStringLiteral("Cislo"), 1},
                        {QStringLiteral("PocetMist"), 5},
                        {QStringLiteral("ModulOzn"), offerSeriesCode()}});
    const db::ResultSet name = agenda.select(QStringLiteral("SELECT ID FROM Nastaveni WHERE IDHodnoty = 1"));
    if (name.rowCount == 0)
        agenda.execute(
            QStringLiteral(
                "INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (:IDHodnoty, :Hodnota, :Popis)"),
            {{QStringLiteral("IDHodnoty"), 1},
             {QStringLiteral("Hodnota"), kNewCompanyName},
             {QStringLiteral("Popis"), QStringLiteral("Firma - název")}});
    StoreNewCompanyVatRates(agenda);
    tx.commit();
}

MaintenanceReport MaintainDataFolder(const QString& dataFolder, const db::MaintenanceProgress& progress) {
    MaintenanceReport report;
    report.heading = QStringLiteral("Údržba databází ve složce ") + dataFolder;
    const QString folder = NormaliseFolder(dataFolder);

    // The program lock keeps other workstations from starting meanwhile and
    // tells them why.
    if (const QString refusal = LockFolderRefusal(folder); !refusal.isEmpty()) {
        report.lines << refusal;
        return report;
    }
    const QString programLock = ProgramLockPathIn(folder);
    QDir().mkpath(QFileInfo(programLock).absolutePath());
    LockHandle lock = HoldLock(programLock);
    if (!lock.isHeld()) {
        report.lines << (lock.failure().status == db::LockStatus::HeldByOther
                             ? QStringLiteral(
                                   "Na jiné stanici právě probíhá operace, která vyžaduje jedinečný "
                                   "přístup (např. zálohování). Údržba nebyla provedena.")
                             : programLockUnverifiableText(programLock, lock.failure().error));
        return report;
    }

    QStringList files;
    if (const QString shared = fileInFolder(folder, QStringLiteral("Global.MDB")); QFileInfo::exists(shared))
        files << shared;
    for (const QString& name : CompanyFilesIn(folder))
        files << folder + name;

    const db::MaintenanceRun run = db::MaintainDatabases(files, progress);
    ReleaseLock(lock, programLock);
    if (run.refused()) {
        QStringList names;
        for (const QString& f : run.inUse)
            names << QFileInfo(f).fileName();
        report.lines << QStringLiteral("Údržba nebyla provedena: tyto databáze má otevřené jiná stanice "
                                       "(nebo to nelze ověřit): ") +
                            names.join(QStringLiteral(", ")) +
                            QStringLiteral(". Ukončete program na všech stanicích a zkuste to znovu.");
        return report;
    }
    report.status = MaintenanceReport::Status::Sound;
    for (const db::MaintainedFile& f : run.files) {
        const QString name = QFileInfo(f.file).fileName();
        switch (f.outcome) {
        case db::MaintainedFile::Outcome::Compacted:
            report.lines << name + QStringLiteral(": v pořádku, přeindexováno a zhuštěno (") +
                                sizeText(f.sizeBefore) + QStringLiteral(" → ") + sizeText(f.sizeAfter) +
                                QLatin1Char(')');
            break;
        case db::MaintainedFile::Outcome::Damaged:
            report.status = MaintenanceReport::Status::Problems;
            report.lines << name + QStringLiteral(": neprošla kontrolou celistvosti (") + f.detail +
                                QStringLiteral("), databáze ponechána beze změny. Obnovte ji ze zálohy.");
            break;
        case db::MaintainedFile::Outcome::Failed:
            report.status = MaintenanceReport::Status::Problems;
            report.lines << name + QStringLiteral(": kontrola v pořádku, údržba se nezdařila (") + f.detail +
                                QStringLiteral("), databáze ponechána beze změny.");
            break;
        }
    }
    if (run.files.empty())
        report.lines << QStringLiteral("Ve složce nebyla nalezena žádná databáze.");
    return report;
}

// ---------------------------------------------------------------------------

CompanyList::CompanyList(Session& session, CompanyListViews& views) : m_session(session), m_views(views) {}

bool CompanyList::isOpenCompany(const CompanyRow& row) const {
    return !m_session.companyName.isEmpty() && m_session.agenda.isOpen() &&
           row.soubor == m_session.companyName.toUpper() + kMdb;
}

QString CompanyList::pathOf(const CompanyRow& row) const {
    return fileInFolder(m_session.dataFolder, row.soubor);
}

void CompanyList::build() {
    BusyScope busy(*m_session.port, QStringLiteral("Načítám seznam firem\nprosím čekejte..."));
    m_rows.clear();
    for (const QString& name : CompanyFilesIn(m_session.dataFolder)) {
        CompanyRow row{QString(), name.toUpper(), false};
        if (isOpenCompany(row)) {
            row.nazev = CompanyLabelText(m_session);
        } else {
            const std::optional<QString> display = ReadCompanyName(m_session, m_session.dataFolder + name);
            if (!display)
                continue; // not a company database: left out without a message
            row.nazev = *display;
        }
        m_rows.push_back(row);
    }
    m_session.import.close();
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const CompanyRow& a, const CompanyRow& b) {
        return QString::localeAwareCompare(a.nazev, b.nazev) < 0;
    });
    m_current = m_rows.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (isOpenCompany(m_rows[static_cast<std::size_t>(i)]))
            m_current = i;
    }
    m_demoVisible =
        std::none_of(m_rows.begin(), m_rows.end(), [](const CompanyRow& r) { return r.soubor == kDemo; });
    changed();
}

void CompanyList::setCurrentRow(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_current = row;
}

const CompanyRow* CompanyList::current() const {
    return m_current >= 0 && m_current < static_cast<int>(m_rows.size())
               ? &m_rows[static_cast<std::size_t>(m_current)]
               : nullptr;
}

std::optional<Outcome> CompanyList::add() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::CompanyList, Operation::Create, port))
        return std::nullopt;
    if (!port.question(QStringLiteral("Tato funkce přidá novou firmu. Chcete pokračovat ?")))
        return std::nullopt;
    BusyScope busy(port, QStringLiteral("Vytvářím novou firmu\nprosím čekejte..."));
    const QString source = resolveCaseInsensitive(m_session.programFolder + QStringLiteral("Res/0001.res"));
    if (!QFileInfo::exists(source)) {
        busy.hide();
        port.error(templateMissingText(source));
        return std::nullopt;
    }
    bool copyFailed = false;
    const std::optional<QString> created = CreateCompanyFile(m_session.dataFolder, source, &copyFailed);
    busy.hide();
    if (!created) {
        if (copyFailed)
            port.error(copyFailedText(source, m_session.dataFolder + QStringLiteral("Firma*.MDB")));
        else
            port.error(QStringLiteral("V datové složce již existují soubory Firma1.MDB až Firma10000.MDB, "
                                      "novou firmu nelze přidat."));
        return std::nullopt;
    }
    m_rows.push_back({QString(), QFileInfo(*created).fileName().toUpper(), true});
    m_current = static_cast<int>(m_rows.size()) - 1;
    changed();
    return Outcome::Chosen;
}

void CompanyList::addDemo() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::CompanyList, Operation::Create, port))
        return;
    BusyScope busy(port, QStringLiteral("Vytvářím DEMO firmu\nprosím čekejte..."));
    const QString source = resolveCaseInsensitive(m_session.programFolder + QStringLiteral("Res/0003.res"));
    const QString target = m_session.dataFolder + QStringLiteral("DEMO.MDB");
    if (!QFileInfo::exists(source)) {
        busy.hide();
        port.error(templateMissingText(source));
        return;
    }
    // A DEMO.MDB that is there but was not listed (not readable) is never replaced.
    if (CreateFileExclusively(source, target) != CreateFileResult::Created) {
        busy.hide();
        port.error(copyFailedText(source, target));
        return;
    }
    busy.hide();
    m_rows.push_back({QStringLiteral("DEMO - fiktivní firma"), kDemo, false});
    m_current = static_cast<int>(m_rows.size()) - 1;
    m_demoVisible = false;
    changed();
}

void CompanyList::remove() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::CompanyList, Operation::Delete, port))
        return;
    const CompanyRow* row = current();
    if (!row)
        return;
    if (isOpenCompany(*row)) {
        port.information(QStringLiteral("Aktivní firmu nelze mazat."));
        return;
    }
    if (!port.question(QStringLiteral(
            "Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme zálohu "
            "dat: "
            "stiskněte NE, otevřete firmu (kterou chcete smazat) a zvolte Ostatní/Zálohování/Vytvoření "
            "zálohy.\n\nOpravdu chcete pokračovat ?")))
        return;
    const std::optional<QString> typed = m_views.askText(
        QStringLiteral("Potvrzení"),
        QStringLiteral("Pokud chcete opravdu smazat vybranou firmu, napište do políčka tento kontrolní "
                       "řetězec:\n\n") +
            kDeletePhrase);
    if (!typed || typed->isEmpty())
        return;
    if (typed->toUpper() != kDeletePhrase.toUpper()) {
        port.warning(QStringLiteral("Kontrolní řetězec nebyl správně zadán, firma nebude smazána."));
        return;
    }
    const QString file = pathOf(*row);
    const QString inUse =
        QStringLiteral("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem.");
    // Sole use of the database while it is deleted: nobody has it open, and
    // nobody can open it before the file is gone.
    db::PresenceLock sole;
    if (!sole.acquireSole(db::PresenceLock::userFileFor(file)).free()) {
        port.error(inUse);
        return;
    }
    QFile::remove(file);
    sole.release();
    if (QFileInfo::exists(file)) {
        port.error(inUse);
        return;
    }
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current >= static_cast<int>(m_rows.size()))
        m_current = static_cast<int>(m_rows.size()) - 1;
    m_demoVisible =
        std::none_of(m_rows.begin(), m_rows.end(), [](const CompanyRow& r) { return r.soubor == kDemo; });
    changed();
}

std::optional<Outcome> CompanyList::redirectDataFolder() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::CompanyList, Operation::Delete, port))
        return std::nullopt;
    if (!port.question(QStringLiteral("Upozornění: funkce \"přesměrování datové složky\" je určena pouze pro "
                                      "zkušené uživatele.\n\nOpravdu chcete pokračovat a zadat nové umístění "
                                      "datové složky?")))
        return std::nullopt;
    const QString local = m_session.programFolder + QStringLiteral("DATA/");
    const std::optional<DataFolderChoice> choice = m_views.chooseDataFolder(local);
    if (!choice)
        return std::nullopt;
    QString folder;
    if (choice->local) {
        folder = local;
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            port.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return std::nullopt;
        }
    } else {
        folder = NormaliseFolder(choice->networkFolder);
    }
    const QString iniFile = m_session.programFolder + QStringLiteral("Vaspo.ini");
    IniFile ini;
    ini.load(iniFile);
    ini.setValue(QStringLiteral("PATH"), QStringLiteral("DataPath"), folder);
    if (!ini.save(iniFile)) {
        port.error(QStringLiteral("Soubor ") + iniFile +
                   QStringLiteral(" nelze zapsat, datová složka nebyla přesměrována."));
        return std::nullopt;
    }
    port.information(QStringLiteral("Datová složka bude přesměrována až po opětovném spuštění.\n\n"
                                    "Program se proto nyní ukončí."));
    return Outcome::ProgramEnds;
}

std::optional<Outcome> CompanyList::maintain() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::CompanyList, Operation::Bulk, port))
        return std::nullopt;
    if (!port.question(QStringLiteral(
            "Tato volba spustí externí nástroj \"Správa databází\" - je však nutné zabezpečit jedinečný "
            "přístup "
            "ke všem databázím, tzn. ukončit program na všech stanicích v síti.\n\nJe tato podmínka splněna "
            "(volba Ano zároveň ukončí program na této stanici) ?")))
        return std::nullopt;
    m_views.shutDown();
    m_session.closeCompany();
    m_session.import.close();
    m_session.global.close();
    const MaintenanceReport report =
        MaintainDataFolder(m_session.dataFolder, [&port](int index, int count, const QString& file) {
            port.showBusy(QStringLiteral("Údržba databáze ") + QFileInfo(file).fileName() +
                          QStringLiteral(" (") + QString::number(index + 1) + QLatin1Char('/') +
                          QString::number(count) + QStringLiteral(")\nprosím čekejte..."));
        });
    port.hideBusy();
    if (report.status == MaintenanceReport::Status::Refused)
        port.warning(report.lines.join(QLatin1Char('\n')));
    else
        port.informationWindow(report.heading, report.lines);
    return Outcome::ProgramEnds;
}

// ---------------------------------------------------------------------------

QString CompanyLabelText(const Session& session) {
    return session.companyDisplayName.isEmpty() ? session.companyName : session.companyDisplayName;
}

Outcome ShowCompanyList(Session& session, CompanyListViews& views) {
    MessagePort& port = *session.port;
    if (!CheckAccess(session.currentUser, Module::CompanyList, Operation::OpenList, port))
        return Outcome::Refused;
    CompanyList list(session, views);
    list.build();
    const Outcome result = views.exec(list);
    if (result != Outcome::Chosen)
        return result;
    const CompanyRow* row = list.current();
    if (!row)
        return Outcome::Closed;
    session.companyName = row->soubor.chopped(4);
    if (OpenCompanyDatabase(session) != Outcome::Done) {
        port.hideBusy();
        port.error(QStringLiteral("Při otevření firmy došlo k chybě, program bude ukončen."));
        return Outcome::ProgramEnds;
    }
    port.showBusy(QStringLiteral("\nprosím čekejte..."));
    views.reloadDesktopNotes();
    if (row->nova) {
        try {
            InitialiseNewCompany(session.agenda);
        } catch (const db::DbError& e) {
            port.hideBusy();
            port.error(e.text());
        }
        session.companyDisplayName = kNewCompanyName;
    }
    if (session.programSettings)
        session.programSettings->setCompanyLabel(CompanyLabelText(session));
    port.hideBusy();
    if (row->nova)
        views.showProgramSettings();
    return Outcome::Chosen;
}

} // namespace orv

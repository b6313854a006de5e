#include "backup/Backup.h"

#include "backup/Archive.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/SafeFiles.h"
#include "core/db/Connection.h"
#include "core/db/Snapshot.h"
#include "core/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace orv::backup {

namespace {

const QString kMain = QStringLiteral("MAIN");
const QString kInfoEntry = QStringLiteral("info.ini");
const QString kSharedEntry = QStringLiteral("Global.MDB");

// No database of a small business comes near this; an entry declaring more
// is no archive of ours, and is refused before anything is extracted.
constexpr qint64 kDatabaseLimit = qint64(16) * 1024 * 1024 * 1024;
constexpr qint64 kFormLimit = qint64(64) * 1024 * 1024;
constexpr qint64 kInfoLimit = 64 * 1024;
// Room left on the disk after a restore, so the program can still write.
constexpr qint64 kDiskReserve = qint64(64) * 1024 * 1024;

bool isFormName(const QString& name) {
    const QString lower = name.toLower();
    return (lower.endsWith(QLatin1String(".frx")) || lower.endsWith(QLatin1String(".xls"))) &&
           !name.startsWith(QLatin1Char('_')) && lower.size() > 4;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file appears under `target` whole, never replacing one that exists
// (another workstation may have written that number meanwhile), unless
// `replace`.
bool publish(const QString& from, const QString& target, bool replace, QString* error) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(target);
    if (replace) {
        if (::rename(f.constData(), t.constData()) != 0) {
            *error = errnoText(errno);
            return false;
        }
        syncFolder(QFileInfo(target).absolutePath());
        return true;
    }
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        syncFolder(QFileInfo(target).absolutePath());
        return true;
    }
    const int e = errno;
    if (e == EEXIST) {
        *error = QStringLiteral("soubor mezitím vytvořil někdo jiný");
        return false;
    }
    // Shares without hard links: the name was free a moment ago.
    if (QFileInfo::exists(target)) {
        *error = QStringLiteral("soubor mezitím vytvořil někdo jiný");
        return false;
    }
    if (::rename(f.constData(), t.constData()) != 0) {
        *error = errnoText(errno);
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

// What a database of an archive must be to replace a current one.
QString databaseProblem(const QString& file, schema::DatabaseKind kind) {
    db::Connection c(QStringLiteral("restore-check"));
    try {
        c.open(file, db::Connection::OpenMode::SoleUseHeld);
        const QString integrity = c.integrityProblem();
        if (!integrity.isEmpty())
            return integrity;
        const bool company = kind == schema::DatabaseKind::Company;
        static const char* const companyTables[] = {"Verze", "Nabidky", "Nastaveni"};
        static const char* const sharedTables[] = {"Verze", "Login", "KonfigTab"};
        for (const char* table : company ? companyTables : sharedTables)
            if (!c.hasTable(QLatin1String(table)))
                return company ? QStringLiteral("není to databáze firmy")
                               : QStringLiteral("není to hlavní databáze");
        const db::ResultSet rs = c.select(QStringLiteral("SELECT VerID FROM Verze"));
        if (rs.rowCount == 0)
            return QStringLiteral("nemá zapsanou verzi");
        const qint64 version = rs.at(0, 0).toInt();
        const int known = company ? schema::kCompanyVersion : schema::kSharedVersion;
        if (version > known)
            return QStringLiteral("verze %1 je novější než verze %2, kterou zná tento program")
                .arg(version)
                .arg(known);
        if (version < 1)
            return QStringLiteral("neplatná verze %1").arg(version);
    } catch (const db::DbError& e) {
        return e.text();
    }
    return {};
}

// A crashed writer's journal beside a database belongs to the file now in
// place; it must be rolled back into that file before the file is replaced,
// or the engine would apply it to the restored one.
bool settleJournal(const QString& database) {
    const QString journal = database + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal))
        return true;
    try {
        db::Connection c(QStringLiteral("restore-settle"));
        c.open(database, db::Connection::OpenMode::SoleUseHeld);
        c.select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        c.close();
    } catch (const db::DbError&) {
    }
    return !QFileInfo::exists(journal) || QFileInfo(journal).size() == 0;
}

// ---- the staging folder and its journal ---------------------------------

// A restore writes these names in its staging folder and nothing else:
// "journal" ("journal.tmp" while it is written), "new/N" and "old/N" for
// the index N of each replaced file.  Whoever can write into the data folder
// can plant anything there, so only these names are ever removed, and the
// folders are reached by descriptor, never through a link.
const QString kStagingName = QStringLiteral("~obnova");
const QString kJournal = QStringLiteral("journal");
const QString kJournalTmp = QStringLiteral("journal.tmp");
const QString kNewFolder = QStringLiteral("new");
const QString kOldFolder = QStringLiteral("old");
const QString kPrintFolder = QStringLiteral("PRINT");
// Longer than any journal of a restore within the entry limit.
constexpr qint64 kJournalLimit = 4 * 1024 * 1024;

struct Replacement {
    int index = 0;
    bool hadOld = false;
    QString folder; // empty: the data folder; else its print folder as named on disk
    QString name;   // the file's name in that folder
    QString relative() const { return folder.isEmpty() ? name : folder + QLatin1Char('/') + name; }
};

bool isIndexName(const QString& name) {
    if (name.isEmpty() || name.size() > 6)
        return false;
    for (const QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isDatabaseName(const QString& name) {
    return IsSafeEntryName(name) && name.size() > 4 && name.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive);
}

// A journal line names what a restore can write and nothing else: a
// database of the data folder (the company's or the shared one), or a
// report or spreadsheet template directly in its print folder.
std::optional<Replacement> journalEntry(const QByteArray& line) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 3 || (parts[1] != "0" && parts[1] != "1"))
        return std::nullopt;
    Replacement r;
    bool ok = false;
    r.index = parts[0].toInt(&ok);
    if (!ok || r.index < 0 || static_cast<std::size_t>(r.index) >= kArchiveEntryLimit)
        return std::nullopt;
    r.hadOld = parts[1] == "1";
    const QString relative = QString::fromUtf8(parts[2]);
    const qsizetype slash = relative.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        r.name = relative;
        if (!isDatabaseName(r.name))
            return std::nullopt;
    } else {
        r.folder = relative.left(slash);
        r.name = relative.mid(slash + 1);
        if (r.folder.compare(kPrintFolder, Qt::CaseInsensitive) != 0 || !IsSafeEntryName(r.name) ||
            !isFormName(r.name))
            return std::nullopt;
    }
    return r;
}

bool writeJournal(const SafeFolder& staging, const std::vector<Replacement>& items) {
    QByteArray text;
    for (const Replacement& r : items)
        text += QByteArray::number(r.index) + '\t' + (r.hadOld ? '1' : '0') + '\t' + r.relative().toUtf8() +
                '\n';
    staging.removeFile(kJournalTmp);
    const int fd = staging.openFile(kJournalTmp, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return false;
    const char* data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    const bool written = left == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // The journal exists whole or not at all: its rename is the moment from
    // which an interruption is undone.
    return written && RenameBetween(staging, kJournalTmp, staging, kJournal) && staging.sync();
}

// Nothing when there is no journal of ours (none, a link, something else).
std::optional<std::vector<Replacement>> readJournal(const SafeFolder& staging) {
    const int fd = staging.openFile(kJournal, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[65536];
    while (text.size() <= kJournalLimit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    if (text.size() > kJournalLimit)
        return std::nullopt;
    std::vector<Replacement> items;
    for (const QByteArray& line : text.split('\n'))
        if (const std::optional<Replacement> r = journalEntry(line))
            items.push_back(*r);
    return items;
}

// The folder an entry's file lies in, opened once per name: the data folder
// itself, or its print folder when that is a real folder.
class TargetFolders {
public:
    explicit TargetFolders(const SafeFolder& data) : m_data(data) {}
    const SafeFolder& of(const QString& folder) {
        if (folder.isEmpty())
            return m_data;
        auto it = m_sub.find(folder);
        if (it == m_sub.end())
            it = m_sub.emplace(folder, m_data.folder(folder)).first;
        return it->second;
    }

private:
    const SafeFolder& m_data;
    std::map<QString, SafeFolder> m_sub;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Puts every previous file back (each by one rename) and removes what was
// new.  Only the journal's own names are touched, in real folders.
void rollBack(const SafeFolder& data, const SafeFolder& staging, const std::vector<Replacement>& items) {
    const SafeFolder newFolder = staging.folder(kNewFolder);
    const SafeFolder oldFolder = staging.folder(kOldFolder);
    TargetFolders targets(data);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const SafeFolder& parent = targets.of(it->folder);
        if (!parent.isOpen())
            continue;
        const QString n = QString::number(it->index);
        if (it->hadOld) {
            const std::optional<struct stat> old = oldFolder.status(n);
            const std::optional<struct stat> now = parent.status(it->name);
            // Still the same file when the crash came before its replacement;
            // otherwise only a plain file of our own goes back into place.
            if (old && !(now && sameFile(*old, *now)) && IsPlainFile(*old))
                RenameBetween(oldFolder, n, parent, it->name);
        } else if (!newFolder.exists(n) && parent.exists(it->name)) {
            parent.removeFile(it->name); // placed by this restore, without a predecessor
        }
        parent.sync();
    }
}

QString stagingSetAsideText(const QString& path, const QString& aside) {
    return QStringLiteral("Pomocná složka obnovy ") + path +
           QStringLiteral(" není skutečná složka nebo obsahuje cizí soubory – program do ní nevstoupí ani ji "
                          "nesmaže. Byla přejmenována na ") +
           aside + QLatin1Char('.');
}

// A staging folder that is no real folder (a link, a file), or that holds
// more than a restore leaves, is renamed aside: never entered, never removed.
bool setStagingAside(const SafeFolder& data, MessagePort& port) {
    const QString path = data.pathOf(kStagingName);
    for (int n = 1; n <= 999; ++n) {
        const QString aside = kStagingName + QStringLiteral(".odlozeno.") + QString::number(n);
        if (data.exists(aside))
            continue;
        if (!RenameBetween(data, kStagingName, data, aside))
            break;
        data.sync();
        port.warning(stagingSetAsideText(path, data.pathOf(aside)));
        return true;
    }
    port.warning(QStringLiteral("Pomocná složka obnovy ") + path +
                 QStringLiteral(" není skutečná složka nebo obsahuje cizí soubory a nelze ji přejmenovat. "
                                "Odstraňte ji prosím z datové složky."));
    return false;
}

// Removes what a restore leaves in its staging folder, journal first.
void clearStaging(const SafeFolder& staging) {
    staging.removeFile(kJournal);
    staging.sync();
    staging.removeFile(kJournalTmp);
    for (const QString& sub : {kNewFolder, kOldFolder}) {
        const SafeFolder folder = staging.folder(sub);
        if (!folder.isOpen())
            continue;
        for (const QString& name : folder.entries())
            if (isIndexName(name))
                folder.removeFile(name);
        staging.removeFolder(sub);
    }
}

// Leaves the data folder without a staging folder: ours is emptied and
// removed, anything else under its name is put aside.  False when neither
// worked (the warning was shown).
bool discardStaging(const SafeFolder& data, MessagePort& port) {
    const std::optional<struct stat> st = data.status(kStagingName);
    if (!st)
        return true;
    if (S_ISDIR(st->st_mode)) {
        {
            const SafeFolder staging = data.folder(kStagingName);
            if (staging.isOpen())
                clearStaging(staging);
        }
        if (data.removeFolder(kStagingName) && !data.exists(kStagingName)) {
            data.sync();
            return true;
        }
    }
    return setStagingAside(data, port);
}

// Copies an open file to another, flushed to the disk.
bool copyInto(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* p = buffer;
        while (n > 0) {
            const ssize_t w = ::write(out, p, static_cast<size_t>(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            n -= w;
        }
    }
    return ::fsync(out) == 0;
}

} // namespace

QString othersConnectedText() {
    return QStringLiteral("Zálohování nyní nelze spustit - na některé další stanici v síti je program stále "
                          "spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.");
}

QString RestoreQuestionText(bool sharedDatabase) {
    QString text = QStringLiteral(
        "Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete pokračovat ?");
    if (sharedDatabase)
        text += QStringLiteral("\n\nObnovou globální databáze se převezmou uživatelé, jejich hesla a práva ze "
                               "zálohy; dosavadní uživatelé a jejich práva budou nahrazeni.");
    return text;
}

QString StagingFolder(const QString& dataFolder) {
    return NormaliseFolder(dataFolder) + kStagingName + QLatin1Char('/');
}

ArchiveName ChooseArchiveName(const QString& folder, const QDate& date, const QString& company) {
    const QString stem = NormaliseFolder(folder) + date.toString(QStringLiteral("dd-MM-yyyy")) +
                         QLatin1Char('_') + company + QLatin1Char('_');
    for (int n = 1; n <= 999; ++n) {
        const QString path = stem + QString::number(n) + QStringLiteral(".zbf");
        if (!QFileInfo::exists(path))
            return {path, n, false};
    }
    return {stem + QStringLiteral("999.zbf"), 999, true};
}

QByteArray InfoIniText(const BackupInfo& info) {
    IniFile ini;
    ini.setValue(kMain, QStringLiteral("Program"), info.program);
    ini.setValue(kMain, QStringLiteral("FullPath"), info.fullPath);
    ini.setValue(kMain, QStringLiteral("AgendaFile"), info.agendaFile);
    ini.setBool(kMain, QStringLiteral("Global"), info.global);
    ini.setBool(kMain, QStringLiteral("FRM"), info.frm);
    ini.setValue(kMain, QStringLiteral("Name"), info.name);
    ini.setValue(kMain, QStringLiteral("Creator"), info.creator);
    ini.setValue(kMain, QStringLiteral("DateTime"), info.dateTime);
    ini.setValue(kMain, QStringLiteral("Version"), info.version);
    ini.setValue(kMain, QStringLiteral("ID"), QString::number(info.id));
    return ini.text();
}

BackupInfo ReadInfoIni(const QByteArray& text) {
    IniFile ini;
    ini.loadText(text);
    BackupInfo info;
    info.program = ini.value(kMain, QStringLiteral("Program"));
    info.fullPath = ini.value(kMain, QStringLiteral("FullPath"));
    info.agendaFile = ini.value(kMain, QStringLiteral("AgendaFile"));
    info.global = ini.boolValue(kMain, QStringLiteral("Global"), false);
    info.frm = ini.boolValue(kMain, QStringLiteral("FRM"), false);
    info.name = ini.value(kMain, QStringLiteral("Name"));
    info.creator = ini.value(kMain, QStringLiteral("Creator"));
    info.dateTime = ini.value(kMain, QStringLiteral("DateTime"));
    info.version = ini.value(kMain, QStringLiteral("Version"));
    bool ok = false;
    const qint64 id = ini.value(kMain, QStringLiteral("ID")).trimmed().toLongLong(&ok);
    info.id = ok ? id : 0;
    return info;
}

QString BackupDateTimeText(const QDateTime& when) {
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::LongFormat);
}

BackupOutcome WriteBackup(const BackupRequest& request, const Progress& progress) {
    BackupOutcome outcome;
    auto failed = [&](const QString& text) {
        outcome.status = BackupOutcome::Status::Failed;
        outcome.error = text;
        return outcome;
    };
    auto stopped = [&] {
        outcome.status = BackupOutcome::Status::Stopped;
        return outcome;
    };
    auto report = [&](int percent) { return !progress || progress(std::clamp(percent, 0, 100)); };

    const QString target = request.archivePath;
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    // Snapshots and copies live beside the archive until it is written: the
    // same disk, and nothing under a shared temporary name.
    QTemporaryDir work(folder + QStringLiteral(".zaloha-XXXXXX"));
    if (!work.isValid())
        return failed(QStringLiteral("nelze vytvořit pracovní složku v ") + folder + QStringLiteral(" (") +
                      work.errorString() + QLatin1Char(')'));
    const QString workFolder = work.path() + QLatin1Char('/');

    struct Part {
        QString entry;
        QString source;
    };
    std::vector<Part> databases{
        {request.companyName + QStringLiteral(".MDB"),
         fileInFolder(request.dataFolder, request.companyName + QStringLiteral(".MDB"))}};
    if (request.sharedData)
        databases.push_back({kSharedEntry, fileInFolder(request.dataFolder, kSharedEntry)});

    std::vector<ArchiveSource> entries;
    BackupInfo info;
    info.program = programTag();
    info.fullPath = QDir::toNativeSeparators(target);
    info.agendaFile = databases.front().entry;
    info.global = request.sharedData;
    info.frm = request.sharedData;
    info.name = request.displayName;
    info.creator = request.creator;
    info.dateTime = BackupDateTimeText(request.now);
    info.version = request.version;
    info.id = request.sequence;
    entries.push_back({kInfoEntry, {}, InfoIniText(info)});

    for (std::size_t i = 0; i < databases.size(); ++i) {
        const Part& part = databases[i];
        const QString snapshot = workFolder + part.entry;
        db::Connection source(QStringLiteral("backup"));
        QString error;
        try {
            source.open(part.source, request.soleUseHeld ? db::Connection::OpenMode::SoleUseHeld
                                                         : db::Connection::OpenMode::Existing);
        } catch (const db::DbError& e) {
            return failed(e.text());
        }
        const int base = static_cast<int>(i) * 10 / static_cast<int>(databases.size());
        const int span = 10 / static_cast<int>(databases.size());
        const db::SnapshotResult r = db::SnapshotDatabase(
            source, snapshot,
            [&](int done, int total) { return report(base + (total > 0 ? done * span / total : 0)); },
            &error);
        source.close();
        if (r == db::SnapshotResult::Stopped)
            return stopped();
        if (r == db::SnapshotResult::Failed)
            return failed(QStringLiteral("kopii databáze ") + part.source +
                          QStringLiteral(" nelze pořídit (") + error + QLatin1Char(')'));
        // A damaged database would be kept as if it were a good backup.
        const QString problem =
            databaseProblem(snapshot, i == 0 ? schema::DatabaseKind::Company : schema::DatabaseKind::Shared);
        if (!problem.isEmpty())
            return failed(QStringLiteral("databáze ") + part.source +
                          QStringLiteral(" neprošla kontrolou celistvosti (") + problem + QLatin1Char(')'));
        entries.push_back({part.entry, snapshot, {}});
    }
    if (request.sharedData) {
        // A link planted among the reports would carry a file of this
        // workstation into the archive: the print folder must be a real
        // folder of the data folder, and only plain files in it are packed.
        const QString printPath = QDir::cleanPath(request.printFolder);
        const SafeFolder print =
            SafeFolder::open(QFileInfo(printPath).path()).folder(QFileInfo(printPath).fileName());
        if (!print.isOpen() && print.error() != ENOENT)
            return failed(QStringLiteral("složka ") + request.printFolder +
                          QStringLiteral(" není skutečná složka – data nelze bezpečně použít"));
        QStringList names;
        for (const QString& name : print.entries()) {
            const std::optional<struct stat> st = print.status(name);
            if (isFormName(name) && st && S_ISREG(st->st_mode))
                names << name;
        }
        names.sort();
        // The restore refuses an archive with more entries than this.
        if (names.size() + entries.size() > static_cast<qsizetype>(kArchiveEntryLimit))
            return failed(QStringLiteral("složka ") + request.printFolder + QStringLiteral(" obsahuje %1 sestav, ")
                                                                                 .arg(names.size()) +
                          QStringLiteral("záloha jich může obsahovat nejvýše %1")
                              .arg(kArchiveEntryLimit - entries.size()));
        for (const QString& name : names) {
            // Copied first, so the archive and its check see the same bytes
            // even if somebody saves a report meanwhile.
            const QString copy = workFolder + QStringLiteral("form-") + QString::number(entries.size());
            const int in = print.openFile(name, O_RDONLY);
            if (in < 0)
                return failed(errno == kNotPlainFileError ? NotPlainFileText(print.pathOf(name))
                                                          : QStringLiteral("soubor ") + print.pathOf(name) +
                                                                QStringLiteral(" nelze přečíst"));
            const int out = OpenPlainFile(QFile::encodeName(copy), O_WRONLY | O_CREAT | O_EXCL);
            const bool copied = out >= 0 && copyInto(in, out);
            ::close(in);
            if (out >= 0)
                ::close(out);
            if (!copied)
                return failed(QStringLiteral("soubor ") + print.pathOf(name) + QStringLiteral(" nelze přečíst"));
            entries.push_back({name, copy, {}});
        }
    }
    if (!report(10))
        return stopped();

    const QString partial =
        folder + QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".part");
    QFile::remove(partial);
    QString error;
    const ArchiveWrite written = WriteArchive(
        partial, entries, [&](int percent) { return report(10 + percent * 80 / 100); }, &error);
    if (written == ArchiveWrite::Stopped)
        return stopped();
    if (written == ArchiveWrite::Failed)
        return failed(error);

    // Read back before the archive may count as a backup.
    {
        ArchiveReader reader;
        if (!reader.open(partial, &error)) {
            QFile::remove(partial);
            return failed(QStringLiteral("zapsaný archiv nelze znovu otevřít (") + error + QLatin1Char(')'));
        }
        if (reader.entries().size() != entries.size()) {
            QFile::remove(partial);
            return failed(QStringLiteral("zapsaný archiv nemá všechny soubory"));
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ArchiveSource& e = entries[i];
            const int index = reader.find(e.name);
            bool same = index >= 0;
            if (same && e.file.isEmpty()) {
                const std::optional<QByteArray> bytes = reader.read(index, kInfoLimit, &error);
                same = bytes && *bytes == e.bytes;
            } else if (same) {
                same = reader.sameAsFile(index, e.file, &error);
            }
            if (!same) {
                QFile::remove(partial);
                return failed(
                    QStringLiteral("kontrola zapsaného archivu selhala u souboru ") + e.name +
                    (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
            }
            if (!report(90 + static_cast<int>((i + 1) * 10 / entries.size()))) {
                QFile::remove(partial);
                return stopped();
            }
        }
    }
    {
        QFile f(partial);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) {
            QFile::remove(partial);
            return failed(QStringLiteral("archiv nelze uložit na disk"));
        }
    }
    if (!publish(partial, target, request.replaceExisting, &error)) {
        QFile::remove(partial);
        return failed(QStringLiteral("archiv nelze pojmenovat ") + target + QStringLiteral(" (") + error +
                      QLatin1Char(')'));
    }
    outcome.status = BackupOutcome::Status::Written;
    return outcome;
}

std::optional<BackupInfo> ReadArchiveInfo(const QString& archive) {
    ArchiveReader reader;
    QString error;
    if (!reader.open(archive, &error))
        return std::nullopt;
    const int index = reader.find(kInfoEntry);
    if (index < 0)
        return std::nullopt;
    const std::optional<QByteArray> text = reader.read(index, kInfoLimit, &error);
    if (!text)
        return std::nullopt;
    return ReadInfoIni(*text);
}

std::optional<std::vector<BackupRow>> ListBackupFolder(const QString& folderIn) {
    const QString folder = NormaliseFolder(folderIn);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    std::vector<BackupRow> rows;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.zbf")}, QDir::Files, QDir::Unsorted)) {
        const std::optional<BackupInfo> read = ReadArchiveInfo(folder + name);
        if (!read)
            continue;
        const BackupInfo& info = *read;
        if (info.program.toUpper() != programTag() || info.agendaFile.isEmpty())
            continue;
        BackupRow row;
        row.soubor = name.toUpper();
        row.souborPlny = folder + name;
        row.agendaName = info.name;
        row.vytvoril = info.creator;
        row.datumCas = info.dateTime;
        row.agendaFile = info.agendaFile;
        row.global = info.global;
        row.frm = info.frm;
        row.verze = info.version;
        row.idZal = info.id;
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BackupRow& a, const BackupRow& b) { return a.idZal > b.idZal; });
    return rows;
}

bool StagingPresent(const QString& dataFolder) {
    struct stat st {};
    return ::lstat(QFile::encodeName(NormaliseFolder(dataFolder) + kStagingName).constData(), &st) == 0;
}

bool RecoverInterruptedRestore(const QString& dataFolderIn, MessagePort& port) {
    const SafeFolder data = SafeFolder::open(NormaliseFolder(dataFolderIn));
    const std::optional<struct stat> st = data.status(kStagingName);
    if (!st)
        return false;
    bool undone = false;
    if (S_ISDIR(st->st_mode)) {
        const SafeFolder staging = data.folder(kStagingName);
        // Without a journal nothing was replaced yet, or everything was: the
        // current files are whole and only the leftovers go.
        if (const std::optional<std::vector<Replacement>> items = readJournal(staging)) {
            rollBack(data, staging, *items);
            undone = true;
        }
    }
    discardStaging(data, port);
    return undone;
}

bool RestoreArchive(const RestoreRequest& request, MessagePort& port, const Progress& progress) {
    const QString dataFolder = NormaliseFolder(request.dataFolder);
    const QString archive = request.archive;
    auto report = [&](int percent) {
        if (progress)
            progress(std::clamp(percent, 0, 100));
    };
    auto refuse = [&](const QString& text) {
        port.hideBusy();
        port.error(text);
        return false;
    };
    RecoverInterruptedRestore(dataFolder, port);

    ArchiveReader reader;
    QString error;
    if (!reader.open(archive, &error))
        return refuse(QStringLiteral("Záložní soubor ") + archive + QStringLiteral(" nelze přečíst: ") +
                      error);
    if (reader.entries().size() > kArchiveEntryLimit)
        return refuse(QStringLiteral("Záložní soubor ") + archive + QStringLiteral(" obsahuje %1 souborů, ")
                                                                         .arg(reader.entries().size()) +
                      QStringLiteral("záloha jich může mít nejvýše %1 - z tohoto záložního souboru nebude nic "
                                     "obnoveno.")
                          .arg(kArchiveEntryLimit));
    if (const std::optional<QString> bad = reader.unsafeName())
        return refuse(QStringLiteral("Záložní soubor ") + archive +
                      QStringLiteral(" obsahuje soubor s nepřípustným názvem \"") + *bad +
                      QStringLiteral("\" - z tohoto záložního souboru nebude nic obnoveno."));

    // Every file is reached through the data folder's descriptor: a link
    // planted in it never leads a write, a removal or a read outside.
    const SafeFolder data = SafeFolder::open(dataFolder);
    if (!data.isOpen())
        return refuse(QStringLiteral("Chyba : složka ") + dataFolder + QStringLiteral(" neexistuje!"));
    auto unusableFolder = [&](const QString& path) {
        return refuse(QStringLiteral("Složka ") + path +
                      QStringLiteral(" není skutečná složka – data nelze bezpečně použít. Nic nebylo obnoveno."));
    };

    // The print folder lies directly in the data folder.
    SafeFolder print;
    QString printName;
    QHash<QString, QString> printEntries; // lower case -> as on disk
    if (request.forms) {
        const QString folder = QDir::cleanPath(request.printFolder);
        if (QDir::cleanPath(QFileInfo(folder).path()) != QDir::cleanPath(dataFolder))
            return unusableFolder(request.printFolder);
        printName = data.existingName(QFileInfo(folder).fileName());
        if (!data.exists(printName))
            data.makeFolder(printName);
        print = data.folder(printName);
        if (!print.isOpen())
            return unusableFolder(data.pathOf(printName) + QLatin1Char('/'));
        for (const QString& name : print.entries())
            printEntries.insert(name.toLower(), name);
    }

    struct Item {
        int entry = -1;
        QString folder; // empty: the data folder; else printName
        QString name;
        QString busy;
        std::optional<schema::DatabaseKind> kind;
    };
    std::vector<Item> items;
    if (request.company) {
        const QString name = request.agendaEntry;
        const int index = IsSafeEntryName(name) ? reader.find(name) : -1;
        if (index < 0)
            return refuse(QStringLiteral("V záložním souboru ") + archive + QStringLiteral(" chybí soubor ") +
                          name + QStringLiteral(" - nic nebylo obnoveno."));
        const QString target = request.companyName + QStringLiteral(".MDB");
        if (!isDatabaseName(target))
            return refuse(QStringLiteral("Chyba : nelze přepsat soubor ") + data.pathOf(target));
        items.push_back({index, {}, data.existingName(target),
                         QStringLiteral("Probíhá obnova ze záložní kopie [firma]\nprosím čekejte..."),
                         schema::DatabaseKind::Company});
    }
    if (request.global) {
        const int index = reader.find(kSharedEntry);
        if (index < 0)
            return refuse(QStringLiteral("V záložním souboru ") + archive + QStringLiteral(" chybí soubor ") +
                          kSharedEntry + QStringLiteral(" - nic nebylo obnoveno."));
        items.push_back(
            {index, {}, data.existingName(kSharedEntry),
             QStringLiteral("Probíhá obnova ze záložní kopie [globální databáze]\nprosím čekejte..."),
             schema::DatabaseKind::Shared});
    }
    if (request.forms) {
        for (std::size_t i = 0; i < reader.entries().size(); ++i) {
            const QString& name = reader.entries()[i].name;
            if (isFormName(name))
                items.push_back(
                    {static_cast<int>(i), printName, printEntries.value(name.toLower(), name),
                     QStringLiteral("Probíhá obnova ze záložní kopie [upravené formuláře]\nprosím "
                                    "čekejte..."),
                     std::nullopt});
        }
    }
    if (items.empty())
        return true;
    auto folderOf = [&](const Item& item) -> const SafeFolder& { return item.folder.isEmpty() ? data : print; };

    // Sizes before anything is written: no archive may fill the disk.
    qint64 total = 0;
    for (const Item& item : items) {
        const ArchiveEntry& e = reader.entries()[static_cast<std::size_t>(item.entry)];
        const qint64 limit = item.kind ? kDatabaseLimit : kFormLimit;
        if (e.size < 0 || e.size > limit)
            return refuse(QStringLiteral("Soubor ") + e.name + QStringLiteral(" v záložním souboru ") +
                          archive + QStringLiteral(" je nepřiměřeně velký - nic nebylo obnoveno."));
        total += e.size;
    }
    const QStorageInfo disk(dataFolder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && total + kDiskReserve > disk.bytesAvailable())
        return refuse(QStringLiteral("Na disku datové složky ") + dataFolder +
                      QStringLiteral(" není dost místa pro obnovu ze záložního souboru ") + archive +
                      QStringLiteral(" - nic nebylo obnoveno."));

    const QString stagingPath = StagingFolder(dataFolder);
    if (!discardStaging(data, port) || !data.makeFolder(kStagingName))
        return refuse(QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + stagingPath);
    const SafeFolder staging = data.folder(kStagingName);
    const bool made = staging.makeFolder(kNewFolder) && staging.makeFolder(kOldFolder);
    const SafeFolder newFolder = staging.folder(kNewFolder);
    const SafeFolder oldFolder = staging.folder(kOldFolder);
    auto abandon = [&](const QString& text) {
        discardStaging(data, port);
        return refuse(text);
    };
    if (!made || !newFolder.isOpen() || !oldFolder.isOpen())
        return abandon(QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + stagingPath);

    // Everything is extracted and checked before any current file is touched.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        port.showBusy(item.busy);
        const QString name = reader.entries()[static_cast<std::size_t>(item.entry)].name;
        const QString n = QString::number(i);
        const int fd = newFolder.openFile(n, O_WRONLY | O_CREAT | O_EXCL);
        bool extracted = fd >= 0;
        if (!extracted)
            error = errnoText(errno);
        else {
            extracted = reader.extract(item.entry, fd, &error);
            ::close(fd);
        }
        if (!extracted)
            return abandon(QStringLiteral("Soubor ") + name + QStringLiteral(" nelze ze záložního souboru ") +
                           archive + QStringLiteral(" rozbalit (") + error +
                           QStringLiteral(") - nic nebylo obnoveno."));
        if (item.kind) {
            // The engine opens a database by name: the name must still lead
            // to the file just written.
            const QString staged = newFolder.pathOf(n);
            const std::optional<struct stat> written = newFolder.status(n);
            struct stat named {};
            if (!written || ::stat(QFile::encodeName(staged).constData(), &named) != 0 ||
                !sameFile(*written, named))
                return abandon(NotPlainFileText(staged) + QStringLiteral(" Nic nebylo obnoveno."));
            const QString problem = databaseProblem(staged, *item.kind);
            if (!problem.isEmpty())
                return abandon(QStringLiteral("Databáze ") + name + QStringLiteral(" v záložním souboru ") +
                               archive +
                               QStringLiteral(" je poškozená nebo ji tento program nemůže použít (") +
                               problem + QStringLiteral(") - nic nebylo obnoveno."));
        }
        report(static_cast<int>((i + 1) * 80 / items.size()));
    }

    port.showBusy(QStringLiteral("Probíhá obnova ze záložní kopie [firma - dokončení]\nprosím čekejte..."));
    std::vector<Replacement> journal;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const SafeFolder& parent = folderOf(item);
        const QString target = parent.pathOf(item.name);
        Replacement r;
        r.index = static_cast<int>(i);
        r.folder = item.folder;
        r.name = item.name;
        const std::optional<struct stat> current = parent.status(item.name);
        r.hadOld = current.has_value();
        if (r.hadOld) {
            // A link or a second name of another file is never replaced,
            // copied or kept: it may lead outside the data folder.
            if (!IsPlainFile(*current))
                return abandon(NotPlainFileText(target) + QStringLiteral(" Nic nebylo obnoveno."));
            if (item.kind && !settleJournal(target))
                return abandon(QStringLiteral("Chyba : nelze přepsat soubor ") + target +
                               QStringLiteral(" - databáze má nedokončený zápis - nic nebylo obnoveno."));
            // The previous file stays reachable until every replacement has
            // succeeded: a second name for it, or a copy where the share
            // has no hard links.
            const QString n = QString::number(i);
            if (!LinkBetween(parent, item.name, oldFolder, n)) {
                const int in = parent.openFile(item.name, O_RDONLY);
                const int out = in < 0 ? -1 : oldFolder.openFile(n, O_WRONLY | O_CREAT | O_EXCL);
                const bool copied = out >= 0 && copyInto(in, out);
                const int reason = errno;
                if (in >= 0)
                    ::close(in);
                if (out >= 0)
                    ::close(out);
                if (!copied)
                    return abandon(QStringLiteral("Chyba : nelze přepsat soubor ") + target +
                                   QStringLiteral(" (") + errnoText(reason) +
                                   QStringLiteral(") - nic nebylo obnoveno."));
            }
        }
        journal.push_back(r);
    }
    oldFolder.sync();
    if (!writeJournal(staging, journal))
        return abandon(QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + stagingPath + kJournal +
                       QStringLiteral(" - nic nebylo obnoveno."));

    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const SafeFolder& parent = folderOf(item);
        if (!RenameBetween(newFolder, QString::number(i), parent, item.name)) {
            const QString reason = errnoText(errno);
            rollBack(data, staging, journal);
            discardStaging(data, port);
            return refuse(QStringLiteral("Chyba : nelze přepsat soubor ") + parent.pathOf(item.name) +
                          QStringLiteral(" (") + reason + QStringLiteral("). Původní data zůstala beze změny."));
        }
        parent.sync();
        report(80 + static_cast<int>((i + 1) * 20 / items.size()));
    }
    // Every file is in place: from here on the restore stands.
    staging.removeFile(kJournal);
    staging.sync();
    discardStaging(data, port);
    port.hideBusy();
    return true;
}

// ---- sole use ---------------------------------------------------------

SoleUse::Result SoleUse::acquire(const QString& dataFolderIn, const QString& companyName, MessagePort& port) {
    release();
    const QString dataFolder = NormaliseFolder(dataFolderIn);
    QStringList databases{fileInFolder(dataFolder, kSharedEntry)};
    if (!companyName.isEmpty())
        databases << fileInFolder(dataFolder, companyName + QStringLiteral(".MDB"));
    for (const QString& database : databases) {
        const QString userFile = db::PresenceLock::userFileFor(database);
        auto lock = std::make_unique<db::PresenceLock>();
        const db::LockResult r = lock->acquireSole(userFile);
        if (r.status == db::LockStatus::HeldByOther) {
            release();
            m_refusal = othersConnectedText();
            return Result::OthersConnected;
        }
        if (r.status == db::LockStatus::CannotTest) {
            release();
            m_refusal = db::presenceUnverifiableText(userFile, r.error);
            return Result::CannotTest;
        }
        m_users.push_back(std::move(lock));
    }
    // A stale program lock is removed: never through a lock folder planted as a link.
    if (const QString refusal = LockFolderRefusal(dataFolder); !refusal.isEmpty()) {
        release();
        port.error(refusal);
        return Result::LockFailed;
    }
    m_programLockPath = ProgramLockPathIn(dataFolder);
    QDir().mkpath(QFileInfo(m_programLockPath).absolutePath());
    if (!CreateLockFile(m_programLockPath, port)) {
        release();
        return Result::LockFailed;
    }
    m_programLock = HoldLock(m_programLockPath);
    if (!m_programLock.isHeld()) {
        release();
        port.error(QStringLiteral("Nelze vytvořit pomocný soubor ") + m_programLockPath);
        return Result::LockFailed;
    }
    return Result::Held;
}

void SoleUse::release() {
    if (m_programLock.isHeld())
        ReleaseLock(m_programLock, m_programLockPath);
    for (auto& lock : m_users)
        lock->release();
    m_users.clear();
}

} // namespace orv::backup

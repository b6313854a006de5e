#include "backup/Backup.h"

#include "backup/Archive.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/db/Connection.h"
#include "core/db/Snapshot.h"
#include "core/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// ---- the replacement journal ------------------------------------------

struct Replacement {
    int index = 0;
    bool hadOld = false;
    QString relative; // target relative to the data folder
};

QString journalPath(const QString& staging) {
    return staging + QStringLiteral("journal");
}
QString newPath(const QString& staging, int i) {
    return staging + QStringLiteral("new/") + QString::number(i);
}
QString oldPath(const QString& staging, int i) {
    return staging + QStringLiteral("old/") + QString::number(i);
}

bool writeJournal(const QString& staging, const std::vector<Replacement>& items) {
    QByteArray text;
    for (const Replacement& r : items)
        text +=
            QByteArray::number(r.index) + '\t' + (r.hadOld ? '1' : '0') + '\t' + r.relative.toUtf8() + '\n';
    const QString tmp = staging + QStringLiteral("journal.tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        return false;
    f.close();
    // The journal exists whole or not at all: its rename is the moment from
    // which an interruption is undone.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(journalPath(staging)).constData()) !=
        0)
        return false;
    return syncFolder(staging);
}

std::optional<std::vector<Replacement>> readJournal(const QString& staging, const QString& dataFolder) {
    QFile f(journalPath(staging));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<Replacement> items;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3)
            continue;
        Replacement r;
        r.index = parts[0].toInt();
        r.hadOld = parts[1] == "1";
        r.relative = QString::fromUtf8(parts[2]);
        if (!isInsideFolder(dataFolder, dataFolder + r.relative))
            continue;
        items.push_back(r);
    }
    return items;
}

// Puts every previous file back (each by one rename) and removes what was
// new; then the journal goes, then the staging folder.
void rollBack(const QString& staging, const QString& dataFolder, const std::vector<Replacement>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const QString target = dataFolder + it->relative;
        const QByteArray t = QFile::encodeName(target);
        if (it->hadOld) {
            const QString old = oldPath(staging, it->index);
            if (QFileInfo::exists(old))
                ::rename(QFile::encodeName(old).constData(), t.constData());
        } else if (!QFileInfo::exists(newPath(staging, it->index)) && QFileInfo::exists(target)) {
            ::unlink(t.constData()); // it was placed by this restore and had no predecessor
        }
        syncFolder(QFileInfo(target).absolutePath());
    }
    QFile::remove(journalPath(staging));
    syncFolder(staging);
    QDir(staging).removeRecursively();
}

} // namespace

QString othersConnectedText() {
    return QStringLiteral("Zálohování nyní nelze spustit - na některé další stanici v síti je program stále "
                          "spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.");
}

QString StagingFolder(const QString& dataFolder) {
    return NormaliseFolder(dataFolder) + QStringLiteral("~obnova/");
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
        const QDir print(request.printFolder);
        for (const QFileInfo& f : print.entryInfoList(QDir::Files, QDir::Name)) {
            if (!isFormName(f.fileName()))
                continue;
            // Copied first, so the archive and its check see the same bytes
            // even if somebody saves a report meanwhile.
            const QString copy = workFolder + QStringLiteral("form-") + QString::number(entries.size());
            if (!QFile::copy(f.absoluteFilePath(), copy))
                return failed(QStringLiteral("soubor ") + f.absoluteFilePath() +
                              QStringLiteral(" nelze přečíst"));
            entries.push_back({f.fileName(), copy, {}});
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

bool RecoverInterruptedRestore(const QString& dataFolderIn) {
    const QString dataFolder = NormaliseFolder(dataFolderIn);
    const QString staging = StagingFolder(dataFolder);
    if (!QFileInfo(staging).isDir())
        return false;
    const std::optional<std::vector<Replacement>> items = readJournal(staging, dataFolder);
    if (!items) {
        // Interrupted before any file was replaced, or after all were: the
        // current files are whole; only the leftovers go.
        QDir(staging).removeRecursively();
        return false;
    }
    rollBack(staging, dataFolder, *items);
    return true;
}

bool RestoreArchive(const RestoreRequest& request, MessagePort& port, const Progress& progress) {
    const QString dataFolder = NormaliseFolder(request.dataFolder);
    const QString printFolder = NormaliseFolder(request.printFolder);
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
    RecoverInterruptedRestore(dataFolder);

    ArchiveReader reader;
    QString error;
    if (!reader.open(archive, &error))
        return refuse(QStringLiteral("Záložní soubor ") + archive + QStringLiteral(" nelze přečíst: ") +
                      error);
    if (const std::optional<QString> bad = reader.unsafeName())
        return refuse(QStringLiteral("Záložní soubor ") + archive +
                      QStringLiteral(" obsahuje soubor s nepřípustným názvem \"") + *bad +
                      QStringLiteral("\" - z tohoto záložního souboru nebude nic obnoveno."));

    struct Item {
        int entry = -1;
        QString target;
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
        items.push_back({index, fileInFolder(dataFolder, request.companyName + QStringLiteral(".MDB")),
                         QStringLiteral("Probíhá obnova ze záložní kopie [firma]\nprosím čekejte..."),
                         schema::DatabaseKind::Company});
    }
    if (request.global) {
        const int index = reader.find(kSharedEntry);
        if (index < 0)
            return refuse(QStringLiteral("V záložním souboru ") + archive + QStringLiteral(" chybí soubor ") +
                          kSharedEntry + QStringLiteral(" - nic nebylo obnoveno."));
        items.push_back(
            {index, fileInFolder(dataFolder, kSharedEntry),
             QStringLiteral("Probíhá obnova ze záložní kopie [globální databáze]\nprosím čekejte..."),
             schema::DatabaseKind::Shared});
    }
    if (request.forms) {
        for (std::size_t i = 0; i < reader.entries().size(); ++i) {
            const QString& name = reader.entries()[i].name;
            if (isFormName(name))
                items.push_back(
                    {static_cast<int>(i), fileInFolder(printFolder, name),
                     QStringLiteral("Probíhá obnova ze záložní kopie [upravené formuláře]\nprosím "
                                    "čekejte..."),
                     std::nullopt});
        }
    }
    if (items.empty())
        return true;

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

    const QString staging = StagingFolder(dataFolder);
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging + QStringLiteral("new")) || !QDir().mkpath(staging + QStringLiteral("old")))
        return refuse(QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + staging);
    auto abandon = [&](const QString& text) {
        QDir(staging).removeRecursively();
        return refuse(text);
    };

    // Everything is extracted and checked before any current file is touched.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        port.showBusy(item.busy);
        const QString name = reader.entries()[static_cast<std::size_t>(item.entry)].name;
        const QString staged = newPath(staging, static_cast<int>(i));
        if (!reader.extract(item.entry, staged, &error))
            return abandon(QStringLiteral("Soubor ") + name + QStringLiteral(" nelze ze záložního souboru ") +
                           archive + QStringLiteral(" rozbalit (") + error +
                           QStringLiteral(") - nic nebylo obnoveno."));
        if (item.kind) {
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
        const QString& target = items[i].target;
        if (!isInsideFolder(dataFolder, target))
            return abandon(QStringLiteral("Chyba : nelze přepsat soubor ") + target);
        Replacement r;
        r.index = static_cast<int>(i);
        r.relative = QDir(dataFolder).relativeFilePath(target);
        r.hadOld = QFileInfo::exists(target);
        if (r.hadOld) {
            if (items[i].kind && !settleJournal(target))
                return abandon(QStringLiteral("Chyba : nelze přepsat soubor ") + target +
                               QStringLiteral(" - databáze má nedokončený zápis - nic nebylo obnoveno."));
            // The previous file stays reachable until every replacement has
            // succeeded: a second name for it, or a copy where the share
            // has no hard links.
            const QString old = oldPath(staging, r.index);
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(old).constData()) != 0) {
                QFile in(target);
                QFile out(old);
                bool copied =
                    QFile::copy(target, old) && out.open(QIODevice::ReadWrite) && ::fsync(out.handle()) == 0;
                if (!copied)
                    return abandon(QStringLiteral("Chyba : nelze přepsat soubor ") + target +
                                   QStringLiteral(" (") +
                                   (out.errorString().isEmpty() ? in.errorString() : out.errorString()) +
                                   QStringLiteral(") - nic nebylo obnoveno."));
            }
        }
        journal.push_back(r);
    }
    syncFolder(staging + QStringLiteral("old"));
    if (!writeJournal(staging, journal))
        return abandon(QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + journalPath(staging) +
                       QStringLiteral(" - nic nebylo obnoveno."));

    for (std::size_t i = 0; i < items.size(); ++i) {
        const QString& target = items[i].target;
        if (::rename(QFile::encodeName(newPath(staging, static_cast<int>(i))).constData(),
                     QFile::encodeName(target).constData()) != 0) {
            const QString reason = errnoText(errno);
            rollBack(staging, dataFolder, journal);
            return refuse(QStringLiteral("Chyba : nelze přepsat soubor ") + target + QStringLiteral(" (") +
                          reason + QStringLiteral("). Původní data zůstala beze změny."));
        }
        syncFolder(QFileInfo(target).absolutePath());
        report(80 + static_cast<int>((i + 1) * 20 / items.size()));
    }
    // Every file is in place: from here on the restore stands.
    QFile::remove(journalPath(staging));
    syncFolder(staging);
    QDir(staging).removeRecursively();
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

// A restore killed (SIGKILL) at random moments.  After each kill the data
// folder must hold every file whole, each either as it was or as restored
// (never missing, never half written), and after the start-up's recovery
// the whole set must be the old one or the new one, with sound databases.
// Prints kills survived / kills.
// Every other kill falls into the last part of the restore, where the files
// are replaced.  With --naive the child instead deletes each file and
// copies the new one in, as a restore without staging would: the same checks
// must then fail, which shows that they can.
// Usage: crash_restore [kills] [seed] [--naive]
#include "backup/Backup.h"
#include "bench/backup/FillCompany.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

using namespace orv;

namespace {

class NullPort : public MessagePort {
public:
    void information(const QString&) override {}
    void warning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool question(const QString&) override { return true; }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}
};

const QStringList kTargets{QStringLiteral("DEMO.MDB"), QStringLiteral("Global.MDB"),
                           QStringLiteral("PRINT/Nabidka.frx"), QStringLiteral("PRINT/Novy.frx")};

// Hash of each target; "-" for a missing file.
QMap<QString, QByteArray> state(const QString& folder) {
    QMap<QString, QByteArray> s;
    for (const QString& t : kTargets) {
        QFile f(folder + t);
        if (!f.open(QIODevice::ReadOnly)) {
            s.insert(t, "-");
            continue;
        }
        QCryptographicHash h(QCryptographicHash::Sha1);
        h.addData(&f);
        s.insert(t, h.result());
    }
    return s;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

void copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to + QStringLiteral("PRINT"));
    QDir().mkpath(to + QStringLiteral("LOCK"));
    for (const QString& t : kTargets)
        if (QFileInfo::exists(from + t))
            QFile::copy(from + t, to + t);
}

bool sound(const QString& file) {
    try {
        db::Connection c;
        c.open(file, db::Connection::OpenMode::SoleUseHeld);
        return c.integrityProblem().isEmpty();
    } catch (const db::DbError&) {
        return false;
    }
}

backup::RestoreRequest request(const QString& archive, const QString& data) {
    backup::RestoreRequest r;
    r.archive = archive;
    r.agendaEntry = QStringLiteral("DEMO.MDB");
    r.company = r.global = r.forms = true;
    r.dataFolder = data;
    r.printFolder = data + QStringLiteral("PRINT/");
    r.companyName = QStringLiteral("DEMO");
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const bool naive = argc > 3 && QByteArray(argv[3]) == "--naive";
    QTemporaryDir dir;
    const QString oldState = dir.path() + QStringLiteral("/old/");
    const QString newState = dir.path() + QStringLiteral("/new/");
    const QString data = dir.path() + QStringLiteral("/data/");
    for (const QString& f : {oldState, newState})
        QDir().mkpath(f + QStringLiteral("PRINT"));

    // The state before the restore, and the one the archive holds: every
    // file differs, and one report exists only in the archive.
    schema::CreateEmptyDatabase(oldState + QStringLiteral("DEMO.MDB"), schema::DatabaseKind::Company);
    schema::CreateEmptyDatabase(oldState + QStringLiteral("Global.MDB"), schema::DatabaseKind::Shared);
    backupbench::fillCompany(oldState + QStringLiteral("DEMO.MDB"), 30000, 3000, 10, 1);
    writeFile(oldState + QStringLiteral("PRINT/Nabidka.frx"), "<report>old</report>");
    schema::CreateEmptyDatabase(newState + QStringLiteral("DEMO.MDB"), schema::DatabaseKind::Company);
    schema::CreateEmptyDatabase(newState + QStringLiteral("Global.MDB"), schema::DatabaseKind::Shared);
    backupbench::fillCompany(newState + QStringLiteral("DEMO.MDB"), 30000, 3000, 10, 2);
    {
        db::Connection g;
        g.open(newState + QStringLiteral("Global.MDB"));
        g.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('11000', 'Praha 1')"));
    }
    writeFile(newState + QStringLiteral("PRINT/Nabidka.frx"), "<report>new</report>");
    writeFile(newState + QStringLiteral("PRINT/Novy.frx"), "<report>only new</report>");
    QDir().mkpath(newState + QStringLiteral("LOCK"));

    backup::BackupRequest b;
    b.dataFolder = newState;
    b.printFolder = newState + QStringLiteral("PRINT/");
    b.companyName = QStringLiteral("DEMO");
    b.sharedData = true;
    b.archivePath = dir.path() + QStringLiteral("/new.zbf");
    if (backup::WriteBackup(b).status != backup::BackupOutcome::Status::Written) {
        std::fprintf(stderr, "could not write the archive\n");
        return 1;
    }
    const QMap<QString, QByteArray> before = state(oldState);
    // What the archive holds, unpacked by an independent unzip.
    const QString expected = dir.path() + QStringLiteral("/expected/");
    QDir().mkpath(expected + QStringLiteral("PRINT"));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-q"), b.archivePath, QStringLiteral("-d"), expected});
    if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0) {
        std::fprintf(stderr, "unzip could not read the archive\n");
        return 1;
    }
    for (const QString& form : {QStringLiteral("Nabidka.frx"), QStringLiteral("Novy.frx")})
        QFile::rename(expected + form, expected + QStringLiteral("PRINT/") + form);
    const QMap<QString, QByteArray> after = state(expected);

    // How long a whole restore takes, so the kills spread over all of it.
    NullPort port;
    copyTree(oldState, data);
    QElapsedTimer t;
    t.start();
    qint64 replacingFromUs = 0; // all is extracted and checked from here on
    const auto progress = [&](int percent) {
        if (percent >= 80 && replacingFromUs == 0)
            replacingFromUs = t.nsecsElapsed() / 1000;
        return true;
    };
    if (!backup::RestoreArchive(request(b.archivePath, data), port, progress) || state(data) != after) {
        std::fprintf(stderr, "a plain restore does not give the archive's state\n");
        return 1;
    }
    const qint64 restoreUs = t.nsecsElapsed() / 1000;
    std::printf("one restore: %.1f ms, replacing the files from %.1f ms (company %.1f MB)\n",
                restoreUs / 1000.0, replacingFromUs / 1000.0,
                QFileInfo(oldState + QStringLiteral("DEMO.MDB")).size() / 1e6);

    std::mt19937 rng(seed);
    std::uniform_int_distribution<qint64> anywhere(0, restoreUs * 11 / 10);
    std::uniform_int_distribution<qint64> late(replacingFromUs * 19 / 20, restoreUs * 21 / 20);
    int survived = 0, endedOld = 0, endedNew = 0, midReplacement = 0, finishedFirst = 0;
    for (int k = 0; k < kills; ++k) {
        copyTree(oldState, data);
        QDir(backup::StagingFolder(data)).removeRecursively();
        const pid_t child = fork();
        if (child == 0) {
            if (naive) {
                for (const QString& target : kTargets) {
                    QFile::remove(data + target);
                    QFile::copy(expected + target, data + target);
                }
                _exit(0);
            }
            NullPort quiet;
            _exit(backup::RestoreArchive(request(b.archivePath, data), quiet) ? 0 : 1);
        }
        usleep(static_cast<useconds_t>(k % 2 ? late(rng) : anywhere(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status))
            ++finishedFirst;

        // Right after the kill: every file whole, the old or the new one.
        bool ok = true;
        const QMap<QString, QByteArray> now = state(data);
        for (const QString& target : kTargets) {
            const QByteArray& h = now.value(target);
            if (h != before.value(target) && h != after.value(target)) {
                std::printf("kill %d: %s is neither old nor new%s\n", k + 1, qPrintable(target),
                            h == "-" ? " (missing)" : "");
                ok = false;
            }
        }
        if (QFileInfo::exists(backup::StagingFolder(data) + QStringLiteral("journal")))
            ++midReplacement;

        // The next start: the interrupted restore is undone under sole use.
        backup::SoleUse sole;
        if (sole.acquire(data, QStringLiteral("DEMO"), port) != backup::SoleUse::Result::Held) {
            std::printf("kill %d: sole use not granted\n", k + 1);
            ok = false;
        }
        backup::RecoverInterruptedRestore(data, port);
        sole.release();
        const QMap<QString, QByteArray> recovered = state(data);
        if (recovered == before)
            ++endedOld;
        else if (recovered == after)
            ++endedNew;
        else {
            std::printf("kill %d: after recovery a mix of old and new files\n", k + 1);
            ok = false;
        }
        if (!sound(data + QStringLiteral("DEMO.MDB")) || !sound(data + QStringLiteral("Global.MDB"))) {
            std::printf("kill %d: a database fails the integrity check\n", k + 1);
            ok = false;
        }
        if (QFileInfo::exists(backup::StagingFolder(data))) {
            std::printf("kill %d: the staging folder stayed\n", k + 1);
            ok = false;
        }
        survived += ok ? 1 : 0;
    }
    std::printf("kills survived / kills: %d / %d\n", survived, kills);
    std::printf("  after recovery old files: %d, new files: %d; killed during the replacement: %d; "
                "finished before the kill: %d\n",
                endedOld, endedNew, midReplacement, finishedFirst);
    return survived == kills ? 0 : 1;
}

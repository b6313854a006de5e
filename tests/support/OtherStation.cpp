#include "tests/support/OtherStation.h"

#include "core/Companies.h"
#include "core/Locks.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/TempFolder.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv::test {

OtherStation::OtherStation(Holds what, const QString& file) {
    const QString mode = what == Holds::Database           ? QStringLiteral("--hold-database")
                         : what == Holds::WriteTransaction ? QStringLiteral("--hold-write")
                                                           : QStringLiteral("--hold-lock");
    m_process.start(QCoreApplication::applicationFilePath(), {mode, file});
    m_ready = m_process.waitForReadyRead(10000) && m_process.readAllStandardOutput().contains("ready");
}

OtherStation::~OtherStation() {
    kill();
}

void OtherStation::kill() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool WriteOnOtherStation(const QString& databaseFile, const QStringList& statements) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--write"), databaseFile} + statements);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

namespace {

[[noreturn]] void writeAndExit(int argc, char** argv) {
    try {
        // A company database written as the program writes it: the change
        // stamps of the data folder follow the commit.
        const QFileInfo file(QString::fromLocal8Bit(argv[2]));
        ScriptedPort port;
        Session session(port);
        session.dataFolder = file.absolutePath() + QLatin1Char('/');
        session.companyName = file.completeBaseName();
        session.tableStamps = InstallTableStamps(session);
        session.agenda.open(file.absoluteFilePath());
        db::Transaction tx(session.agenda);
        for (int i = 3; i < argc; ++i)
            session.agenda.execute(QString::fromUtf8(argv[i]));
        tx.commit();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        std::exit(1);
    }
    std::exit(0);
}

// Sets the offer series to `next` in a write transaction, says "ready",
// waits a second and only then commits: a workstation slow to commit while
// another takes a number.
[[noreturn]] void renumberSlowlyAndExit(const char* file, int next) {
    int status = 0;
    try {
        db::Connection agenda;
        agenda.open(QString::fromLocal8Bit(file));
        db::Transaction tx(agenda);
        agenda.execute(QStringLiteral("UPDATE CisRady SET Cislo = :C"), {{QStringLiteral("C"), next}});
        std::printf("ready\n");
        std::fflush(stdout);
        QThread::sleep(1);
        tx.commit();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        status = 1;
    }
    std::exit(status);
}

} // namespace

void ActAsOtherStationWhenAsked(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--renumber-slowly") == 0)
        renumberSlowlyAndExit(argv[2], std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "--temp-folder") == 0) {
        // Its own temporary folder, which it removes as it ends.
        std::printf("%s\n", PrivateTempFolder().toUtf8().constData());
        std::fflush(stdout);
        std::exit(0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0)
        writeAndExit(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--add-companies") == 0) {
        // Adds companies as fast as it can and prints the file of each.
        const QString folder = QString::fromLocal8Bit(argv[2]), source = QString::fromLocal8Bit(argv[3]);
        for (int i = 0, n = std::atoi(argv[4]); i < n; ++i) {
            const std::optional<QString> created = CreateCompanyFile(folder, source);
            if (!created)
                std::exit(1);
            std::printf("%s\n", QFileInfo(*created).fileName().toUtf8().constData());
        }
        std::fflush(stdout);
        std::exit(0);
    }
    if (argc != 3)
        return;
    const bool write = std::strcmp(argv[1], "--hold-write") == 0;
    const bool database = write || std::strcmp(argv[1], "--hold-database") == 0;
    const bool lock = std::strcmp(argv[1], "--hold-lock") == 0;
    if (!database && !lock)
        return;
    const QString file = QString::fromLocal8Bit(argv[2]);
    db::Connection connection;
    LockHandle handle;
    if (database) {
        connection.open(file);
        // Its write lock keeps every other workstation's writes waiting.
        if (write)
            connection.begin();
    } else {
        ScriptedPort port;
        if (!CreateLockFile(file, port))
            std::exit(1);
        handle = HoldLock(file);
        if (!handle.isHeld())
            std::exit(1);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace orv::test

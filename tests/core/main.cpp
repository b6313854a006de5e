// Test program of the core library.  Started with "--hold-database FILE" it
// is the other workstation of the multi-process tests: it opens FILE, says
// "ready" and keeps the database open until it is killed.  Started with
// "--hold-lock FILE" it creates and holds the lock file FILE in the same way.
#include "core/Locks.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-database") == 0) {
        orv::db::Connection c;
        c.open(QString::fromLocal8Bit(argv[2]));
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        orv::test::ScriptedPort port;
        if (!orv::CreateLockFile(path, port))
            return 1;
        const orv::LockHandle handle = orv::HoldLock(path);
        if (!handle.isHeld())
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

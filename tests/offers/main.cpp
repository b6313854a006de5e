// Test program of the offer logic.  Started with "--hold-database FILE" or
// "--hold-lock FILE" it is the other workstation of the multi-process tests;
// with "--renumber-slowly FILE N" it sets the offer series to N in a write
// transaction, prints "ready", waits a second and only then commits.
#include "core/db/Connection.h"
#include "tests/support/OtherStation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

[[noreturn]] void renumberSlowlyAndExit(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    try {
        orv::db::Connection agenda;
        agenda.open(QString::fromLocal8Bit(argv[2]));
        orv::db::Transaction tx(agenda);
        agenda.execute(QStringLiteral("UPDATE CisRady SET Cislo = :C"),
                       {{QStringLiteral("C"), std::atoi(argv[3])}});
        std::printf("ready\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        tx.commit();
    } catch (const orv::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        status = 1;
    }
    std::exit(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--renumber-slowly") == 0)
        renumberSlowlyAndExit(argc, argv);
    orv::test::ActAsOtherStationWhenAsked(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Test program of the offer logic.  Started with "--hold-database FILE" or
// "--hold-lock FILE" it is the other workstation of the multi-process tests;
// with "--take-numbers FILE N" it takes N offer numbers from the company
// file, prints them one a line and ends.
#include "core/db/Connection.h"
#include "offers/NumberSeries.h"
#include "tests/support/OtherStation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void takeNumbersAndExit(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    try {
        orv::db::Connection agenda;
        agenda.open(QString::fromLocal8Bit(argv[2]));
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i)
            std::printf("%s\n", orv::offers::TakeNextNumber(agenda, QStringLiteral("NB"))
                                    .documentNumber.toUtf8()
                                    .constData());
    } catch (const orv::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        status = 1;
    }
    std::fflush(stdout);
    std::exit(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--take-numbers") == 0)
        takeNumbersAndExit(argc, argv);
    orv::test::ActAsOtherStationWhenAsked(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

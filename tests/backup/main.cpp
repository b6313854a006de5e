// Test program of backup and restore.  Started with "--hold-database FILE" or
// "--hold-lock FILE" it is the other workstation of the multi-process tests.
#include "tests/support/OtherStation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    orv::test::ActAsOtherStationWhenAsked(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

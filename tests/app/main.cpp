// Test program of the programs' logic.  Started with "--hold-lock FILE" it is
// another workstation that holds a lock file until it is killed.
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

// Journeys run on the offscreen platform, in Czech as the program does, whatever LANG says.
#include "ui/CzechLocale.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orv::ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    orv::ui::UseCzech(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

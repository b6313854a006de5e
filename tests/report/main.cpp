// Test program of the report library and the report program: layout and
// preview need a QApplication (fonts, widgets), run offscreen, Czech as the
// report program.
#include "core/czech/CzechLocale.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the report program starts: Qt's own dialogs in Czech.
    orv::czech::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    orv::czech::UseCzech(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// main() of every gtest program.  Qt runs offscreen even when ctest starts the
// program without the test's environment (test discovery does).  Built three
// ways from this one file:
//   orvelan_test_main          QCoreApplication; started with one of the
//                              arguments of OtherStation.h, the program is
//                              the other workstation of a multi-process test
//   orvelan_test_main_gui      QGuiApplication (fonts, images, no widgets)
//   orvelan_test_main_widgets  QApplication in Czech, as the desktop program
//                              and the report program run
#if defined(ORV_TEST_MAIN_WIDGETS)
#include "core/czech/CzechLocale.h"
#include <QApplication>
#elif defined(ORV_TEST_MAIN_GUI)
#include <QGuiApplication>
#else
#include "tests/support/OtherStation.h"
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(ORV_TEST_MAIN_WIDGETS)
    // Qt's own texts and number forms in Czech whatever LANG says.
    orv::czech::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    orv::czech::UseCzech(app);
#elif defined(ORV_TEST_MAIN_GUI)
    QGuiApplication app(argc, argv);
#else
    orv::test::ActAsOtherStationWhenAsked(argc, argv);
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

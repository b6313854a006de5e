// Keeping the data as a person does in the real program: a backup and its
// restore through their windows, a new company and the way back to DEMO.

#include "core/db/Connection.h"
#include "tests/support/Journey.h"
#include "ui/TfrmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

qint64 offerCount(Session& session) {
    return session.agenda.select(QStringLiteral("SELECT COUNT(*) FROM Nabidky")).at(0, 0).toInt();
}

} // namespace

TEST(HousekeepingJourney, BackupThenAnOfferDeletedThenRestoredAfterTheRestart) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    const qint64 offers = offerCount(journey.program().session());
    ASSERT_GT(offers, 0);

    journey.in(kMainWindow, [](QWidget* main) { trigger(main, "acVytvoreniZalohy"); });
    journey.in("TfrmZalohovani", [](QWidget* backup) { press(backup, "btnOK"); });
    journey.in(kMainWindow, [](QWidget* main) { press(main, "btnMenuNabidky"); });
    journey.in("TfrmNabidky", [&](QWidget* list) {
        EXPECT_TRUE(journey.port()
                        .texts(ScriptedPort::Kind::Information)
                        .value(0)
                        .startsWith(QStringLiteral("Vytvoření záložní kopie proběhlo úspěšně.")))
            << journey.port().shown().join(QLatin1Char('\n')).toStdString();
        const QString unlocked =
            journey.program()
                .session()
                .agenda.select(QStringLiteral("SELECT MIN(Doklad) FROM Nabidky WHERE Zamek = False"))
                .at(0, 0)
                .toString();
        ASSERT_TRUE(selectRow(list, "grNabidky", columnTitled(list, "grNabidky", QStringLiteral("Doklad")),
                              unlocked));
        journey.port().answer(true); // "delete the offer?"
        press(list, "btnVyjmout");
    });
    journey.in("TfrmNabidky", [&](QWidget* list) {
        EXPECT_EQ(offerCount(journey.program().session()), offers - 1)
            << journey.port().shown().join(QLatin1Char('\n')).toStdString();
        press(list, "btnZavrit");
    });
    journey.in(kMainWindow, [](QWidget* main) { trigger(main, "acObnoveniZalohy"); });
    journey.in("TfrmZalohovani", [](QWidget* restore) {
        auto* archives = restore->findChild<QTableView*>(QStringLiteral("grZalSoubory"));
        ASSERT_NE(archives, nullptr);
        EXPECT_EQ(archives->model()->rowCount(), 1);
        press(restore, "btnOK");
    });
    journey.in("TfrmZalObnov", [&](QWidget* choice) {
        journey.port().answer(true); // the warning before overwriting
        press(choice, "btnOK");
    });
    journey.run();

    // A completed restore ends the program; the next start opens the restored files.
    EXPECT_FALSE(journey.program().mainWindow().isVisible());
    ASSERT_TRUE(journey.restart());
    EXPECT_EQ(offerCount(journey.program().session()), offers);
    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
}

TEST(HousekeepingJourney, NewCompanyIsCreatedOpenedAndLeftForDemo) {
    Journey journey;
    ASSERT_TRUE(journey.start());
    const QString name = QStringLiteral("Elektro Třebíč s.r.o.");

    journey.in(kMainWindow, [](QWidget* main) { trigger(main, "acSeznamFirem"); });
    journey.in("TfrmSeznamFirem", [&](QWidget* companies) {
        journey.port().answer(true);   // "add a new company?"
        press(companies, "btnPridat"); // opens it at once with its settings
    });
    journey.in("TfrmNastaveni", [&](QWidget* settings) {
        type(settings, "edtFirma_Nazev", name);
        press(settings, "btnOK");
    });
    journey.in(kMainWindow, [&](QWidget* main) {
        EXPECT_TRUE(main->windowTitle().contains(name)) << main->windowTitle().toStdString();
        EXPECT_EQ(journey.program().session().companyName, QStringLiteral("FIRMA1"));
        EXPECT_EQ(offerCount(journey.program().session()), 0);
        trigger(main, "acSeznamFirem");
    });
    journey.in("TfrmSeznamFirem", [](QWidget* companies) {
        ASSERT_TRUE(selectRow(companies, "grSeznamFirem", 1, QStringLiteral("DEMO.MDB")));
        press(companies, "btnOk");
    });
    journey.in(kMainWindow, [&](QWidget*) {
        EXPECT_EQ(journey.program().session().companyName, QStringLiteral("DEMO"));
        EXPECT_GT(offerCount(journey.program().session()), 0);
    });
    journey.run();
    EXPECT_TRUE(journey.port().texts(ScriptedPort::Kind::Error).isEmpty())
        << journey.port().shown().join(QLatin1Char('\n')).toStdString();
}

#include "tests/support/OpenedCompany.h"

#include "core/ProgramSettings.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/schema/CompanyDatabase.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orv::test {

OpenedCompany::OpenedCompany(const CompanyOptions& options) : session(port) {
    session.dataFolder = data.path();
    session.companyName = QStringLiteral("DEMO");
    QDir().mkpath(session.lockFolder());
    if (options.shared)
        session.global.open(data.createShared());
    data.createCompany();
    stamps = InstallTableStamps(session);
    if (options.stampsInSession)
        session.tableStamps = stamps;
    if (options.settings) {
        userSettings = InstallUserSettings(session);
        programSettings = InstallProgramSettings(session, userSettings);
        session.userSettings = userSettings;
        session.programSettings = programSettings;
    }
    if (options.install)
        options.install(session);
    if (OpenCompanyDatabase(session) != Outcome::Done)
        ADD_FAILURE() << "company not opened: " << port.shown().join(QLatin1Char('\n')).toStdString();
    port.clear();
    port.failWhenShownInTransaction({&session.agenda, &session.global});
}

OpenedCompany::~OpenedCompany() {
    // The session's connections go before the port: no check after that.
    port.failWhenShownInTransaction({});
}

} // namespace orv::test

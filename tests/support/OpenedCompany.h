#pragma once

// The company DEMO opened in a test session as the program opens it, for
// logic and window tests that need a real company database.

#include "core/Session.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <functional>
#include <memory>
#include <utility>

namespace orv {
class TableStamps;
class UserSettings;
class ProgramSettingsHost;
} // namespace orv

namespace orv::test {

// What a test needs besides the company, set in a chain:
// OpenedCompany(CompanyOptions().withShared().withInstall(InstallPriceList)).
struct CompanyOptions {
    // Global.MDB made too and opened as session.global (users, postal codes).
    bool shared = false;
    // The change stamps kept in session.tableStamps, where the lists that
    // re-read on another workstation's change look for them.
    bool stampsInSession = false;
    // User and program settings installed (InstallUserSettings,
    // InstallProgramSettings) and set in the session.
    bool settings = false;
    // More installation before the company is opened, e.g. InstallPriceList.
    std::function<void(Session&)> install;

    CompanyOptions& withShared() { shared = true; return *this; }
    CompanyOptions& withStampsInSession() { stampsInSession = true; return *this; }
    CompanyOptions& withSettings() { settings = true; return *this; }
    CompanyOptions& withInstall(std::function<void(Session&)> step) { install = std::move(step); return *this; }
};

// A temporary data folder with the lock folder, the company database
// DEMO.MDB (fresh from the schema), the change stamps installed and the
// company opened through OpenCompanyDatabase; a failed open fails the test.
// The port's log starts empty and the port fails any message shown inside
// a transaction on the agenda or the shared database (see ScriptedPort).
//
// Fixtures derive from it beside ::testing::Test, so that their tests use
// port, data and session as their own members.
class OpenedCompany {
public:
    explicit OpenedCompany(const CompanyOptions& options = {});
    ~OpenedCompany();
    OpenedCompany(const OpenedCompany&) = delete;
    OpenedCompany& operator=(const OpenedCompany&) = delete;

    ScriptedPort port;
    TempData data;
    Session session;
    std::shared_ptr<TableStamps> stamps;
    std::shared_ptr<UserSettings> userSettings;               // with `settings`
    std::shared_ptr<ProgramSettingsHost> programSettings;     // with `settings`
};

} // namespace orv::test

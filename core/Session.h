#pragma once

#include "core/Messages.h"
#include "core/Outcome.h"
#include "core/Users.h"
#include "core/Version.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orv {

class TableStamps;
class UserSettings;
class ProgramSettingsHost;

// Program-wide state that the main window owns for the life of the process:
// folders, the open company, the three connections and the shared list
// queries.  Logic functions receive it instead of reaching for globals.
struct Session {
    explicit Session(MessagePort& messagePort) : port(&messagePort) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    MessagePort* port;

    QString programVersion = QStringLiteral(ORVELAN_VERSION);
    // Named in the messages that ask for a newer program.
    QString downloadAddress = QStringLiteral("https://www.orvelan.cz/ke-stazeni");

    QString programFolder;      // ends with "/"
    QString dataFolder;         // ends with "/"
    QString companyName;        // file name of the open company without ".MDB"
    QString companyDisplayName; // company name of its own settings, for the status bar

    // The logged-in user (CurrentUser); with no users, every right.
    TUser currentUser;
    // Purchase prices, margins and profit shown (Ctrl+Q switches).
    bool purchasePricesVisible = true;
    // Puts the user's name into the status bar (lblUserName).
    std::function<void(const QString&)> setUserNameLabel = [](const QString&) {};

    db::Connection global{QStringLiteral("ADOConGlobal")};
    db::Connection agenda{QStringLiteral("ADOConAgenda")};
    db::Connection import{QStringLiteral("ADOConImport")};

    // Change stamps of the company's lists (see InstallTableStamps).
    std::shared_ptr<TableStamps> tableStamps;
    // The profile's user settings, long settings and window placements.
    std::shared_ptr<UserSettings> userSettings;
    // The company's program settings (VAT rates, rounding, currency, series...).
    std::shared_ptr<ProgramSettingsHost> programSettings;

    // Filled in by the subsystems that own them; the defaults behave like a
    // company without stamps, user settings or program settings.
    std::function<void(bool enabled)> setStampsEnabled = [](bool) {};
    std::function<void()> clearTableStamps = [] {};
    std::function<Outcome()> loadUserSettings = [] { return Outcome::Done; };
    std::function<Outcome()> loadProgramSettings;
    // Steps of the subsystems run after a company database has been opened
    // and upgraded (the price list makes sure it has a sheet); Done, or
    // Refused after the message, which ends the opening.
    std::vector<std::function<Outcome()>> companyOpened;
    // Steps run before the company database is closed (a switch to another
    // company, maintenance): what a subsystem read from the old company must
    // not show in the next one.  State kept by subsystemState<T>() whose type
    // has a companyClosing() member is registered here by itself.
    std::vector<std::function<void()>> companyClosing;

    // Runs the companyClosing steps and closes the company connection.
    void closeCompany();

    // State a subsystem keeps for the session (its long-lived list queries),
    // made on first use with the session as its argument.  Core knows
    // nothing of the types kept here.
    template <class T> T& subsystemState() {
        std::shared_ptr<void>& slot = m_subsystemStates[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::make_shared<T>(*this);
            if constexpr (requires(T & state) { state.companyClosing(); }) {
                T* state = static_cast<T*>(slot.get());
                companyClosing.push_back([state] { state->companyClosing(); });
            }
        }
        return *static_cast<T*>(slot.get());
    }

    QString sharedDatabaseFile() const;
    QString companyDatabaseFile(const QString& company) const;
    QString printFolder() const { return dataFolder + QStringLiteral("PRINT/"); }
    QString lockFolder() const { return dataFolder + QStringLiteral("LOCK/"); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_subsystemStates;
};

} // namespace orv

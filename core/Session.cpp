/*
 * Runs every subsystem's closing step before the agenda connection closes, and builds database
 * file paths inside the data folder.
 */
#include "core/Session.h"

#include "core/Paths.h"

namespace orv {

void Session::closeCompany() {
    for (const auto& step : companyClosing)
        step();
    agenda.close();
}

QString Session::sharedDatabaseFile() const {
    return fileInFolder(dataFolder, QStringLiteral("Global.MDB"));
}

QString Session::companyDatabaseFile(const QString& company) const {
    return fileInFolder(dataFolder, company + QStringLiteral(".MDB"));
}

} // namespace orv

#include "core/Session.h"

#include "core/Paths.h"

namespace orv {

QString Session::sharedDatabaseFile() const { return fileInFolder(dataFolder, QStringLiteral("Global.MDB")); }

QString Session::companyDatabaseFile(const QString& company) const {
    return fileInFolder(dataFolder, company + QStringLiteral(".MDB"));
}

} // namespace orv

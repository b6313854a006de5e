/*
 * Checks and compacts a set of database files, but only after taking sole presence locks on all of
 * them. Every file is tried, so a refusal lists each busy one, and the locks stay in `held` until
 * the run returns. Each file is then opened for sole use and given the full integrity check.
 * REINDEX and VACUUM follow only when the check reports nothing.
 */
#include "core/db/Maintenance.h"

#include "core/db/Connection.h"
#include "core/db/PresenceLock.h"

#include <QFileInfo>

#include <memory>

namespace orv::db {

namespace {

// The full check (not the quick one): it also compares every index with its
// table, which is what re-indexing would otherwise silently paper over.
QString integrityFinding(Connection& c) {
    const ResultSet rs = c.select(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    for (int r = 0; r < rs.rowCount; ++r)
        lines << rs.at(r, 0).toString();
    // The check passes only as a single row reading ok; any other rows are joined with "; " into
    // the finding.
    if (lines.size() == 1 && lines.first().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
        return {};
    return lines.isEmpty() ? QStringLiteral("kontrola nevrátila výsledek") : lines.join(QStringLiteral("; "));
}

MaintainedFile maintainOne(const QString& file) {
    MaintainedFile m;
    m.file = file;
    m.sizeBefore = QFileInfo(file).size();
    m.sizeAfter = m.sizeBefore;
    Connection c(QStringLiteral("maintenance"));
    try {
        c.open(file, Connection::OpenMode::SoleUseHeld);
        m.detail = integrityFinding(c);
    } catch (const DbError& e) {
        m.detail = e.text();
    }
    // A Damaged file returns without being touched, with sizeAfter left equal to sizeBefore.
    if (!m.detail.isEmpty()) {
        m.outcome = MaintainedFile::Outcome::Damaged;
        return m;
    }
    try {
        c.execute(QStringLiteral("REINDEX"));
        c.execute(QStringLiteral("VACUUM"));
    } catch (const DbError& e) {
        m.outcome = MaintainedFile::Outcome::Failed;
        m.detail = e.text();
    }
    // The connection is closed before measuring, so sizeAfter reflects the file after VACUUM.
    c.close();
    m.sizeAfter = QFileInfo(file).size();
    return m;
}

} // namespace

MaintenanceRun MaintainDatabases(const QStringList& files, const MaintenanceProgress& progress) {
    MaintenanceRun run;
    std::vector<std::unique_ptr<PresenceLock>> held;
    for (const QString& file : files) {
        auto lock = std::make_unique<PresenceLock>();
        if (!lock->acquireSole(PresenceLock::userFileFor(file)).free())
            run.inUse << file;
        else
            held.push_back(std::move(lock));
    }
    if (run.refused())
        return run; // the locks taken so far go with `held`
    for (int i = 0; i < files.size(); ++i) {
        if (progress)
            progress(i, static_cast<int>(files.size()), files[i]);
        run.files.push_back(maintainOne(files[i]));
    }
    return run;
}

} // namespace orv::db

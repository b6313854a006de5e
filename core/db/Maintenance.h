#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv::db {

// Maintenance of the databases of a data folder with sole use of all of
// them: the engine's full integrity check, then re-indexing and compaction
// of every file that passed.  A file that fails the check is left exactly as
// it is: rebuilding a damaged file could drop rows nobody could vouch for.
struct MaintainedFile {
    enum class Outcome {
        Compacted, // checked, re-indexed and compacted
        Damaged,   // failed the integrity check or is no database: untouched
        Failed,    // passed the check, but re-indexing or compacting failed (the engine rolled it back)
    };
    QString file;
    Outcome outcome = Outcome::Compacted;
    QString detail; // the engine's finding or error for Damaged and Failed
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
};

struct MaintenanceRun {
    // Nothing was done: these files are open elsewhere (or their user file
    // cannot be tested, which counts the same).
    QStringList inUse;
    std::vector<MaintainedFile> files;
    bool refused() const { return !inUse.isEmpty(); }
};

// Called before each file: its index, the count, the file.
using MaintenanceProgress = std::function<void(int index, int count, const QString& file)>;

// Takes every file's user file exclusively first (refusing the whole run
// when any is in use), keeps them all for the run, then checks and
// compacts the files one after another.
MaintenanceRun MaintainDatabases(const QStringList& files, const MaintenanceProgress& progress = {});

} // namespace orv::db

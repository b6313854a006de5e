#pragma once

#include "core/Messages.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orv {

// Workstations keep each other out of records only through file locks in the
// data folder, so the folder must lie where those locks reach the other
// workstations: a local disk, NFS with locking carried to the server, or an
// SMB/CIFS share with byte-range locks.  These functions read the mount table
// and tell the user when the data folder lies elsewhere.

struct MountEntry {
    QString mountPoint; // unescaped
    QString fsType;     // "ext4", "nfs4", "cifs", "fuse.sshfs"...
    QString source;
    QStringList options; // per-mount and file-system options together
};

// Parses /proc/self/mountinfo text; lines it cannot read are skipped.
std::vector<MountEntry> ParseMountInfo(const QString& text);

// The mount that holds path (an absolute, resolved path): the longest mount
// point that is path or one of its parents, the later one of equal mount
// points (it hides the earlier).
std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts, const QString& path);

enum class LockReach {
    Shared,    // locks reach every workstation (or the disk is local)
    LocalOnly, // the mount keeps locks on this workstation
    Unknown    // a file system the program does not know to carry locks
};

struct MountVerdict {
    LockReach reach = LockReach::Unknown;
    QString option; // the option that keeps locks local ("nobrl", "local_lock=all", "nolock")
};

MountVerdict ClassifyMount(const MountEntry& mount);

// The Czech warning for a data folder on that mount, or empty when its locks
// protect records between workstations.
QString MountWarningText(const QString& folder, const MountEntry& mount, const MountVerdict& verdict);

// Where the mount table is read from; tests supply their own.
using MountTableReader = QString (*)();
void setMountTableReader(MountTableReader reader); // nullptr: /proc/self/mountinfo

// Looks at the mount of the data folder and shows the warning when locks
// there cannot protect records between workstations.  Says nothing when the
// mount table cannot be read.
void WarnWhereLocksCannotProtect(const QString& folder, MessagePort& port);

} // namespace orv

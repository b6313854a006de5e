/*
 * Warns when the data folder's mount would not carry record locks to other workstations.
 * WarnWhereLocksCannotProtect gets the table text from the swappable g_reader and resolves the
 * folder's real path. It parses the text into MountEntry records, picks the mount holding the
 * folder, classifies its type and options, and turns the verdict into a warning for the
 * MessagePort. Parsing, choosing and classifying are pure functions of their arguments. An
 * unreadable table, or no holding mount, leads to no message for the user.
 */
#include "core/MountCheck.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {

namespace {

QString readProcMountInfo() {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// This defaults to the /proc reader. setMountTableReader swaps it, and a nullptr brings back the
// default.
MountTableReader g_reader = readProcMountInfo;

// The kernel writes space, tab, newline and backslash in paths as \ooo.
QString unescape(const QString& field) {
    // Decoding works on UTF-8 bytes, so escaped bytes of a multibyte name join up again before the
    // final fromUtf8. Example: "a\040b" reads "040" in octal as 32, giving "a b". A backslash
    // without three valid octal digits after it is copied unchanged.
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int code = in.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

bool hasOption(const QStringList& options, const QString& name) {
    return options.contains(name);
}

// Options such as local_lock can appear in both the per-mount and the super-option lists; the
// value that comes later in the list is the one used.
QString optionValue(const QStringList& options, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    QString value;
    for (const QString& o : options) {
        if (o.startsWith(prefix))
            value = o.mid(prefix.size()); // the last one given wins
    }
    return value;
}

bool isLocalFileSystem(const QString& type) {
    static const QStringList local = {
        QStringLiteral("ext2"),     QStringLiteral("ext3"),    QStringLiteral("ext4"),
        QStringLiteral("xfs"),      QStringLiteral("btrfs"),   QStringLiteral("tmpfs"),
        QStringLiteral("f2fs"),     QStringLiteral("zfs"),     QStringLiteral("jfs"),
        QStringLiteral("overlay"),  QStringLiteral("vfat"),    QStringLiteral("exfat"),
        QStringLiteral("ntfs"),     QStringLiteral("ntfs3"),   QStringLiteral("fuseblk"),
        QStringLiteral("reiserfs"), QStringLiteral("bcachefs")};
    // Every type listed here is classified as Shared without any options being checked.
    return local.contains(type);
}

} // namespace

std::vector<MountEntry> ParseMountInfo(const QString& text) {
    std::vector<MountEntry> mounts;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The search starts at index 6, after the six fixed fields, because optional fields come
        // before the "-" that precedes type, source and super-options. Example: "36 35 98:0 / /mnt
        // rw master:1 - ext4 /dev/sda1 rw" gives dash 7, type "ext4", source "/dev/sda1".
        const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
        // A line is skipped if it has no separator or nothing after the type where the source
        // belongs.
        if (f.size() < 6 || dash < 0 || dash + 2 >= f.size())
            continue;
        MountEntry m;
        m.mountPoint = unescape(f[4]);
        m.fsType = f[dash + 1];
        m.source = unescape(f[dash + 2]);
        m.options = f[5].split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Super-options are optional, so they are added only when that field exists.
        if (dash + 3 < f.size())
            m.options += f[dash + 3].split(QLatin1Char(','), Qt::SkipEmptyParts);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts, const QString& path) {
    std::optional<MountEntry> best;
    for (const MountEntry& m : mounts) {
        const QString& point = m.mountPoint;
        // A mount point holds the path when it equals the path, is the root, or is a prefix
        // followed by '/'. So "/data" holds "/data/x" but not "/database". When startsWith holds
        // and the paths differ, path is longer, so at(point.size()) stays in bounds.
        const bool holds = path == point || point == QLatin1String("/") ||
                           (path.startsWith(point) && path.at(point.size()) == QLatin1Char('/'));
        // The >= lets a later entry with the same mount point replace an earlier one. Root has
        // length 1, so any longer matching mount point beats it.
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

MountVerdict ClassifyMount(const MountEntry& mount) {
    const QString& type = mount.fsType;
    if (isLocalFileSystem(type))
        return {LockReach::Shared, {}};
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
        // The program's locks are byte-range (POSIX) locks: "nolock" and
        // local_lock=posix or =all keep them on this client; local_lock=flock
        // concerns flock only.
        if (hasOption(mount.options, QStringLiteral("nolock")))
            return {LockReach::LocalOnly, QStringLiteral("nolock")};
        const QString local = optionValue(mount.options, QStringLiteral("local_lock"));
        if (local == QLatin1String("posix") || local == QLatin1String("all"))
            return {LockReach::LocalOnly, QStringLiteral("local_lock=") + local};
        return {LockReach::Shared, {}};
    }
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3")) {
        if (hasOption(mount.options, QStringLiteral("nobrl")))
            return {LockReach::LocalOnly, QStringLiteral("nobrl")};
        return {LockReach::Shared, {}};
    }
    // Any other type, for example "fuse.sshfs", is Unknown and gets the generic warning.
    return {LockReach::Unknown, {}};
}

QString MountWarningText(const QString& folder, const MountEntry& mount, const MountVerdict& verdict) {
    const QString consequence = QStringLiteral(
        " Pokud s touto složkou pracuje více stanic, mohou dva uživatelé současně upravit tentýž "
        "záznam a změny jednoho z nich se ztratí.");
    // Shared returns no text. Unknown leaves the switch and gets the generic text below.
    switch (verdict.reach) {
    case LockReach::Shared:
        return {};
    case LockReach::LocalOnly: {
        QString remedy;
        // The remedy follows the option that keeps locks local: without nobrl, without nolock, or
        // otherwise (local_lock=posix or all) with local_lock=none.
        if (verdict.option == QLatin1String("nobrl"))
            remedy = QStringLiteral("Připojte sdílenou složku bez volby nobrl.");
        else if (verdict.option == QLatin1String("nolock"))
            remedy = QStringLiteral("Připojte sdílenou složku bez volby nolock.");
        else
            remedy = QStringLiteral("Připojte sdílenou složku s volbou local_lock=none.");
        return QStringLiteral("Datová složka ") + folder + QStringLiteral(" leží na síťovém disku (") +
               mount.fsType + QStringLiteral(") připojeném s volbou ") + verdict.option +
               QStringLiteral(", se kterou zámky záznamů platí jen na této stanici.") + consequence +
               QLatin1Char(' ') + remedy;
    }
    case LockReach::Unknown:
        break;
    }
    return QStringLiteral("Datová složka ") + folder + QStringLiteral(" leží na souborovém systému ") +
           mount.fsType +
           QStringLiteral(
               ", u kterého program nemůže zaručit, že zámky záznamů platí i pro ostatní stanice.") +
           consequence +
           QStringLiteral(" Pro práci v síti použijte sdílenou složku NFS nebo SMB/CIFS se zámky (bez volby "
                          "nobrl).");
}

void setMountTableReader(MountTableReader reader) {
    g_reader = reader ? reader : readProcMountInfo;
}

void WarnWhereLocksCannotProtect(const QString& folder, MessagePort& port) {
    const QString table = g_reader();
    // Without a table only a log line is written; the user sees nothing.
    if (table.isEmpty()) {
        qWarning().noquote() << "mount table not readable; the data folder's locks are not checked:"
                             << folder;
        return;
    }
    // The mount of the real folder, not of a symbolic link to it.
    QString resolved = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist. The cleaned absolute path is then
    // used, so the prefix match can still find the mount.
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::optional<MountEntry> mount = MountHolding(ParseMountInfo(table), resolved);
    // No entry holds the path, for example when no line of the table could be parsed.
    if (!mount)
        return;
    const QString text = MountWarningText(folder, *mount, ClassifyMount(*mount));
    if (!text.isEmpty())
        port.warning(text);
}

} // namespace orv

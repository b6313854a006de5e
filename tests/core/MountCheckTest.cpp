/*
 * Tests that mount-table text is split into entries, that each entry is judged on whether record
 * locks reach other stations, and that the right mount is found for a path. They also check the
 * Czech warning built from a folder, its mount and that judgement. The tests chain the calls in
 * order: ParseMountInfo produces the entries, ClassifyMount and MountHolding take them, and
 * MountWarningText takes the entry together with its verdict.
 */
#include "core/MountCheck.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Parses one mountinfo line and expects exactly one entry. If parsing yields nothing, it returns a
// default MountEntry so the caller never calls front() on an empty vector, and the failed EXPECT
// still reports the line.
MountEntry parseOne(const char* line) {
    const std::vector<MountEntry> mounts = ParseMountInfo(QString::fromUtf8(line));
    EXPECT_EQ(mounts.size(), 1u) << line;
    return mounts.empty() ? MountEntry{} : mounts.front();
}

TEST(MountCheck, ClassifiesWhetherLocksReachOtherStations) {
    // The option field names the mount option the verdict blames; it is empty when no single
    // option is responsible, as for Shared and Unknown.
    struct Case {
        const char* line;
        LockReach reach;
        const char* option;
    };
    // Local filesystems (ext4, tmpfs, xfs) count as Shared. So do NFS with local_lock=none or
    // flock and CIFS without nobrl. Option nolock is blamed even though it sits in the per-mount
    // options before the " - " separator, while nobrl and local_lock sit in the options after the
    // source, so the classifier must look at both fields. Types it has no rule for, such as
    // fuse.sshfs and 9p, are Unknown.
    const Case cases[] = {
        {"22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro", LockReach::Shared, ""},
        {"25 22 0:23 / /tmp rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=4096k", LockReach::Shared, ""},
        {"30 22 0:40 / /srv rw,relatime - xfs /dev/sdb1 rw,attr2,inode64", LockReach::Shared, ""},
        {"40 22 0:50 / /mnt/data rw,relatime shared:30 - nfs4 nas:/export rw,vers=4.2,hard,proto=tcp,"
         "sec=sys,clientaddr=10.0.0.2,local_lock=none,addr=10.0.0.1",
         LockReach::Shared, ""},
        // flock stays local, byte-range locks still reach the server.
        {"41 22 0:51 / /mnt/data rw - nfs nas:/export rw,vers=3,local_lock=flock,addr=10.0.0.1",
         LockReach::Shared, ""},
        {"42 22 0:52 / /mnt/data rw - nfs nas:/export rw,vers=3,local_lock=posix,addr=10.0.0.1",
         LockReach::LocalOnly, "local_lock=posix"},
        {"43 22 0:53 / /mnt/data rw - nfs4 nas:/export rw,vers=4.1,local_lock=all,addr=10.0.0.1",
         LockReach::LocalOnly, "local_lock=all"},
        {"44 22 0:54 / /mnt/data rw,nolock - nfs nas:/export rw,vers=3,addr=10.0.0.1", LockReach::LocalOnly,
         "nolock"},
        {"45 22 0:55 / /mnt/data rw,relatime - cifs //server/data rw,vers=3.1.1,cache=strict,uid=0,"
         "file_mode=0755,actimeo=1",
         LockReach::Shared, ""},
        {"46 22 0:56 / /mnt/data rw,relatime - cifs //server/data rw,vers=3.0,nobrl,uid=1000",
         LockReach::LocalOnly, "nobrl"},
        {"47 22 0:57 / /mnt/data rw - smb3 //server/data rw,nobrl", LockReach::LocalOnly, "nobrl"},
        {"48 22 0:58 / /mnt/data rw,nosuid - fuse.sshfs user@host:/data rw,user_id=0", LockReach::Unknown,
         ""},
        {"49 22 0:59 / /mnt/data rw - 9p data rw,trans=virtio", LockReach::Unknown, ""},
    };
    for (const Case& c : cases) {
        // Tags every failure in this iteration with the mountinfo line under test.
        SCOPED_TRACE(c.line);
        const MountVerdict verdict = ClassifyMount(parseOne(c.line));
        EXPECT_EQ(verdict.reach, c.reach);
        EXPECT_EQ(verdict.option, QString::fromUtf8(c.option));
    }
}

TEST(MountCheck, FindsTheMountThatHoldsAPath) {
    // The \040 is the mountinfo escape for a space. The garbage line has no " - " separator and
    // must be skipped rather than stop parsing.
    const QString table =
        QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "40 22 0:50 / /mnt/data rw - nfs4 nas:/export rw,local_lock=none\n"
                       "41 40 0:51 / /mnt/data/sub rw - tmpfs tmpfs rw\n"
                       "42 22 0:52 / /mnt/database rw - cifs //server/db rw\n"
                       "43 22 0:53 / /mnt/my\\040share rw - cifs //server/my\\040share rw,nobrl\n"
                       "garbage line without the separator\n"
                       "44 40 0:54 / /mnt/data rw - cifs //server/over rw,nobrl\n");
    const std::vector<MountEntry> mounts = ParseMountInfo(table);
    // Seven lines minus the unparseable one leave six entries, in table order.
    ASSERT_EQ(mounts.size(), 6u);
    // Entry 4 is the "my share" mount, and its source must come back with \040 turned into a real
    // space.
    EXPECT_EQ(mounts[4].source, QStringLiteral("//server/my share"));

    struct Case {
        const char* path;
        const char* source;
    };
    // The expected picks follow from these cases. The deepest matching mount point wins, as with
    // /mnt/data/sub over /mnt/data. Among equal mount points the later entry in the table wins. A
    // mount point only matches on a whole path component, so /mnt/datax falls back to the root
    // mount. Escaped mount points are matched after unescaping.
    const Case cases[] = {
        {"/home/user/DATA", "/dev/sda1"},
        {"/mnt/data", "//server/over"}, // mounted later over the same point
        {"/mnt/data/DATA", "//server/over"},
        {"/mnt/data/sub/DATA", "tmpfs"},
        {"/mnt/database/DATA", "//server/db"},
        {"/mnt/datax", "/dev/sda1"}, // a prefix of the name, not a parent folder
        {"/mnt/my share/DATA", "//server/my share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<MountEntry> mount = MountHolding(mounts, QString::fromUtf8(c.path));
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->source, QString::fromUtf8(c.source));
    }
    // With no mounts at all there is nothing that can hold the path, so the result is empty.
    EXPECT_FALSE(MountHolding({}, QStringLiteral("/mnt/data")).has_value());
}

TEST(MountCheck, WarningNamesTheFolderAndWhatToChange) {
    const QString folder = QStringLiteral("/mnt/data/DATA/");
    const MountEntry nobrl = parseOne("46 22 0:56 / /mnt/data rw - cifs //server/data rw,nobrl");
    // For LocalOnly the text names the folder, the filesystem type in parentheses and the blamed
    // option. It warns that edits by two users can be lost, and ends with what to change, here
    // remounting without nobrl.
    EXPECT_EQ(MountWarningText(folder, nobrl, ClassifyMount(nobrl)),
              QStringLiteral(
                  "Datová složka /mnt/data/DATA/ leží na síťovém disku (cifs) připojeném s volbou nobrl, "
                  "se kterou zámky záznamů platí jen na této stanici. Pokud s touto složkou pracuje více "
                  "stanic, mohou dva uživatelé současně upravit tentýž záznam a změny jednoho z nich se "
                  "ztratí. Připojte sdílenou složku bez volby nobrl."));
    const MountEntry localLock = parseOne("43 22 0:53 / /mnt/data rw - nfs4 nas:/x rw,local_lock=all");
    // For a local_lock option other than none, the closing advice is to mount with local_lock=none
    // instead.
    EXPECT_TRUE(MountWarningText(folder, localLock, ClassifyMount(localLock))
                    .endsWith(QStringLiteral("Připojte sdílenou složku s volbou local_lock=none.")));
    const MountEntry sshfs = parseOne("48 22 0:58 / /mnt/data rw - fuse.sshfs user@host:/data rw");
    // For Unknown there is no option to blame, so the text names the filesystem type and
    // recommends NFS or SMB/CIFS with locks.
    EXPECT_EQ(MountWarningText(folder, sshfs, ClassifyMount(sshfs)),
              QStringLiteral(
                  "Datová složka /mnt/data/DATA/ leží na souborovém systému fuse.sshfs, u kterého program "
                  "nemůže zaručit, že zámky záznamů platí i pro ostatní stanice. Pokud s touto složkou "
                  "pracuje více stanic, mohou dva uživatelé současně upravit tentýž záznam a změny jednoho "
                  "z nich se ztratí. Pro práci v síti použijte sdílenou složku NFS nebo SMB/CIFS se zámky "
                  "(bez volby nobrl)."));
    const MountEntry nfs = parseOne("40 22 0:50 / /mnt/data rw - nfs4 nas:/x rw,local_lock=none");
    // A Shared verdict produces no warning, which callers can test with isEmpty().
    EXPECT_TRUE(MountWarningText(folder, nfs, ClassifyMount(nfs)).isEmpty());
}

} // namespace

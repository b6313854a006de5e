/*
 * Checks that PrivateTempFolder gives each process its own folder, owned by the effective user
 * with mode 0700, and that WriteNewPrivateFile creates files with mode 0600 while refusing
 * existing files and links. Other processes are made by starting this same test binary with
 * --temp-folder and reading the folder it prints. Their folders are compared with each other and
 * with this process's, and checked to be gone once they exit. One test points the child at a
 * temporary base through TMPDIR to show that a folder already planted there is left alone.
 */
#include "core/TempFolder.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

// lstat rather than stat, so a link reports itself instead of its target and the S_ISDIR check
// catches a link standing in for the folder. On failure a zeroed struct is still returned, so
// later checks fail instead of reading garbage.
struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The folder another process of this program gets, with that process's environment.
QString folderOfAnotherProcess(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // The test expects the child to print its folder on stdout and exit with code 0. If it fails
    // or times out, the output may be empty, which callers catch with ASSERT_FALSE(isEmpty).
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--temp-folder")});
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    // trimmed drops the trailing newline, so the path compares equal to one returned by
    // PrivateTempFolder.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(TempFolder, IsTheUsersOwnAndPrivate) {
    const QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // A second call must return the same string, not create another folder.
    EXPECT_EQ(PrivateTempFolder(), folder) << "one folder for the whole process";
    const struct stat st = statOf(folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a real folder, not a link";
    // Masking with 0777 drops the file type bits; only owner read, write and search may remain.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(TempFolder, EachProcessGetsItsOwnAndRemovesIt) {
    const QString first = folderOfAnotherProcess();
    const QString second = folderOfAnotherProcess();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Two children differ from each other and from this process, so the folder is tied to the
    // process, not only to the user.
    EXPECT_NE(first, second);
    EXPECT_NE(first, PrivateTempFolder());
    // Checked after waitForFinished, so the child has already exited and its cleanup has run.
    EXPECT_FALSE(QFileInfo::exists(first)) << "removed when its process ended";
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(TempFolder, AFolderPlantedUnderTheOldFixedNameIsNotUsed) {
    // Another user made the old shared folder first, writable for all, with a link waiting in it.
    test::TempData tmp;
    const QString planted = tmp.path() + QStringLiteral("{0CE02553-C4DF-4F04-BA27-FCA481AFC97F}");
    ASSERT_TRUE(QDir().mkpath(planted));
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // tmp.path() ends with a separator, as the concatenation above shows; cleanPath drops it for
    // the environment value.
    environment.insert(QStringLiteral("TMPDIR"), QDir::cleanPath(tmp.path()));
    // With XDG_RUNTIME_DIR removed, the test expects the child to build its folder under TMPDIR,
    // which is where the planted folder sits.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString folder = folderOfAnotherProcess(environment);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(tmp.path())) << folder.toStdString();
    EXPECT_FALSE(folder.startsWith(planted)) << folder.toStdString();
    // The planted folder stays empty, so nothing was written into it, not even through a link.
    EXPECT_TRUE(QDir(planted).isEmpty());
}

TEST(TempFolder, NewFilesAreTheUsersAloneAndNeverWrittenThroughWhatIsThere) {
    const QString folder = PrivateTempFolder();
    const QString file = folder + QStringLiteral("data.xml");
    QString error;
    ASSERT_TRUE(WriteNewPrivateFile(file, "<DataSet/>", &error)) << error.toStdString();
    EXPECT_EQ(test::fileBytes(file), QByteArray("<DataSet/>"));
    EXPECT_EQ(statOf(file).st_mode & 0777, 0600u);

    // An existing file is not overwritten.
    EXPECT_FALSE(WriteNewPrivateFile(file, "jiné", &error));
    // Only the prefix naming the file is compared. The reason that follows it is not checked.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Soubor ") + file + QStringLiteral(" nelze vytvořit: ")))
        << error.toStdString();
    EXPECT_EQ(test::fileBytes(file), QByteArray("<DataSet/>"));

    // A link is not followed, not even a dangling one.
    test::TempData elsewhere;
    const QString target = elsewhere.path() + QStringLiteral("ukradeno.xml");
    const QString link = folder + QStringLiteral("odkaz.xml");
    // The target does not exist, so this is a dangling link. Creating the file through it must
    // fail rather than create the target.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(WriteNewPrivateFile(link, "tajné", &error));
    EXPECT_FALSE(QFileInfo::exists(target));
    // Cleanup is needed because PrivateTempFolder is one folder for the whole process and other
    // tests use it too.
    QFile::remove(link);
    QFile::remove(file);
}

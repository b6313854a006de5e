/*
 * Tests path helpers for data folders. They check that folder text is normalised, that names are
 * matched to existing files and folders regardless of case, and that isInsideFolder judges
 * containment after resolving ".." and symbolic links. The tests build real directories, files and
 * links in temporary folders, so the helpers are checked against the actual filesystem.
 */
#include "core/Paths.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orv;

TEST(Paths, NormaliseFolder) {
    // Surrounding blanks are trimmed, inner spaces and accented letters are kept, and exactly one
    // trailing slash is ensured.
    EXPECT_EQ(NormaliseFolder(QStringLiteral("  /srv/data sdílená  ")), QStringLiteral("/srv/data sdílená/"));
    EXPECT_EQ(NormaliseFolder(QStringLiteral("/srv/data/")), QStringLiteral("/srv/data/"));
    // A blank text gives an empty string rather than "/".
    EXPECT_EQ(NormaliseFolder(QStringLiteral("   ")), QString());
    // Backslashes become forward slashes, so a Windows-style folder is normalised the same way.
    EXPECT_EQ(NormaliseFolder(QStringLiteral("X:\\Data\\Firma")), QStringLiteral("X:/Data/Firma/"));
}

TEST(Paths, ResolvesNamesWithoutRegardToCase) {
    test::TempData data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Res/FRMRES")));
    QFile f(data.path() + QStringLiteral("Global.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The lookup returns the name as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(fileInFolder(data.path(), QStringLiteral("Global.MDB")), data.path() + QStringLiteral("Global.mdb"));
    EXPECT_EQ(resolveCaseInsensitive(data.path() + QStringLiteral("RES/frmres/")), data.path() + QStringLiteral("Res/FRMRES/"));
    // What does not exist is kept as written, ready to be created.
    EXPECT_EQ(resolveCaseInsensitive(data.path() + QStringLiteral("res/Nove/a.txt")),
              data.path() + QStringLiteral("Res/Nove/a.txt"));
    EXPECT_TRUE(isInsideFolder(data.path(), data.path() + QStringLiteral("Res/a")));
    // The ".." is resolved before comparing, so a path that climbs out of Res is outside it even
    // though it starts with Res.
    EXPECT_FALSE(isInsideFolder(data.path() + QStringLiteral("Res"), data.path() + QStringLiteral("Res/../Global.mdb")));
}

TEST(Paths, ALinkLeadingOutOfTheFolderIsOutside) {
    test::TempData data;
    test::TempData outside;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Res")));
    // A link inside the data folder that points to another temporary folder makes paths through it
    // outside. The link to Res keeps paths through it inside.
    ASSERT_TRUE(QFile::link(outside.path(), data.file(QStringLiteral("ven"))));
    ASSERT_TRUE(QFile::link(data.file(QStringLiteral("Res")), data.file(QStringLiteral("dovnitr"))));
    // This link points to a file that does not exist outside the folder, and it must still count
    // as outside.
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("neni.txt")), data.file(QStringLiteral("nikam.txt"))));
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"ven/a.txt", false},     {"ven", false},     {"dovnitr/a.txt", true},
        {"nikam.txt", false},     {"Res/novy/a.txt", true}, {"novy.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolder(data.path(), data.path() + QString::fromUtf8(c.path)), c.inside) << c.path;
}

// The templates of the program folder as the build wrote them: what a new
// company and the sample company start with.
#include "core/db/Connection.h"
#include "tests/support/TempData.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Nastaveni key -> Hodnota of a template, read from a copy so that nothing
// is written beside the program folder's file.
QString settingOf(const char* templateName, int key) {
    const test::TempData folder;
    const QString copy = folder.file(QStringLiteral("copy.MDB"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVELAN_TEMPLATES "/") + QLatin1String(templateName), copy))
        << templateName;
    db::Connection c;
    c.open(copy);
    const db::ResultSet rs =
        c.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = ") + QString::number(key));
    EXPECT_LE(rs.rowCount, 1) << templateName << " key " << key;
    return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
}

TEST(Templates, NewCompaniesStartWithTheRatesInForceAndOneDocumentTree) {
    struct Case {
        const char* file;
        int key;
        const char* value;
    };
    const Case cases[] = {
        {"0001.res", 13, "21"},
        {"0001.res", 14, "12"},
        {"0001.res", 1, "<none>"}, // the name is given when the company is first opened
        {"0003.res", 13, "21"},
        {"0003.res", 14, "12"},
        {"0003.res", 16, "%DATAPATH%Dokumenty/DEMO/OBRAZKY/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settingOf(c.file, c.key), QLatin1String(c.value)) << c.file << " key " << c.key;
}

} // namespace

// The fixed part of the catalogue: built-in rows, file names, copy names.

#include "printdialog/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::printdialog;

namespace {

QStringList files(const std::vector<ReportRow>& rows) {
    QStringList out;
    for (const ReportRow& r : rows)
        out << r.soubor;
    return out;
}

TEST(Catalogue, BuiltInRowsKeepTheirOrder) {
    const std::vector<ReportRow> offers = BuiltInReports(ModuleOffers);
    EXPECT_EQ(files(offers), (QStringList{"_NABKSP", "_NABKS", "_NABKSPO", "_NABKP", "_NABK", "_NABKPC",
                                          "_NABKC", "_NABSZ"}));
    for (const ReportRow& r : offers) {
        EXPECT_TRUE(r.original);
        EXPECT_EQ(r.typSest, r.soubor == QStringLiteral("_NABSZ") ? 2 : 1) << r.soubor.toStdString();
    }
    EXPECT_EQ(offers.front().nazev, QStringLiteral("Nabídka standardní"));
    EXPECT_EQ(files(BuiltInReports(ModuleAddresses)), (QStringList{"_ADRSZ", "_ADRSZKT"}));
    // The spreadsheet-only row follows "s poznámkou" in the export modules only.
    EXPECT_EQ(
        files(BuiltInReports(ModuleExportGrouped)),
        (QStringList{"_CENSK", "_CENSKP", "_CENSKP2", "_CEND4SK", "_CEND4SKP", "_CEND6SK", "_CEND6SKP"}));
    EXPECT_EQ(files(BuiltInReports(ModulePriceListUngrouped)),
              (QStringList{"_CEN", "_CENP", "_CEND4", "_CEND4P", "_CEND6", "_CEND6P"}));
    EXPECT_EQ(files(BuiltInReports(ModuleExportUngrouped)).at(2), QStringLiteral("_CENP2"));
}

TEST(Catalogue, RememberedChoicesPerModule) {
    struct Case {
        int module;
        std::optional<int> report, printer, exportFile;
    };
    for (const Case& c : {Case{1, 3, 4, {}}, Case{2, 16, 17, {}}, Case{3, 18, 17, {}}, Case{4, 19, 20, {}},
                          Case{5, 26, 27, {}}, Case{102, 30, {}, 31}, Case{103, 32, {}, 33}}) {
        const ModuleKeys k = KeysOfModule(c.module);
        const auto asInt = [](std::optional<UserKey> key) {
            return key ? std::optional<int>(static_cast<int>(*key)) : std::nullopt;
        };
        EXPECT_EQ(asInt(k.defaultReport), c.report) << c.module;
        EXPECT_EQ(asInt(k.defaultPrinter), c.printer) << c.module;
        EXPECT_EQ(asInt(k.exportFile), c.exportFile) << c.module;
    }
}

TEST(Catalogue, UserFileNamesStayInThePrintFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    for (const Case& c : {Case{"NABIDKA", true}, Case{"NABKSP[2]", true}, Case{"MOJE SESTAVA", true},
                          Case{"", false}, Case{"..", false}, Case{"../NABIDKA", false}, Case{"A/B", false},
                          Case{"A\\B", false}, Case{"X..Y", false}, Case{"A\tB", false}}) {
        EXPECT_EQ(IsPlainReportFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
    }
}

TEST(Catalogue, CopyNamesTakeTheFirstFreeNumber) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const auto touch = [&](const QString& name) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const ReportRow standard = BuiltInReports(ModuleOffers).front();
    struct Expect {
        QString soubor, nazev;
    };
    const auto propose = [&](const ReportRow& row) {
        const CopyNames n = ProposeCopyNames(row, folder, ModuleOffers);
        return Expect{n.soubor, n.nazev};
    };
    Expect e = propose(standard);
    EXPECT_EQ(e.soubor, QStringLiteral("NABKSP[2]"));
    EXPECT_EQ(e.nazev, QStringLiteral("Nabídka standardní[2]"));
    // A file of that name in any letter case is taken.
    touch(QStringLiteral("nabksp[2].frx"));
    e = propose(standard);
    EXPECT_EQ(e.soubor, QStringLiteral("NABKSP[3]"));
    EXPECT_EQ(e.nazev, QStringLiteral("Nabídka standardní[3]"));
    // A copy of a copy numbers from the same base.
    touch(QStringLiteral("NABKSP[3].FRX"));
    const ReportRow copy{false, QStringLiteral("Moje[2]"), QStringLiteral(" nabksp[2] "), {}, 1};
    e = propose(copy);
    EXPECT_EQ(e.soubor, QStringLiteral("NABKSP[4]"));
    EXPECT_EQ(e.nazev, QStringLiteral("Moje[4]"));
    // The template of an export module is looked for with its own extension.
    EXPECT_EQ(ProposeCopyNames(standard, folder, ModuleExportGrouped).soubor, QStringLiteral("NABKSP[2]"));
}

} // namespace

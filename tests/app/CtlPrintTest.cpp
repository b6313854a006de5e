// orvelanctl print: one offer to PDF through the print dialog's data files,
// with a stand-in report program.
#include "app/ctl/PrintCommand.h"
#include "core/db/Connection.h"
#include "printdialog/Catalogue.h"
#include "printing/DataSetReader.h"
#include "printing/SystemInfo.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tools/mktemplates/DemoCompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A data folder with the sample company DEMO and a print request for its
// offer NB00013 through the stand-in report program, which records the data
// files of each run in record().
class CtlPrint : public ::testing::Test {
protected:
    CtlPrint() {
        data.createShared();
        {
            db::Connection c;
            c.open(data.createCompany(QStringLiteral("DEMO.MDB")));
            db::Transaction tx(c);
            demo::FillDemoCompany(c);
            tx.commit();
        }
        qputenv("STANDIN_RECORD_DIR", record().toUtf8());
        request.dataFolder = data.path();
        request.company = QStringLiteral("DEMO");
        request.offerNumber = QStringLiteral("NB00013");
        request.reportProgram = QStringLiteral(STANDIN_REPORT_PROGRAM);
        request.tempFolder = data.path() + QStringLiteral("tmp/");
        QDir().mkpath(request.tempFolder); // the program passes its private temporary folder, made at start
    }
    QString record() const { return data.path() + QStringLiteral("recorded/"); }

    test::TempData data;
    ctl::PrintRequest request;
    test::ScriptedPort port;
};

TEST_F(CtlPrint, WritesTheOfferAsPdfWithTheRememberedOrNamedReport) {
    {
        // The remembered offer report of the profile without a name.
        db::Connection c;
        c.open(data.file(QStringLiteral("DEMO.MDB")));
        c.execute(QStringLiteral("INSERT INTO Uzivatelske (IDHodnoty, Popis, Hodnota, Konfigurace) VALUES "
                                 "(3, 'x', '_NABKP', '')"));
    }
    QDir().mkpath(data.path() + QStringLiteral("PRINT"));
    for (const printdialog::ReportRow& r : printdialog::BuiltInReports(printdialog::ModuleOffers)) {
        QFile f(data.path() + QStringLiteral("PRINT/") + r.soubor + QStringLiteral(".FRX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString record = this->record();
    request.company = QStringLiteral("demo");
    request.pdfFile = data.path() + QStringLiteral("out/nabídka 13.pdf");
    QDir().mkpath(data.path() + QStringLiteral("out"));

    const auto systemOf = [&](int call) {
        const auto read =
            printing::ReadDataSetFile(record + QString::number(call) + QStringLiteral(".system"));
        QString error;
        return read.dataSet ? printing::ReadSystemInfo(*read.dataSet, &error).value_or(printing::SystemInfo{})
                            : printing::SystemInfo{};
    };

    ASSERT_EQ(ctl::runPrint(request, port), 0) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(request.pdfFile));
    printing::SystemInfo info = systemOf(1);
    EXPECT_EQ(info.operationType, QStringLiteral("PDFEXPORT"));
    EXPECT_EQ(info.exportFileName, request.pdfFile);
    EXPECT_EQ(info.reportFileName, data.path() + QStringLiteral("PRINT/_NABKP.FRX"));
    const auto report = printing::ReadDataSetFile(record + QStringLiteral("1.report"));
    ASSERT_TRUE(report.dataSet);
    const printing::MemTable* header = report.dataSet->table(QStringLiteral("mtHlavickaNab"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->value(0, QStringLiteral("Doklad")).toString(), QStringLiteral("NB00013"));
    EXPECT_TRUE(QDir(request.tempFolder).isEmpty()) << "the data files are removed";

    request.report = QStringLiteral("_nabkc");
    ASSERT_EQ(ctl::runPrint(request, port), 0);
    EXPECT_EQ(systemOf(2).reportFileName, data.path() + QStringLiteral("PRINT/_NABKC.FRX"));

    struct Refusal {
        const char* what;
        std::function<void(ctl::PrintRequest&)> change;
        int status;
        QString message;
    };
    const Refusal refusals[] = {
        {"list report", [](ctl::PrintRequest& r) { r.report = QStringLiteral("_NABSZ"); }, 1,
         QStringLiteral("error: Sestava _NABSZ není mezi tiskovými sestavami nabídek.")},
        {"unknown offer", [](ctl::PrintRequest& r) { r.offerNumber = QStringLiteral("NB99999"); }, 1,
         QStringLiteral("error: Nabídka NB99999 nebyla nalezena.")},
        {"no pdf", [](ctl::PrintRequest& r) { r.pdfFile.clear(); }, 2,
         QStringLiteral("error: Zadejte volby --company NÁZEV, --offer ČÍSLO a --pdf SOUBOR.")},
        {"no report program",
         [&](ctl::PrintRequest& r) { r.reportProgram = data.path() + QStringLiteral("tiskovac"); }, 1,
         QStringLiteral("error: Při spouštění souboru ") + data.path() +
             QStringLiteral("tiskovac došlo k chybě.")},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        ctl::PrintRequest r = request;
        c.change(r);
        port.clear();
        EXPECT_EQ(ctl::runPrint(r, port), c.status);
        EXPECT_EQ(port.shown(), QStringList{c.message});
    }
    EXPECT_FALSE(QFileInfo::exists(request.pdfFile)) << "a failed run leaves no old PDF behind";
}

// A data folder the program never opened (databases copied in by an
// administrator) has no PRINT folder: the print installs the built-in
// definitions from the program folder and leaves those already there.
TEST_F(CtlPrint, InstallsMissingBuiltInDefinitionsFirst) {
    const QString program = data.path() + QStringLiteral("program/");
    QDir().mkpath(program + QStringLiteral("Res/FRMRES"));
    for (const printdialog::ReportRow& r : printdialog::BuiltInReports(printdialog::ModuleOffers)) {
        QFile f(program + QStringLiteral("Res/FRMRES/") + r.soubor + QStringLiteral(".FRX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("built-in " + r.soubor.toUtf8());
    }
    request.pdfFile = data.path() + QStringLiteral("nabidka.pdf");
    request.programFolder = program;
    ASSERT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("PRINT")));

    ASSERT_EQ(ctl::runPrint(request, port), 0) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    const QString print = data.path() + QStringLiteral("PRINT/");
    for (const printdialog::ReportRow& r : printdialog::BuiltInReports(printdialog::ModuleOffers))
        EXPECT_EQ(test::fileBytes(print + r.soubor + QStringLiteral(".FRX")), "built-in " + r.soubor.toUtf8())
            << r.soubor.toStdString();

    // A definition already in the folder (in another letter case) is not replaced.
    QFile::remove(print + QStringLiteral("_NABKSP.FRX"));
    QFile::remove(print + QStringLiteral("_NABK.FRX"));
    {
        QFile f(print + QStringLiteral("_nabksp.frx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("upraveno");
    }
    ASSERT_EQ(ctl::runPrint(request, port), 0) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::fileBytes(print + QStringLiteral("_nabksp.frx")), QByteArray("upraveno"));
    EXPECT_FALSE(QFileInfo::exists(print + QStringLiteral("_NABKSP.FRX")));
    EXPECT_EQ(test::fileBytes(print + QStringLiteral("_NABK.FRX")), QByteArray("built-in _NABK"));
}

} // namespace

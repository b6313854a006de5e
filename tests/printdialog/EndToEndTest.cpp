// A sample company's offer through the print dialog and the real report
// program to a PDF file whose text holds the offer's number and total.

#include "printdialog/ModuleData.h"
#include "printdialog/PrintDialog.h"

#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"
#include "tools/mktemplates/DemoCompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::printdialog;

namespace {

// Text of a PDF with every kind of space removed, so a number reads the
// same however the report groups its thousands.
QString pdfTextWithoutSpaces(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is missing: run scripts/setup.sh (poppler-utils)";
        return {};
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.removeIf([](QChar c) { return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F); });
    return text;
}

TEST(PrintEndToEnd, OfferToPdfThroughTheReportProgram) {
    test::TempData data;
    test::ScriptedPort port;
    Session session(port);
    session.dataFolder = data.path();
    session.programFolder = data.path();
    QDir().mkpath(session.printFolder());
    session.global.open(data.createShared());
    session.agenda.open(data.createCompany());
    {
        db::Transaction tx(session.agenda);
        demo::FillDemoCompany(session.agenda);
        tx.commit();
    }
    session.userSettings = InstallUserSettings(session);
    session.programSettings = InstallProgramSettings(session, session.userSettings);
    ASSERT_EQ(session.loadUserSettings(), Outcome::Done);
    LoadProgramSettings(*session.programSettings);
    // The built-in definitions as start-up installs them into the print folder.
    const QDir definitions(QStringLiteral(ORVELAN_REPORT_DEFINITIONS));
    for (const QString& name : definitions.entryList({QStringLiteral("*.FRX")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(definitions.filePath(name), session.printFolder() + name));

    const db::ResultSet offer =
        session.agenda.select(QStringLiteral("SELECT ID, Doklad, Celkem FROM Nabidky ORDER BY ID"));
    ASSERT_GT(offer.rowCount, 0);
    const qint64 id = offer.at(0, 0).toInt();
    const QString doklad = offer.at(0, 1).toString();
    const double celkem = offer.at(0, 2).toDouble();

    PrintEnvironment env;
    env.printFolder = session.printFolder();
    env.tempFolder = data.path() + QStringLiteral("tmp/");
    QDir().mkpath(env.tempFolder);
    env.reportProgram = QStringLiteral(ORVELAN_TISKOVAC);
    const QString pdf = data.path() + QStringLiteral("nabídka s mezerou.pdf");
    {
        PrintDialog dialog(session, ModuleOffers, {}, OfferReportData(session, CompanySettings(session), id), {},
                           env);
        ASSERT_EQ(dialog.current()->soubor, QStringLiteral("_NABKSP"));
        ASSERT_EQ(dialog.PrepareReportFiles(QStringLiteral("PDFEXPORT"), pdf), Outcome::Done);
        ASSERT_TRUE(dialog.StartReportProgram());
    }
    EXPECT_TRUE(QDir(env.tempFolder).isEmpty());
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << port.shown().join(QLatin1Char('\n')).toStdString();
    const QString text = pdfTextWithoutSpaces(pdf);
    EXPECT_TRUE(text.contains(doklad)) << text.toStdString();
    const QString total = QString::number(celkem, 'f', 2);
    EXPECT_TRUE(text.contains(QString(total).replace(QLatin1Char('.'), QLatin1Char(','))) || text.contains(total))
        << total.toStdString() << " in " << text.toStdString();
}

} // namespace

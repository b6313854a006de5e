#include "tests/report/Fixture.h"

#include "core/db/Connection.h"
#include "tools/mktemplates/DemoCompany.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace orv::test {

ReportFixture::ReportFixture() : m_data(std::make_unique<TempData>()) {
    const QString company = m_data->createCompany();
    const QString shared = m_data->createShared();
    {
        db::Connection c;
        c.open(company);
        db::Transaction tx(c);
        demo::FillDemoCompany(c);
        tx.commit();
    }
    m_session = std::make_unique<Session>(m_port);
    m_session->agenda.open(company);
    m_session->global.open(shared);
    m_session->currentUser.jmeno = QStringLiteral("Správce");
    const db::ResultSet rs =
        m_session->agenda.select(QStringLiteral("SELECT IDHodnoty, Hodnota FROM Nastaveni"));
    for (int r = 0; r < rs.rowCount; ++r) {
        const int key = static_cast<int>(rs.at(r, 0).toInt());
        if (key >= kFirstSettingKey && key <= kLastSettingKey)
            m_settings.takeStoredText(static_cast<SettingKey>(key), rs.at(r, 1).toString());
    }
    m_settings.pictureFolder.clear();
}

ReportFixture::~ReportFixture() = default;

QString ReportFixture::definitionFile(const QString& name) {
    return QStringLiteral(ORVELAN_REPORT_DEFINITIONS "/") + name + QStringLiteral(".FRX");
}

ProgramRun ReportFixture::runProgram(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVELAN_TISKOVAC), arguments);
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "tiskovac did not end";
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

ProgramRun ReportFixture::run(const QString& operation, const QString& definition,
                              const QByteArray& reportData, const QString& exportFile) {
    ++m_files;
    // Temporary files are named by a GUID in braces, in a folder whose name may hold spaces.
    const QString base = folder() + QStringLiteral("{%1-7C1F} ").arg(m_files);
    printing::SystemInfo info;
    info.operationType = operation;
    info.reportFileName = definition;
    info.exportFileName = exportFile;
    const QString systemFile = base + QStringLiteral("system");
    const QString reportFile = base + QStringLiteral("report");
    auto system = printing::SystemDataSet(info);
    EXPECT_TRUE(system.SaveToFile(systemFile)) << system.lastError().toStdString();
    QFile f(reportFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reportData);
    f.close();
    // The contract's one parameter text, split at spaces as a shell would.
    const QString parameter =
        QStringLiteral("?SYSTEMDATA=%1?SYSTEMDATA ?REPORTDATA=%2?REPORTDATA").arg(systemFile, reportFile);
    return runProgram(parameter.split(QLatin1Char(' ')));
}

} // namespace orv::test

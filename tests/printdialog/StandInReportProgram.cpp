// A stand-in for the report program in tests: records its command line and
// keeps copies of the two files it was given, which the print dialog removes
// when it closes.  Where to record comes from STANDIN_RECORD_DIR; with
// STANDIN_SLEEP_MS it stays running that long, like a preview on screen;
// with STANDIN_IGNORE_TERM it also ignores a request to end, like a report
// program stuck in a planted definition.  Its process id is recorded last,
// so a test can see that it is gone.
// Asked for a PDF it writes a placeholder file where the system file says.

#include "printing/DataSetReader.h"
#include "printing/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("STANDIN_IGNORE_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString dir = qEnvironmentVariable("STANDIN_RECORD_DIR");
    if (dir.isEmpty())
        return 2;
    QDir().mkpath(dir);
    const QStringList args = app.arguments().mid(1);
    const int call =
        static_cast<int>(QDir(dir).entryList({QStringLiteral("*.args")}, QDir::Files).size()) + 1;
    const QString prefix = dir + QStringLiteral("/%1").arg(call);
    QFile record(prefix + QStringLiteral(".args"));
    if (!record.open(QIODevice::WriteOnly))
        return 3;
    // One argument per line, so a test sees how the command line was split.
    for (const QString& a : args)
        record.write(a.toUtf8() + '\n');
    record.close();
    const QString joined = args.join(QLatin1Char(' '));
    static const QRegularExpression system(QStringLiteral("\\?SYSTEMDATA=(.*)\\?SYSTEMDATA "));
    static const QRegularExpression report(QStringLiteral("\\?REPORTDATA=(.*)\\?REPORTDATA$"));
    const QString s = system.match(joined).captured(1), r = report.match(joined).captured(1);
    QFile::copy(s, prefix + QStringLiteral(".system"));
    QFile::copy(r, prefix + QStringLiteral(".report"));
    if (const auto read = orv::printing::ReadDataSetFile(s); read.dataSet) {
        QString error;
        const auto info = orv::printing::ReadSystemInfo(*read.dataSet, &error);
        if (info && info->operationType == QStringLiteral("PDFEXPORT")) {
            QFile pdf(info->exportFileName);
            if (pdf.open(QIODevice::WriteOnly))
                pdf.write("%PDF-1.4 stand-in\n");
        }
    }
    // Last, so a test that sees it finds everything else recorded.
    QFile pid(prefix + QStringLiteral(".pid"));
    if (pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    pid.close();
    if (const int ms = qEnvironmentVariableIntValue("STANDIN_SLEEP_MS"); ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
    return 0;
}

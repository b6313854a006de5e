#include "import/ReadIsolated.h"

#include "core/TempFolder.h"
#include "import/reader/Staging.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <csignal>

#include <sys/resource.h>

namespace orv::importing {

namespace {

// Bytes of the reader's message read back; our reader writes one line, and
// a library chattering on standard error must not fill the program's memory.
constexpr qint64 kMaxMessageBytes = 4096;

QString mebibytes(std::size_t bytes) {
    constexpr std::size_t kMebibyte = 1024 * 1024;
    return QString::number((bytes + kMebibyte - 1) / kMebibyte);
}

QString readMessage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(kMaxMessageBytes)).trimmed();
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    setrlimit(resource, &limit);
}

} // namespace

IsolatedRead ReadIsolated(const QString& file, const IsolationOptions& options) {
    IsolatedRead result;
    const auto refuse = [&](const QString& cause) {
        result.error = refusal(file, cause);
        return std::move(result);
    };

    const QString folder = PrivateTempFolder();
    if (folder.isEmpty())
        return refuse(QStringLiteral("nelze vytvořit dočasnou složku pro čtení"));
    const QString base =
        folder + QStringLiteral("cteni-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString stagingPath = base + QStringLiteral(".sqlite");
    const QString messagePath = base + QStringLiteral(".txt");
    // Removes what the reader left, whatever way it ended; a good staging
    // file passes to the source, which removes it in turn.
    struct Cleanup {
        QString staging, message;
        bool keepStaging = false;
        ~Cleanup() {
            if (!keepStaging)
                QFile::remove(staging);
            // A reader stopped in the middle of writing leaves its journal.
            QFile::remove(staging + QStringLiteral("-journal"));
            QFile::remove(message);
        }
    } cleanup{stagingPath, messagePath};

    const QString program = options.program.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/orvelan-reader")
                                : options.program;
    QStringList arguments;
    if (!options.header)
        arguments << QStringLiteral("--no-header");
    for (const QString& table : options.tables)
        arguments << QStringLiteral("--table") << table;
    if (options.text.encoding != Encoding::Detect)
        arguments << QStringLiteral("--encoding") << QString::number(int(options.text.encoding));
    if (options.text.delimiter != 0)
        arguments << QStringLiteral("--delimiter") << QString(QLatin1Char(options.text.delimiter));
    arguments << QStringLiteral("--out") << stagingPath << file;

    QProcess reader;
    reader.setProgram(program);
    reader.setArguments(arguments);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(messagePath);
    const rlim_t memory = options.memoryBytes;
    const rlim_t cpu = rlim_t(options.cpuSeconds);
    const rlim_t output = options.outputBytes;
    reader.setChildProcessModifier([memory, cpu, output] {
        // Only async-signal-safe calls between fork and exec.  The soft CPU
        // limit sends SIGXCPU, the hard one a second later kills.
        setLimit(RLIMIT_AS, memory, memory);
        setLimit(RLIMIT_CPU, cpu, cpu + 1);
        setLimit(RLIMIT_FSIZE, output, output);
        setLimit(RLIMIT_CORE, 0, 0);
    });
    reader.start();
    if (!reader.waitForStarted())
        return refuse(QStringLiteral("nelze spustit čtecí program \"%1\"").arg(program));
    if (!reader.waitForFinished(options.wallSeconds * 1000)) {
        reader.kill();
        reader.waitForFinished();
        return refuse(QStringLiteral("čtení trvalo déle než %1 s a bylo zastaveno").arg(options.wallSeconds));
    }

    if (reader.exitStatus() == QProcess::CrashExit) {
        // On a crash QProcess gives the signal as the exit code.
        switch (reader.exitCode()) {
        case SIGXCPU:
            return refuse(QStringLiteral("čtení spotřebovalo víc času procesoru, než je dovoleno (%1 s)")
                              .arg(options.cpuSeconds));
        case SIGXFSZ:
            return refuse(QStringLiteral("přečtená data přesáhla dovolenou velikost (%1 MiB)")
                              .arg(mebibytes(options.outputBytes)));
        default:
            return refuse(QStringLiteral("čtecí program při čtení havaroval (signál %1); soubor je "
                                         "nejspíš poškozený")
                              .arg(reader.exitCode()));
        }
    }
    switch (reader.exitCode()) {
    case staging::kExitDone:
        break;
    case staging::kExitRefused: {
        // The reader's own message already names the file and the cause.
        const QString message = readMessage(messagePath);
        if (!message.isEmpty()) {
            result.error = message;
            return result;
        }
        return refuse(QStringLiteral("čtecí program soubor odmítl"));
    }
    case staging::kExitOutOfMemory:
        return refuse(QStringLiteral("čtení potřebovalo víc paměti, než je dovoleno (%1 MiB)")
                          .arg(mebibytes(options.memoryBytes)));
    default:
        return refuse(QStringLiteral("čtecí program skončil s chybou (kód %1)").arg(reader.exitCode()));
    }

    cleanup.keepStaging = true;
    auto source = std::make_unique<StagedSource>(stagingPath, file);
    if (!source->open()) {
        result.error = source->error();
        return result;
    }
    result.source = std::move(source);
    return result;
}

} // namespace orv::importing

// A backup of a company with 100 000 price list items and 10 000 offers (and
// the shared database and a few reports), measured beside `zip -9` of the
// same files and beside bare libzip writing them at level 9 in the same run.
// Ours does more: the databases are copied as consistent snapshots first and
// the archive is read back and compared before it gets its name; both
// baselines pack the files as they lie.  Best of several rounds; sizes and
// the ratios are printed.
// Usage: bench_backup [items] [offers] [items_per_offer] [rounds]
#include "backup/Backup.h"
#include "bench/backup/FillCompany.h"
#include "core/db/Connection.h"
#include "core/db/Snapshot.h"
#include "core/schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>

using namespace orv;

namespace {

double seconds(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The careful bare-library version: every file added straight from disk,
// deflate level 9, one zip_close.
[[gnu::noinline]] double rawLibzip(const QString& archive, const QStringList& files) {
    QFile::remove(archive);
    QElapsedTimer t;
    t.start();
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        return -1;
    for (const QString& f : files) {
        zip_source_t* src = zip_source_file(za, QFile::encodeName(f).constData(), 0, -1);
        const zip_int64_t i =
            zip_file_add(za, QFileInfo(f).fileName().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(za) != 0)
        return -1;
    return seconds(t);
}

[[gnu::noinline]] double zipTool(const QString& archive, const QStringList& files) {
    QFile::remove(archive);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("zip"),
            QStringList{QStringLiteral("-9"), QStringLiteral("-j"), QStringLiteral("-q"), archive} + files);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return seconds(t);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int offers = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int perOffer = argc > 3 ? std::atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/");
    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(data + QStringLiteral("PRINT"));
    QDir().mkpath(data + QStringLiteral("LOCK"));
    QDir().mkpath(out);
    const QString company = data + QStringLiteral("DEMO.MDB");
    const QString shared = data + QStringLiteral("Global.MDB");
    schema::CreateEmptyDatabase(company, schema::DatabaseKind::Company);
    schema::CreateEmptyDatabase(shared, schema::DatabaseKind::Shared);
    backupbench::fillCompany(company, items, offers, perOffer);
    QStringList files{company, shared};
    for (int i = 0; i < 5; ++i) {
        const QString f = data + QStringLiteral("PRINT/Nabidka%1.frx").arg(i);
        QFile file(f);
        file.open(QIODevice::WriteOnly);
        for (int k = 0; k < 400; ++k)
            file.write(QStringLiteral("<Band name=\"Polozky%1\" top=\"%2\"><Text field=\"Popis\" "
                                      "font=\"DejaVu Sans\"/></Band>\n")
                           .arg(k)
                           .arg(k * 17)
                           .toUtf8());
        files << f;
    }
    qint64 input = 0;
    for (const QString& f : files)
        input += QFileInfo(f).size();
    std::printf("company: %d items, %d offers x %d items; files %.1f MB (company %.1f MB)\n", items, offers,
                perOffer, input / 1e6, QFileInfo(company).size() / 1e6);

    double best[3] = {1e9, 1e9, 1e9};
    qint64 size[3] = {0, 0, 0};
    for (int r = 0; r < rounds; ++r) {
        backup::BackupRequest req;
        req.dataFolder = data;
        req.printFolder = data + QStringLiteral("PRINT/");
        req.companyName = QStringLiteral("DEMO");
        req.displayName = QStringLiteral("Stavebniny Novák s.r.o.");
        req.creator = QStringLiteral("bench");
        req.version = QStringLiteral("2.04");
        req.sharedData = true;
        req.sequence = r;
        req.archivePath = out + QStringLiteral("ours.zbf");
        QFile::remove(req.archivePath);
        QElapsedTimer t;
        t.start();
        const backup::BackupOutcome o = backup::WriteBackup(req);
        const double ours = seconds(t);
        if (o.status != backup::BackupOutcome::Status::Written) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(o.error));
            return 1;
        }
        const double zip = zipTool(out + QStringLiteral("zip9.zip"), files);
        const double raw = rawLibzip(out + QStringLiteral("raw.zip"), files);
        if (zip < 0 || raw < 0) {
            std::fprintf(stderr, "baseline failed\n");
            return 1;
        }
        std::printf("round %d: ours %.3f s, zip -9 %.3f s, bare libzip %.3f s\n", r + 1, ours, zip, raw);
        best[0] = std::min(best[0], ours);
        best[1] = std::min(best[1], zip);
        best[2] = std::min(best[2], raw);
        size[0] = QFileInfo(req.archivePath).size();
        size[1] = QFileInfo(out + QStringLiteral("zip9.zip")).size();
        size[2] = QFileInfo(out + QStringLiteral("raw.zip")).size();
    }
    // The parts of ours on their own: the snapshot of the company database.
    {
        db::Connection c;
        c.open(company);
        QElapsedTimer t;
        t.start();
        QString error;
        db::SnapshotDatabase(c, out + QStringLiteral("snap.MDB"), {}, &error);
        std::printf("snapshot of the company database alone: %.3f s\n", seconds(t));
    }
    std::printf("\nbest of %d      time      size\n", rounds);
    std::printf("ours           %6.3f s  %7.2f MB\n", best[0], size[0] / 1e6);
    std::printf("zip -9         %6.3f s  %7.2f MB\n", best[1], size[1] / 1e6);
    std::printf("bare libzip    %6.3f s  %7.2f MB\n", best[2], size[2] / 1e6);
    std::printf("ratio ours / zip -9:      time %.2fx, size %.3fx\n", best[0] / best[1],
                static_cast<double>(size[0]) / size[1]);
    std::printf("ratio ours / bare libzip: time %.2fx, size %.3fx\n", best[0] / best[2],
                static_cast<double>(size[0]) / size[2]);
    return 0;
}

#pragma once

#include "backup/Backup.h"
#include "core/db/Connection.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>
#include <zip.h>

namespace orv::test {

// A data folder with the shared database, the company DEMO and the print
// folder with two user reports and a built-in one, and a backup folder.
class BackupFixture : public ::testing::Test {
protected:
    BackupFixture() {
        data.createShared();
        company = data.createCompany(QStringLiteral("DEMO.MDB"));
        QDir().mkpath(data.file(QStringLiteral("PRINT")));
        QDir().mkpath(data.file(QStringLiteral("LOCK")));
        writeFile(data.file(QStringLiteral("PRINT/Nabidka.frx")), "<report>user</report>");
        writeFile(data.file(QStringLiteral("PRINT/Cenik.XLS")), "xls bytes");
        writeFile(data.file(QStringLiteral("PRINT/_Vestavena.frx")), "<report>built-in</report>");
        setMarker(company, QStringLiteral("původní"));
        setMarker(data.file(QStringLiteral("Global.MDB")), QStringLiteral("původní"));
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A value that tells one state of a database from another: the company
    // name in a company file, a postal place in the shared one.
    static void setMarker(const QString& file, const QString& value) {
        db::Connection c;
        c.open(file);
        if (c.hasTable(QStringLiteral("Nastaveni"))) {
            c.execute(QStringLiteral("DELETE FROM Nastaveni WHERE IDHodnoty = 1"));
            c.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'x')"),
                      {{QStringLiteral("H"), value}});
        } else {
            c.execute(QStringLiteral("DELETE FROM Mista WHERE PSC = '99999'"));
            c.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('99999', :M)"),
                      {{QStringLiteral("M"), value}});
        }
    }
    static QString marker(const QString& file) {
        db::Connection c;
        c.open(file);
        const db::ResultSet rs =
            c.hasTable(QStringLiteral("Nastaveni"))
                ? c.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1"))
                : c.select(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = '99999'"));
        return rs.rowCount ? rs.at(0, 0).toString() : QString();
    }

    backup::BackupRequest request(bool shared, qint64 id = 7) const {
        backup::BackupRequest r;
        r.dataFolder = data.path();
        r.printFolder = data.file(QStringLiteral("PRINT/"));
        r.companyName = QStringLiteral("DEMO");
        r.displayName = QStringLiteral("Stavebniny Novák s.r.o.");
        r.creator = QStringLiteral("Jana Dvořáková");
        r.version = QStringLiteral("2.04");
        r.sharedData = shared;
        r.sequence = id;
        r.archivePath = backup::ChooseArchiveName(zalohy.path(), r.now.date(), r.companyName).path;
        return r;
    }

    // Writes a backup and checks it with an independent unzip.
    QString writeBackup(bool shared, qint64 id = 7) {
        const backup::BackupRequest r = request(shared, id);
        const backup::BackupOutcome out = backup::WriteBackup(r);
        EXPECT_EQ(out.status, backup::BackupOutcome::Status::Written) << out.error.toStdString();
        EXPECT_EQ(unzip({QStringLiteral("-tq"), r.archivePath}).first, 0)
            << "unzip -t " << r.archivePath.toStdString();
        return r.archivePath;
    }

    // Exit code and standard output of the system's unzip.
    static std::pair<int, QByteArray> unzip(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("unzip"), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
    }
    static QStringList entryNames(const QString& archive) {
        QStringList names = QString::fromUtf8(unzip({QStringLiteral("-Z1"), archive}).second)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }

    // An archive written with libzip as given, hostile names included.
    static void rawArchive(const QString& path,
                           const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
        int code = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        for (const auto& [name, bytes] : entries) {
            zip_source_t* src =
                zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
            ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE), 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }

    // Every file of a folder tree with its bytes, for "nothing changed" checks.
    static QMap<QString, QByteArray> tree(const QString& folder) {
        QMap<QString, QByteArray> out;
        QDir dir(folder);
        for (const QFileInfo& f :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (f.isDir()) {
                for (auto [k, v] : tree(f.absoluteFilePath()).asKeyValueRange())
                    out.insert(f.fileName() + QLatin1Char('/') + k, v);
            } else if (!f.fileName().endsWith(QLatin1String(".ldb")) &&
                       !f.fileName().endsWith(QLatin1String(".lck"))) {
                out.insert(f.fileName(), fileBytes(f.absoluteFilePath()));
            }
        }
        return out;
    }

    backup::RestoreRequest restoreRequest(const QString& archive, bool company, bool global,
                                          bool forms) const {
        backup::RestoreRequest r;
        r.archive = archive;
        r.agendaEntry = QStringLiteral("DEMO.MDB");
        r.company = company;
        r.global = global;
        r.forms = forms;
        r.dataFolder = data.path();
        r.printFolder = data.file(QStringLiteral("PRINT/"));
        r.companyName = QStringLiteral("DEMO");
        return r;
    }

    ScriptedPort port;
    TempData data;
    TempData zalohy;
    QString company;
};

} // namespace orv::test

// Screenshots of the backup window's two pages and of the restore choice
// dialog, on a data folder with three archives.  A developer's program, not
// a test; run it under Xvfb:
//   xvfb-run -a build/tests/backup_shots OUTPUT_FOLDER
#include "backup/BackupWindow.h"
#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"
#include "ui/BackupWindows.h"
#include "ui/CzechLocale.h"
#include "ui/QtMessagePort.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace orv;

namespace {

// Grabs the active modal window once it is up, then runs `next`.
void shoot(const QString& file, std::function<void(QWidget*)> next) {
    QTimer::singleShot(400, [file, next] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        w->grab().save(file);
        next(w);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: backup_shots OUTPUT_FOLDER\n");
        return 2;
    }
    ui::PrepareCzechEnvironment();
    QApplication app(argc, argv);
    ui::UseCzech(app);
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QDir().mkpath(out);
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/DATA/");
    const QString zalohy = dir.path() + QStringLiteral("/ZALOHY/");
    QDir().mkpath(data + QStringLiteral("PRINT"));
    QDir().mkpath(data + QStringLiteral("LOCK"));
    QDir().mkpath(zalohy);
    schema::CreateEmptyDatabase(data + QStringLiteral("Global.MDB"), schema::DatabaseKind::Shared);
    schema::CreateEmptyDatabase(data + QStringLiteral("DEMO.MDB"), schema::DatabaseKind::Company);

    // Three archives: two of the company alone, one with the shared data.
    const struct {
        const char* when;
        const char* creator;
        bool shared;
    } made[] = {{"2026-12-10T17:02:11", "Jana Dvořáková", false},
                {"2026-12-11T16:48:40", "Petr Novotný", true},
                {"2026-12-12T17:15:03", "Jana Dvořáková", false}};
    int id = 40;
    for (const auto& m : made) {
        backup::BackupRequest r;
        r.dataFolder = data;
        r.printFolder = data + QStringLiteral("PRINT/");
        r.companyName = QStringLiteral("DEMO");
        r.displayName = QStringLiteral("Stavebniny Novák s.r.o.");
        r.creator = QString::fromUtf8(m.creator);
        r.version = QStringLiteral("2.04");
        r.sharedData = m.shared;
        r.sequence = id++;
        r.now = QDateTime::fromString(QLatin1String(m.when), Qt::ISODate);
        r.archivePath = backup::ChooseArchiveName(zalohy, r.now.date(), r.companyName).path;
        backup::WriteBackup(r);
    }

    ui::QtMessagePort port;
    Session session(port);
    session.dataFolder = data;
    session.companyName = QStringLiteral("DEMO");
    session.companyDisplayName = QStringLiteral("Stavebniny Novák s.r.o.");
    session.userSettings = InstallUserSettings(session);
    backup::BackupEnvironment env(session);
    env.standardFolder = zalohy;
    qint64 sequence = id;
    env.sequence = &sequence;
    ui::BackupWindows windows(port, nullptr);

    shoot(out + QStringLiteral("backup_page.png"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    backup::OpenBackupWindow(env, windows, backup::BackupWindowMode::Backup);

    // The restore page, then the choice dialog for the archive with shared data.
    shoot(out + QStringLiteral("restore_page.png"), [&](QWidget* w) {
        auto* window = static_cast<QDialog*>(w);
        shoot(out + QStringLiteral("restore_choice.png"), [window](QWidget* d) {
            static_cast<QDialog*>(d)->reject();
            QTimer::singleShot(100, window, [window] { window->reject(); });
        });
        // The archive with the shared data, so every choice is enabled.
        w->findChild<QTableWidget*>(QStringLiteral("grZalSoubory"))->setCurrentCell(1, 0);
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    backup::OpenBackupWindow(env, windows, backup::BackupWindowMode::Restore);
    std::printf("%s\n", qPrintable(out));
    return 0;
}

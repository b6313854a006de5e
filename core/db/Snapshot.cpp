/*
 * Copies an open database into a new file with the engine's online backup, inside one read
 * transaction on the source. Every exit after BEGIN succeeds ends that transaction, and every
 * result other than Written deletes the target file.
 */
#include "core/db/Snapshot.h"

#include <QFile>

#include <sqlite3.h>

#include <thread>

namespace orv::db {

namespace {

// Pages per step: small enough that progress and the abort request are
// looked at often, large enough that the per-step overhead does not count.
constexpr int kPagesPerStep = 1024;

QString engineMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

} // namespace

SnapshotResult SnapshotDatabase(Connection& source, const QString& target, const SnapshotProgress& progress,
                                QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        QFile::remove(target);
        return SnapshotResult::Failed;
    };
    if (!source.isOpen())
        return fail(QStringLiteral("databáze není otevřená"));
    // A leftover file is removed first, so the backup writes into a new database.
    QFile::remove(target);
    sqlite3* src = source.handle();
    // One read transaction for the whole copy: without it the engine would
    // start over whenever another process commits between two steps.
    if (sqlite3_exec(src, "BEGIN DEFERRED; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return fail(engineMessage(src));
    // The transaction has only read, so COMMIT just releases the read lock.
    auto endRead = [src] { sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr); };

    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString text = engineMessage(dst);
        // The handle is closed even when opening fails, as the engine may still have allocated
        // one.
        sqlite3_close(dst);
        endRead();
        return fail(text);
    }
    sqlite3_backup* copy = sqlite3_backup_init(dst, "main", src, "main");
    if (!copy) {
        const QString text = engineMessage(dst);
        sqlite3_close(dst);
        endRead();
        return fail(text);
    }
    int rc = SQLITE_OK;
    bool stopped = false;
    while (true) {
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        if (rc == SQLITE_DONE)
            break;
        // Busy and locked steps are retried every 20 ms with no limit, and no progress is reported
        // for them.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        // done is the page count minus the pages remaining: 5000 pages with 2952 remaining reports
        // 2048 of 5000.
        if (progress && !progress(sqlite3_backup_pagecount(copy) - sqlite3_backup_remaining(copy),
                                  sqlite3_backup_pagecount(copy))) {
            stopped = true;
            break;
        }
    }
    sqlite3_backup_finish(copy);
    // The text comes from the last step's code, before the handles are closed.
    const QString text = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
    const int closed = sqlite3_close(dst);
    endRead();
    if (stopped) {
        QFile::remove(target);
        return SnapshotResult::Stopped;
    }
    if (rc != SQLITE_DONE)
        return fail(text);
    if (closed != SQLITE_OK)
        return fail(QStringLiteral("kopii databáze nelze uzavřít"));
    // The final 1 of 1 marks completion; its return value is ignored.
    if (progress)
        progress(1, 1);
    return SnapshotResult::Written;
}

} // namespace orv::db

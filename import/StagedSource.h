#pragma once

#include "import/sources/Source.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace orv::importing {

// The tables the reader process wrote into a staging file, read back as any
// source.  The source owns the staging file and removes it when destroyed.
class StagedSource final : public Source {
public:
    // `fileName` is the outside file the staging file was read from, for
    // messages.
    StagedSource(QString stagingPath, QString fileName);
    ~StagedSource() override;
    StagedSource(const StagedSource&) = delete;
    StagedSource& operator=(const StagedSource&) = delete;

    bool open();
    QString stagingPath() const { return stagingPath_; }

    QString fileName() const override { return fileName_; }
    QStringList tables() const override { return tables_; }
    QString defaultTable() const override { return defaultTable_; }
    // The header choice was made when the reader process wrote the tables
    // (IsolationOptions::header); `header` here changes nothing.
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }
    QString error() const override { return error_; }

private:
    bool fail(const QString& error);
    void closeTable();

    QString stagingPath_;
    QString fileName_;
    sqlite3* db_ = nullptr;
    QStringList tables_;
    QList<bool> staged_;
    QStringList tableErrors_;
    QString defaultTable_;
    QStringList columns_;
    sqlite3_stmt* rows_ = nullptr;
    sqlite3_stmt* cells_ = nullptr;
    bool cellPending_ = false;
    QString tableError_;
    qint64 rowNumber_ = 0;
    QString error_;
    bool failed_ = false;
};

} // namespace orv::importing

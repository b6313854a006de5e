#pragma once

#include "import/sources/Source.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace orv::importing {

// An Access database (.mdb, .accdb): its user tables in the file's order,
// read through libmdb.  libmdb reads a damaged file as far as it can without
// saying so, so the file is checked to be whole pages before it opens it and
// each table must yield exactly the rows its definition counts.
class MdbSource final : public FileSource {
public:
    explicit MdbSource(QString path);
    ~MdbSource() override;

    // Checks the file's header and size and reads the list of tables.
    bool open();

    // True when the file's first bytes are those of an Access database,
    // whatever its name.
    static bool looksLikeAccess(const QString& path);

    QStringList tables() const override { return tables_; }
    QString defaultTable() const override;
    // Access tables always name their columns; the header flag does not apply.
    bool openTable(const QString& table, bool header = true) override;
    QStringList columns() const override { return columns_; }
    Read readRow(Row& row) override;
    qint64 rowNumber() const override { return rowNumber_; }

private:
    struct Database;
    struct Table;

    // The refusal, with the open file let go.
    bool fail(const QString& cause);
    bool checkFile();
    bool convert(int column, Value& value);

    std::unique_ptr<Database> database_;
    std::unique_ptr<Table> table_;
    QStringList tables_;
    QString tableName_;
    QStringList columns_;
    qint64 expectedRows_ = 0;
    qint64 rowNumber_ = 0;
    bool opened_ = false;
};

} // namespace orv::importing

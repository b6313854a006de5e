#pragma once

#include <QString>

#include <vector>

namespace orv::db {
class Connection;
}

namespace orv::schema {

// Versions of the two kinds of database this program writes.
constexpr int kSharedVersion = 4;
constexpr int kCompanyVersion = 8;

enum class ColumnType { Key, Integer, Float, Boolean, DateTime, Text, Memo, Picture };

struct Column {
    const char* name;
    ColumnType type;
    int length = 0;     // for Text: the most characters a value may have
    bool upper = false; // values are kept in upper case
};

struct Table {
    const char* name;
    std::vector<Column> columns;

    const Column* column(const QString& name) const;
};

enum class DatabaseKind { Shared, Company };

// Every table of each database with its columns, in one place.
const std::vector<Table>& sharedTables();
const std::vector<Table>& companyTables();
const std::vector<Table>& tables(DatabaseKind kind);
const Table* findTable(DatabaseKind kind, const QString& name);

// The type name the engine stores for a column type ("TEXT(50)", "BIT"...).
QString storedTypeName(const Column& column);
QString createTableSql(const Table& table);

// Creates every table and index of a fresh database and writes its version
// row.  The caller runs it inside a transaction.
void createSchema(db::Connection& connection, DatabaseKind kind);

// Creates the indexes of the company's child tables that are missing (files
// made before they existed).  They serve speed only: the version stays.
void EnsureCompanyIndexes(db::Connection& connection);

// Writes a new, empty database file of the current version: the schema, and
// for the shared database its one KonfigTab row.  Raises db::DbError.
void CreateEmptyDatabase(const QString& file, DatabaseKind kind);

} // namespace orv::schema

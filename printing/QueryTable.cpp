/*
 * Turns a database result into a MemTable in two passes: fieldFor maps each column's declared SQL
 * type to a field type and size, then build copies every row cell by cell, converting each
 * non-null value according to the field chosen for its column. The field list must be complete
 * before any row is added, because the row loop reads each column's type back from table.fields().
 */
#include "printing/QueryTable.h"

#include "core/db/Connection.h"

#include <QRegularExpression>

namespace orv::printing {

FieldDef TAdoQuery2MemTableBuilder::fieldFor(const QString& column, const QString& declaredType) {
    FieldDef f;
    f.name = column;
    const QString t = declaredType.trimmed().toUpper();
    // Upper-cased types that carry a length become Text fields of that length: "varchar(50)" gives
    // Text 50, and "NVARCHAR ( 20 )" and "TEXT(80)" also match. A bare "CHAR" with no length does
    // not match and ends up as Memo in the final branch.
    static const QRegularExpression sized(
        QStringLiteral("^(?:N?VAR)?(?:CHAR|TEXT|STRING)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    if (const auto m = sized.match(t); m.hasMatch()) {
        f.type = FieldType::Text;
        f.size = m.captured(1).toInt();
    } else if (t == u"TEXT" || t == u"LONGTEXT" || t == u"MEMO" || t.isEmpty()) {
        f.type = FieldType::Memo;
        f.size = 0;
    } else if (t == u"INTEGER" || t == u"INT" || t == u"LONG" || t == u"COUNTER") {
        f.type = FieldType::Integer;
    } else if (t == u"SMALLINT" || t == u"SHORT") {
        f.type = FieldType::SmallInt;
    } else if (t == u"BIGINT") {
        f.type = FieldType::LargeInt;
    } else if (t == u"BIT" || t == u"BOOLEAN" || t == u"YESNO") {
        f.type = FieldType::Boolean;
    } else if (t == u"DOUBLE" || t == u"REAL" || t == u"FLOAT" || t == u"SINGLE") {
        f.type = FieldType::Float;
    } else if (t == u"CURRENCY" || t == u"MONEY" || t.startsWith(QStringLiteral("DECIMAL")) ||
               t.startsWith(QStringLiteral("NUMERIC"))) {
        f.type = FieldType::Currency;
    } else if (t == u"DATETIME" || t == u"DATE") {
        f.type = FieldType::DateTime;
    } else if (t == u"BLOB" || t == u"LONGBINARY" || t == u"IMAGE") {
        f.type = FieldType::Picture;
    } else {
        f.type = FieldType::Memo;
        f.size = 0;
    }
    return f;
}

MemTable TAdoQuery2MemTableBuilder::build(const db::ResultSet& rs, const QString& tableName) {
    MemTable table(tableName);
    for (int c = 0; c < rs.columnCount(); ++c)
        table.addField(
            fieldFor(rs.columns[c], c < rs.declaredTypes.size() ? rs.declaredTypes[c] : QString()));
    table.reserve(rs.rowCount);
    for (int r = 0; r < rs.rowCount; ++r) {
        // The row is sized to the column count up front, so a null cell that is skipped below
        // keeps the value the row was created with and the cells stay in column order.
        MemTable::Row row(static_cast<std::size_t>(rs.columnCount()));
        for (int c = 0; c < rs.columnCount(); ++c) {
            const db::Field f = rs.at(r, c);
            if (f.isNull())
                continue;
            // The conversion follows the field chosen by fieldFor, so Text and Memo columns take
            // the default branch and are stored as strings, and Currency values are stored as
            // doubles.
            switch (table.fields()[static_cast<std::size_t>(c)].type) {
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::LargeInt:
                row[static_cast<std::size_t>(c)] = f.toInt();
                break;
            case FieldType::Boolean:
                row[static_cast<std::size_t>(c)] = f.toBool();
                break;
            case FieldType::Float:
            case FieldType::Currency:
                row[static_cast<std::size_t>(c)] = f.toDouble();
                break;
            case FieldType::DateTime:
                row[static_cast<std::size_t>(c)] = f.toDateTime();
                break;
            case FieldType::Picture:
                row[static_cast<std::size_t>(c)] = f.toBytes();
                break;
            default:
                row[static_cast<std::size_t>(c)] = f.toString();
            }
        }
        table.appendRow(std::move(row));
    }
    return table;
}

} // namespace orv::printing

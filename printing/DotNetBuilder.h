#pragma once

// Writer of the DataSet XML files the report program reads: the .NET DataSet
// layout with its inline XSD schema, one line per element, CR LF line ends,
// UTF-8 without a byte-order mark.

#include "printing/MemTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace orv::printing {

// "&" "<" ">" "\"" "'" as entities, then NUL as a space.
QString EscapeXml(const QString& text);
// Floating point as the files hold it: "." decimal separator, at most 15
// significant digits, no trailing zeros, exponent form ("1E-6", "1.5E20")
// below 0.00001 or beyond 15 integer digits.
QString DataSetNumber(double value);
// The schema type of a field type ("xs:string", "xs:double", ...).
QString SchemaType(FieldType type);

class TMemTable2DotNetBuilder {
public:
    // At most this many tables in one file.
    static constexpr int kMaxTables = 255;

    explicit TMemTable2DotNetBuilder(QString dataSetName);

    // Stores a copy: every field, and the rows the table's filter lets
    // through, in order.  Later changes to the source do not reach the file.
    // False (and nothing added) past kMaxTables.
    bool AddTable(const MemTable& table);
    // The child field refers to the parent field.  A unique constraint on the
    // parent field is shared by every relation to it; a new one is named "C"
    // followed by the number of constraints defined before it.
    void AddRelation(const QString& name, const QString& parentTable, const QString& parentField,
                     const QString& childTable, const QString& childField);

    // The whole file as it is written.
    QByteArray content() const;
    // Writes the file in one piece; false keeps the error text in lastError().
    bool SaveToFile(const QString& path);
    const QString& lastError() const { return m_lastError; }

    const std::vector<MemTable>& tables() const { return m_tables; }

private:
    struct Constraint {
        QString name;
        QString table;
        QString field;
    };
    struct Relation {
        QString name;
        QString constraint;
        QString childTable;
        QString childField;
    };

    QString m_name;
    std::vector<MemTable> m_tables;
    std::vector<Constraint> m_constraints;
    std::vector<Relation> m_relations;
    QString m_lastError;
};

} // namespace orv::printing

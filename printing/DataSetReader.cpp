/*
 * Parses an XML data set: a root element whose children are an optional xs:schema, which declares
 * tables, typed fields, unique keys and key references, and one element per table row. Rows go
 * into TableInProgress buffers, and unknown tables and fields are created as they appear. Only at
 * the end is each buffer turned into a MemTable. The constants kMaxDataSetTables and
 * kMaxDataSetFields stop parsing with an error naming the line. ReadDataSetFile first loads the
 * file through ReadBoundedFile under kMaxDataSetFileSize.
 */
#include "printing/DataSetReader.h"

#include "printing/BoundedFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace orv::printing {

namespace {

// Drops any namespace prefix, so "xs:int" becomes "int" and then Integer. With no colon, indexOf
// gives -1 and mid(0) keeps the whole text. Any type not listed, "string" included, becomes Memo.
FieldType typeFromSchema(QStringView type) {
    const QStringView t = type.mid(type.indexOf(QLatin1Char(':')) + 1);
    if (t == u"short")
        return FieldType::SmallInt;
    if (t == u"int" || t == u"long" || t == u"integer")
        return FieldType::Integer;
    if (t == u"unsignedShort")
        return FieldType::Word;
    if (t == u"boolean")
        return FieldType::Boolean;
    if (t == u"double" || t == u"float")
        return FieldType::Float;
    if (t == u"decimal")
        return FieldType::Currency;
    if (t == u"dateTime" || t == u"date")
        return FieldType::DateTime;
    if (t == u"base64Binary")
        return FieldType::Picture;
    return FieldType::Memo;
}

// Integer and floating-point text is trimmed before parsing, and text that does not parse yields
// 0. A Boolean is true only for "1" or "true" in any case.
QVariant parseValue(FieldType type, const QString& text) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Word:
        return text.trimmed().toLongLong();
    case FieldType::Boolean: {
        const QString t = text.trimmed();
        return t == u"1" || t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    }
    case FieldType::Float:
    case FieldType::Currency:
        return text.trimmed().toDouble();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const QString t = text.trimmed();
        // Empty text and the year-1 midnight value both become a null QVariant rather than a date.
        if (t.isEmpty() || t.startsWith(QStringLiteral("0001-01-01T00:00:00")))
            return {};
        // The first 19 characters are the date and time to the second, so fractions and any zone
        // offset are dropped and not applied. If those fail, the first 10 characters are read as a
        // date at midnight.
        QDateTime dt = QDateTime::fromString(t.left(19), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Picture:
        return QByteArray::fromBase64(text.toLatin1());
    }
    // Reached only for a type value outside the cases above.
    return text;
}

QString errorText(const QXmlStreamReader& xml, const QString& what) {
    return QStringLiteral("Datový soubor je poškozený (řádek %1): %2").arg(xml.lineNumber()).arg(what);
}

} // namespace

// Case-insensitive lookup that returns the first matching table, or nullptr when none matches.
const MemTable* DataSet::table(const QString& name) const {
    for (const MemTable& t : tables)
        if (t.name().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace {

// A table while it is read: rows are kept as they come and widened only
// once at the end, so a field first seen late costs nothing per row read
// before it.
struct TableInProgress {
    QString name;
    std::vector<FieldDef> fields;
    // Case-folded keys make "Cena" and "CENA" the same field when rows name them.
    QHash<QString, int> byName; // case-folded name -> first field of that name
    std::vector<MemTable::Row> rows;

    int fieldIndex(const QString& field) const { return byName.value(field.toCaseFolded(), -1); }
    int addField(FieldDef f) {
        const int index = static_cast<int>(fields.size());
        const QString key = f.name.toCaseFolded();
        // A later field with the same folded name still gets its own column, but name lookups
        // never reach it.
        if (!byName.contains(key)) // a repeated name keeps its first field
            byName.insert(key, index);
        fields.push_back(std::move(f));
        return index;
    }
};

} // namespace

DataSetReadResult ReadDataSet(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    DataSet ds;
    std::vector<TableInProgress> tables;
    QHash<QString, int> tableIndex;
    // Filled at each unique's end so that a later keyref can find its parent table and field
    // through "refer".
    QHash<QString, std::pair<QString, QString>> uniques; // name -> table, field
    QString limit;                                       // the limit a file went beyond

    // nullptr once the file names more tables than a data set may have.
    const auto tableFor = [&](const QString& name) -> TableInProgress* {
        auto it = tableIndex.constFind(name);
        if (it == tableIndex.cend()) {
            if (static_cast<int>(tables.size()) == kMaxDataSetTables) {
                limit = QStringLiteral("více než %1 tabulek").arg(kMaxDataSetTables);
                return nullptr;
            }
            tables.push_back(TableInProgress{name, {}, {}, {}});
            it = tableIndex.insert(name, static_cast<int>(tables.size()) - 1);
        }
        return &tables[static_cast<std::size_t>(*it)];
    };
    // Returns -1 and records the limit once the table already holds kMaxDataSetFields fields.
    const auto addField = [&](TableInProgress& table, FieldDef f) {
        if (static_cast<int>(table.fields.size()) == kMaxDataSetFields) {
            limit = QStringLiteral("tabulka %1 má více než %2 polí").arg(table.name).arg(kMaxDataSetFields);
            return -1;
        }
        return table.addField(std::move(f));
    };

    // The first start element is the root, and its name becomes the data set's name. Without one,
    // the result is either the parser's error or the "empty" message.
    if (!xml.readNextStartElement())
        return {std::nullopt, xml.hasError() ? errorText(xml, xml.errorString())
                                             : QStringLiteral("Datový soubor je prázdný.")};
    ds.name = xml.name().toString();

    while (limit.isEmpty() && xml.readNextStartElement()) {
        if (xml.name() == u"schema") {
            // element(DataSet) / complexType / choice / element(table) / complexType / sequence /
            // element(field)
            int depth = 0;
            QString currentTable;
            QString pendingUnique, pendingKeyref, pendingRefer, selector, fieldPath;
            while (limit.isEmpty() && !xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    ++depth;
                    const auto attrs = xml.attributes();
                    if (xml.name() == u"element") {
                        if (depth == 4) {
                            currentTable = attrs.value(QStringLiteral("name")).toString();
                            // Registers the table even when it later gets no fields or rows.
                            tableFor(currentTable);
                        } else if (depth == 7 && !currentTable.isEmpty()) {
                            FieldDef f;
                            f.name = attrs.value(QStringLiteral("name")).toString();
                            f.caption = attrs
                                            .value(QStringLiteral("urn:schemas-microsoft-com:xml-msdata"),
                                                   QStringLiteral("Caption"))
                                            .toString();
                            // Keeps a caption only when it differs from the field name.
                            if (f.caption == f.name)
                                f.caption.clear();
                            f.type = typeFromSchema(attrs.value(QStringLiteral("type")));
                            if (f.type == FieldType::Memo)
                                f.size = 0;
                            if (TableInProgress* table = tableFor(currentTable))
                                addField(*table, std::move(f));
                        }
                    } else if (xml.name() == u"unique") {
                        pendingUnique = attrs.value(QStringLiteral("name")).toString();
                    } else if (xml.name() == u"keyref") {
                        pendingKeyref = attrs.value(QStringLiteral("name")).toString();
                        pendingRefer = attrs.value(QStringLiteral("refer")).toString();
                    } else if (xml.name() == u"selector") {
                        // A selector ".//T" becomes "T", the table name used in uniques and
                        // relations.
                        selector =
                            attrs.value(QStringLiteral("xpath")).toString().remove(QStringLiteral(".//"));
                    } else if (xml.name() == u"field") {
                        fieldPath = attrs.value(QStringLiteral("xpath")).toString();
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    if (xml.name() == u"unique") {
                        uniques.insert(pendingUnique, {selector, fieldPath});
                        pendingUnique.clear();
                    } else if (xml.name() == u"keyref") {
                        // A refer naming no recorded unique gives an empty parent table and field.
                        // The relation holds the name, the parent table and field, then the child
                        // table and field.
                        const auto parent = uniques.value(pendingRefer);
                        ds.relations.push_back(
                            {pendingKeyref, parent.first, parent.second, selector, fieldPath});
                        pendingKeyref.clear();
                    } else if (xml.name() == u"schema" && depth == 0) {
                        break;
                    }
                    --depth;
                }
            }
            continue;
        }
        // One row of a table.
        TableInProgress* table = tableFor(xml.name().toString());
        if (!table)
            break;
        // The row is sized to the fields known now; fields added later widen only this row, at
        // 533.
        table->rows.emplace_back(table->fields.size());
        MemTable::Row& row = table->rows.back();
        int expected = 0; // fields come in schema order: try the next one before searching
        while (xml.readNextStartElement()) {
            const QString field = xml.name().toString();
            // Fields usually follow schema order, so the next expected one is compared by exact
            // name before falling back to the case-folded lookup.
            int index = expected < static_cast<int>(table->fields.size()) &&
                                table->fields[static_cast<std::size_t>(expected)].name == field
                            ? expected
                            : table->fieldIndex(field);
            if (index < 0)
                index = addField(*table, FieldDef{field, FieldType::Memo, 0, {}});
            // The field limit was reached; the outer loop stops because limit is now set.
            if (index < 0)
                break;
            expected = index + 1;
            // IncludeChildElements gathers the text of nested elements instead of failing on them.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.hasError())
                break;
            if (static_cast<std::size_t>(index) >= row.size())
                row.resize(table->fields.size());
            row[static_cast<std::size_t>(index)] =
                parseValue(table->fields[static_cast<std::size_t>(index)].type, text);
        }
        if (xml.hasError())
            break;
    }
    // Limit errors take precedence and are reported with the line where reading stopped.
    if (!limit.isEmpty())
        return {std::nullopt, errorText(xml, limit)};
    if (xml.hasError())
        return {std::nullopt, errorText(xml, xml.errorString())};
    // Fields go in before rows so that each MemTable knows its columns when rows arrive.
    ds.tables.reserve(tables.size());
    for (TableInProgress& t : tables) {
        MemTable table(t.name);
        for (FieldDef& f : t.fields)
            table.addField(std::move(f));
        table.reserve(static_cast<int>(t.rows.size()));
        for (MemTable::Row& row : t.rows)
            table.appendRow(std::move(row));
        ds.tables.push_back(std::move(table));
    }
    return {std::move(ds), {}};
}

// Size and file-type refusals come back with ReadBoundedFile's message unchanged.
DataSetReadResult ReadDataSetFile(const QString& path) {
    BoundedRead read = ReadBoundedFile(path, kMaxDataSetFileSize);
    if (!read.bytes)
        return {std::nullopt, read.error};
    return ReadDataSet(*read.bytes);
}

} // namespace orv::printing

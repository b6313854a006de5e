#include "printing/DataSetReader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace orv::printing {

namespace {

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
        if (t.isEmpty() || t.startsWith(QStringLiteral("0001-01-01T00:00:00")))
            return {};
        QDateTime dt = QDateTime::fromString(t.left(19), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Picture:
        return QByteArray::fromBase64(text.toLatin1());
    }
    return text;
}

QString errorText(const QXmlStreamReader& xml, const QString& what) {
    return QStringLiteral("Datový soubor je poškozený (řádek %1): %2").arg(xml.lineNumber()).arg(what);
}

} // namespace

const MemTable* DataSet::table(const QString& name) const {
    for (const MemTable& t : tables)
        if (t.name().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

DataSetReadResult ReadDataSet(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    DataSet ds;
    QHash<QString, int> tableIndex;
    QHash<QString, std::pair<QString, QString>> uniques; // name -> table, field

    const auto tableFor = [&](const QString& name) -> MemTable& {
        auto it = tableIndex.constFind(name);
        if (it == tableIndex.cend()) {
            ds.tables.emplace_back(name);
            it = tableIndex.insert(name, static_cast<int>(ds.tables.size()) - 1);
        }
        return ds.tables[static_cast<std::size_t>(*it)];
    };

    if (!xml.readNextStartElement())
        return {std::nullopt, xml.hasError() ? errorText(xml, xml.errorString())
                                             : QStringLiteral("Datový soubor je prázdný.")};
    ds.name = xml.name().toString();

    while (xml.readNextStartElement()) {
        if (xml.name() == u"schema") {
            // element(DataSet) / complexType / choice / element(table) / complexType / sequence /
            // element(field)
            int depth = 0;
            QString currentTable;
            QString pendingUnique, pendingKeyref, pendingRefer, selector, fieldPath;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    ++depth;
                    const auto attrs = xml.attributes();
                    if (xml.name() == u"element") {
                        if (depth == 4) {
                            currentTable = attrs.value(QStringLiteral("name")).toString();
                            tableFor(currentTable);
                        } else if (depth == 7 && !currentTable.isEmpty()) {
                            FieldDef f;
                            f.name = attrs.value(QStringLiteral("name")).toString();
                            f.caption = attrs
                                            .value(QStringLiteral("urn:schemas-microsoft-com:xml-msdata"),
                                                   QStringLiteral("Caption"))
                                            .toString();
                            if (f.caption == f.name)
                                f.caption.clear();
                            f.type = typeFromSchema(attrs.value(QStringLiteral("type")));
                            if (f.type == FieldType::Memo)
                                f.size = 0;
                            tableFor(currentTable).addField(f);
                        }
                    } else if (xml.name() == u"unique") {
                        pendingUnique = attrs.value(QStringLiteral("name")).toString();
                    } else if (xml.name() == u"keyref") {
                        pendingKeyref = attrs.value(QStringLiteral("name")).toString();
                        pendingRefer = attrs.value(QStringLiteral("refer")).toString();
                    } else if (xml.name() == u"selector") {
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
        MemTable& table = tableFor(xml.name().toString());
        const int row = table.appendRow();
        int expected = 0; // fields come in schema order: try the next one before searching
        while (xml.readNextStartElement()) {
            const QStringView field = xml.name();
            int index = expected < table.fieldCount() &&
                                table.fields()[static_cast<std::size_t>(expected)].name == field
                            ? expected
                            : table.fieldIndex(field.toString());
            if (index < 0)
                index = table.addField(field.toString(), FieldType::Memo, 0);
            expected = index + 1;
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.hasError())
                break;
            table.set(row, index, parseValue(table.fields()[static_cast<std::size_t>(index)].type, text));
        }
        if (xml.hasError())
            break;
    }
    if (xml.hasError())
        return {std::nullopt, errorText(xml, xml.errorString())};
    return {std::move(ds), {}};
}

DataSetReadResult ReadDataSetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QStringLiteral("Datový soubor %1 nelze otevřít: %2").arg(path, file.errorString())};
    return ReadDataSet(file.readAll());
}

} // namespace orv::printing

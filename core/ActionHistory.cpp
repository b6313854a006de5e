#include "core/ActionHistory.h"

#include "core/db/Statements.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orv {

namespace {

QString failureText() {
    return QStringLiteral("Při ukládání záznamu do tabulky Akce došlo k chybě: metoda \"Execute\" selhala.");
}

// The type letter keeps numbers numbers when the text is read back.
QString kindOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("n");
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return QStringLiteral("i");
    case QMetaType::Double:
        return QStringLiteral("r");
    case QMetaType::QByteArray:
        return QStringLiteral("b");
    default:
        return QStringLiteral("t");
    }
}

} // namespace

SnapshotTable SnapshotOf(const QString& name, const db::ResultSet& rs) {
    SnapshotTable t;
    t.name = name;
    t.columns = rs.columns;
    t.types = rs.declaredTypes;
    t.rows.reserve(static_cast<std::size_t>(rs.rowCount));
    for (int r = 0; r < rs.rowCount; ++r) {
        std::vector<QVariant> row;
        row.reserve(static_cast<std::size_t>(rs.columnCount()));
        for (int c = 0; c < rs.columnCount(); ++c) {
            const db::Field f = rs.at(r, c);
            switch (f.type()) {
            case db::StorageType::Null:
                row.emplace_back();
                break;
            case db::StorageType::Integer:
                row.emplace_back(f.toInt());
                break;
            case db::StorageType::Real:
                row.emplace_back(f.toDouble());
                break;
            case db::StorageType::Blob:
                row.emplace_back(f.toBytes());
                break;
            case db::StorageType::Text:
                row.emplace_back(f.toString());
                break;
            }
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

QString SnapshotText(const SnapshotTable& table) {
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("table"));
    w.writeAttribute(QStringLiteral("name"), table.name);
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        w.writeStartElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("name"), table.columns[c]);
        w.writeAttribute(QStringLiteral("type"), c < table.types.size() ? table.types[c] : QString());
        w.writeEndElement();
    }
    for (const auto& row : table.rows) {
        w.writeStartElement(QStringLiteral("row"));
        for (const QVariant& v : row) {
            w.writeStartElement(QStringLiteral("v"));
            const QString kind = kindOf(v);
            w.writeAttribute(QStringLiteral("k"), kind);
            if (kind == QLatin1String("r"))
                w.writeCharacters(QString::number(v.toDouble(), 'g', 17));
            else if (kind == QLatin1String("b"))
                w.writeCharacters(QString::fromLatin1(v.toByteArray().toBase64()));
            else if (kind != QLatin1String("n"))
                w.writeCharacters(v.toString());
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

std::optional<SnapshotTable> ReadSnapshot(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    SnapshotTable t;
    QXmlStreamReader r(text);
    bool inTable = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = r.name();
        if (name == QLatin1String("table")) {
            t.name = r.attributes().value(QStringLiteral("name")).toString();
            inTable = true;
        } else if (name == QLatin1String("column")) {
            t.columns << r.attributes().value(QStringLiteral("name")).toString();
            t.types << r.attributes().value(QStringLiteral("type")).toString();
        } else if (name == QLatin1String("row")) {
            t.rows.emplace_back();
        } else if (name == QLatin1String("v") && !t.rows.empty()) {
            const QString kind = r.attributes().value(QStringLiteral("k")).toString();
            const QString value = r.readElementText();
            std::vector<QVariant>& row = t.rows.back();
            if (kind == QLatin1String("n"))
                row.emplace_back();
            else if (kind == QLatin1String("i"))
                row.emplace_back(value.toLongLong());
            else if (kind == QLatin1String("r"))
                row.emplace_back(value.toDouble());
            else if (kind == QLatin1String("b"))
                row.emplace_back(QByteArray::fromBase64(value.toLatin1()));
            else
                row.emplace_back(value);
        }
    }
    if (r.hasError() || !inTable)
        return std::nullopt;
    return t;
}

bool AddAction(db::Connection& agenda, const HistoryEntry& e, MessagePort& port) {
    const QDateTime when = e.when.isValid() ? e.when : QDateTime::currentDateTime();
    const db::Params params{
        {QStringLiteral("ObjectType"), static_cast<int>(e.object)},
        {QStringLiteral("ObjectID"), e.objectId},
        {QStringLiteral("ActionType"), static_cast<int>(e.action)},
        {QStringLiteral("UserID"), e.userId},
        {QStringLiteral("UserName"), e.userName},
        {QStringLiteral("ActionDate"), when},
        {QStringLiteral("Description"), e.description},
        {QStringLiteral("ActionData1"), e.header ? SnapshotText(*e.header) : QStringLiteral("")},
        {QStringLiteral("ActionData2"), e.items ? SnapshotText(*e.items) : QStringLiteral("")},
    };
    return db::ExecuteStatement(
               agenda,
               QStringLiteral(
                   "INSERT INTO Akce (ObjectType, ObjectID, ActionType, UserID, UserName, ActionDate, "
                   "Description, ActionData1, ActionData2) VALUES (:ObjectType, :ObjectID, "
                   ":ActionType, :UserID, :UserName, :ActionDate, :Description, :ActionData1, "
                   ":ActionData2)"),
               params, port, failureText()) > 0;
}

void DeleteActions(db::Connection& agenda, HistoryObject object, qint64 objectId) {
    agenda.execute(
        QStringLiteral("DELETE FROM Akce WHERE (ObjectID = :ObjectID) AND (ObjectType = :ObjectType)"),
        {{QStringLiteral("ObjectID"), objectId}, {QStringLiteral("ObjectType"), static_cast<int>(object)}});
}

} // namespace orv

#include "core/ActionHistory.h"

#include "core/db/OleDate.h"
#include "core/db/Statements.h"

#include <QXmlStreamReader>

#include <charconv>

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

namespace {

// XML 1.0 cannot carry these characters even escaped.
bool xmlSafe(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

// Escapes markup, and line ends so that the reader's line-end normalisation keeps \r.
void appendEscaped(QString& out, const QString& text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        case u'\n':
            out += QLatin1String("&#10;");
            break;
        case u'\t':
            out += QLatin1String("&#9;");
            break;
        default:
            out += c;
        }
    }
}

void appendDouble(QString& out, double v) {
    // The shortest text that reads back as the same double.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out += QLatin1String(buffer, static_cast<qsizetype>(r.ptr - buffer));
}

} // namespace

// Written by hand rather than with QXmlStreamWriter: a detailed history entry
// of a large offer is written with every save, inside its transaction.
QString SnapshotText(const SnapshotTable& table) {
    QString out;
    out.reserve(
        static_cast<qsizetype>(64 + table.columns.size() * 40 +
                               table.rows.size() * static_cast<std::size_t>(table.columns.size()) * 24));
    out += QLatin1String("<table name=\"");
    appendEscaped(out, table.name);
    out += QLatin1String("\">");
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        out += QLatin1String("<column name=\"");
        appendEscaped(out, table.columns[c]);
        out += QLatin1String("\" type=\"");
        appendEscaped(out, c < table.types.size() ? table.types[c] : QString());
        out += QLatin1String("\"/>");
    }
    for (const auto& row : table.rows) {
        out += QLatin1String("<row>");
        for (const QVariant& v : row) {
            const QString kind = kindOf(v);
            if (kind == QLatin1String("n")) {
                out += QLatin1String("<v k=\"n\"/>");
            } else if (kind == QLatin1String("i")) {
                out += QLatin1String("<v k=\"i\">") + QString::number(v.toLongLong()) + QLatin1String("</v>");
            } else if (kind == QLatin1String("r")) {
                out += QLatin1String("<v k=\"r\">");
                appendDouble(out, v.toDouble());
                out += QLatin1String("</v>");
            } else if (kind == QLatin1String("b")) {
                out += QLatin1String("<v k=\"b\">") + QString::fromLatin1(v.toByteArray().toBase64()) +
                       QLatin1String("</v>");
            } else {
                const QString text = v.toString();
                if (xmlSafe(text)) {
                    out += QLatin1String("<v k=\"t\">");
                    appendEscaped(out, text);
                } else {
                    out += QLatin1String("<v k=\"u\">") + QString::fromLatin1(text.toUtf8().toBase64());
                }
                out += QLatin1String("</v>");
            }
        }
        out += QLatin1String("</row>");
    }
    out += QLatin1String("</table>");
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
            else if (kind == QLatin1String("u"))
                row.emplace_back(QString::fromUtf8(QByteArray::fromBase64(value.toLatin1())));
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

QString HistoryActionText(HistoryAction action) {
    return action == HistoryAction::Created ? QStringLiteral("Přidání") : QStringLiteral("Změna");
}

void THistoryAction::OpenList(HistoryObject object, qint64 objectId) {
    const db::ResultSet rs = m_agenda.select(
        QStringLiteral(
            "SELECT ID, ActionType, UserName, ActionDate, Description FROM Akce WHERE (ObjectID = ") +
        QString::number(objectId) + QStringLiteral(") AND (ObjectType = ") +
        QString::number(static_cast<int>(object)) + QStringLiteral(") ORDER BY ID ASC"));
    m_actions.clear();
    m_actions.reserve(static_cast<std::size_t>(rs.rowCount));
    for (int r = 0; r < rs.rowCount; ++r) {
        HistoryListRow row;
        row.id = rs.at(r, 0).toInt();
        row.action = rs.at(r, 1).toInt() == 0 ? HistoryAction::Created : HistoryAction::Changed;
        row.userName = rs.at(r, 2).toString();
        if (!rs.at(r, 3).isNull())
            row.when = db::fromOleDate(rs.at(r, 3).toDouble());
        row.description = rs.at(r, 4).toString();
        m_actions.push_back(std::move(row));
    }
}

HistorySnapshot THistoryAction::LoadSnapshot(qint64 actionId) {
    HistorySnapshot snapshot;
    const db::ResultSet rs = m_agenda.select(
        QStringLiteral("SELECT ActionData1, ActionData2 FROM Akce WHERE ID = ") + QString::number(actionId));
    if (rs.rowCount == 0)
        return snapshot;
    snapshot.header = ReadSnapshot(rs.at(0, 0).toString());
    snapshot.items = ReadSnapshot(rs.at(0, 1).toString());
    return snapshot;
}

bool ShowHistory(db::Connection& agenda, HistoryView& view, HistoryObject object, qint64 objectId) {
    THistoryAction history(agenda);
    history.OpenList(object, objectId);
    return view.showHistory(history);
}

} // namespace orv

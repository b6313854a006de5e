/*
 * Turns in-memory tables into one DataSet XML text and writes it to disk. AddTable and AddRelation
 * only collect copies of tables and the constraint and relation records. Nothing is formatted
 * until content(), which emits the declaration, an inline schema built from every table's fields,
 * the unique and keyref entries, and then one element per row, with valueText formatting each
 * value by its field type. SaveToFile calls content() and writes the UTF-8 bytes in one piece.
 * EscapeXml, DataSetNumber and SchemaType are also used outside this class.
 */
#include "printing/DotNetBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QTime>

#include <cmath>
#include <cstdio>

namespace orv::printing {

namespace {

// Written for every date, time or date-time value that counts as empty, so such a value still has
// an element, which the reader turns back into a null.
const QString kZeroDate = QStringLiteral("0001-01-01T00:00:00");

// Every line break inside a value is written as CR LF, like the lines.
QString withCrLf(const QString& text) {
    // Most values hold no line break and are returned as they are, without building a new string.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    // The 8 extra characters leave room for a few added CRs before the string has to grow.
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Every CR, LF or CR LF becomes one CR LF: "a\r\nb", "a\nb" and "a\rb" all give "a\r\nb".
        // The LF of a pair is skipped so that it is not doubled.
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Brings each accepted value to a QDateTime. A null stays invalid, a QDate gets midnight, a QTime
// is placed on the first day of year 1, and anything else goes through QVariant's own conversion.
QDateTime asDateTime(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1, 1, 1), v.toTime());
    return v.toDateTime();
}

// Formats one value as element text. By type, a null gives an empty text, 0, "0" or the zero date,
// so numeric, boolean and date elements are not left empty; only text and pictures can be.
QString valueText(const FieldDef& field, const QVariant& v) {
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo:
        // Only text is escaped, because digits, dates and Base64 hold none of the characters
        // EscapeXml changes.
        return v.isNull() ? QString() : EscapeXml(withCrLf(v.toString()));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Word:
        return QString::number(v.isNull() ? 0 : v.toLongLong());
    case FieldType::Boolean:
        // Written as "1" or "0", and a null counts as false.
        return (!v.isNull() && v.toBool()) ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
        // Currency goes through the same double formatting as Float, with up to 15 significant
        // digits.
        return DataSetNumber(v.isNull() ? 0.0 : v.toDouble());
    case FieldType::Date: {
        const QDateTime dt = asDateTime(v);
        // Both fixed dates tested here count as no date, as does a null or invalid value. A real
        // date is written as yyyy-MM-dd only, with no time part.
        if (!dt.isValid() || dt.date() == QDate(1899, 12, 30) || dt.date() == QDate(1, 1, 1))
            return kZeroDate;
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    case FieldType::Time: {
        const QDateTime dt = asDateTime(v);
        if (!dt.isValid())
            return kZeroDate;
        // A time keeps hours, minutes and seconds and is placed on the first day of year 1, so
        // 14:05:09 gives "0001-01-01T14:05:09".
        return QStringLiteral("0001-01-01T") + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case FieldType::DateTime: {
        const QDateTime dt = asDateTime(v);
        // Only midnight on the fixed date counts as empty here. That date with any other time is
        // written in full.
        if (!dt.isValid() || (dt.date() == QDate(1899, 12, 30) && dt.time() == QTime(0, 0)))
            return kZeroDate;
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    }
    case FieldType::Picture:
        // The raw bytes in Base64. content() leaves out a picture element whose bytes are empty
        // before this is reached.
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace

// Builds a new string one character at a time, turning the five XML special characters into
// entities: a<b & "c" gives a&lt;b &amp; &quot;c&quot;. The same function serves names, captions
// and text values, including attribute values, which is why both kinds of quote are escaped.
QString EscapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        // NUL is written as a space because XML text cannot carry it.
        case 0:
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds the text from the value's %e form. For 1234.5, "1.23450000000000e+03" gives exponent 3
// and digits "123450000000000", which are trimmed to "12345"; with 4 integer digits the result is
// "1234.5". For 0.00001 the exponent is -5 and the form stays plain, "0.00001". For 0.000001 the
// exponent is -6 and the result is "1E-6".
QString DataSetNumber(double value) {
    // NaN and the infinities are written as "0", the same as zero itself.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // 15 significant digits, then the shortest form of them.
    char buf[64];
    // Fourteen digits after the point plus the one before it give the 15 significant digits.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString sci = QString::fromLatin1(buf);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    int exponent = sci.mid(e + 1).toInt();
    QString mantissa = sci.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    // Drops the decimal separator at index 1, so only the digits remain.
    QString digits = mantissa.left(1) + mantissa.mid(2); // without the point
    // Trailing zeros are removed but at least one digit is kept, so "1.00000000000000" ends as
    // "1".
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text;
    // Exponent form is used for values below 1E-5 or with 16 or more integer digits; 1.5e20 gives
    // "1.5E20".
    if (exponent < -5 || exponent >= 15) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // For exponent -3 and digits "25" this gives "0.0025", with two zeros filling the places
        // before the first digit.
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const int integerDigits = exponent + 1;
        // When every digit lies before the point, zeros fill the rest: 1.2e5 has digits "12" and
        // gives "120000".
        if (digits.size() <= integerDigits) {
            text = digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
        } else {
            text = digits.left(integerDigits) + QLatin1Char('.') + digits.mid(integerDigits);
        }
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Picks the XSD type written for a field in the schema. Several field types share one XSD type,
// and the final return covers a value outside the enumeration.
QString SchemaType(FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("xs:string");
    case FieldType::SmallInt:
        return QStringLiteral("xs:short");
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return QStringLiteral("xs:int");
    case FieldType::Word:
        return QStringLiteral("xs:unsignedShort");
    case FieldType::Boolean:
        return QStringLiteral("xs:boolean");
    case FieldType::Float:
        return QStringLiteral("xs:double");
    case FieldType::Currency:
        return QStringLiteral("xs:decimal");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QStringLiteral("xs:dateTime");
    case FieldType::Picture:
        return QStringLiteral("xs:base64Binary");
    }
    return QStringLiteral("xs:string");
}

// The name is kept as given and escaped only when content() writes it.
TMemTable2DotNetBuilder::TMemTable2DotNetBuilder(QString dataSetName) : m_name(std::move(dataSetName)) {}

// The copy is taken now, so later changes to the source table do not reach the file. The copy gets
// no filter, so every row it holds is written, and those are exactly the source's visible rows. A
// table is refused when 255 are already held.
bool TMemTable2DotNetBuilder::AddTable(const MemTable& table) {
    if (static_cast<int>(m_tables.size()) >= kMaxTables)
        return false;
    MemTable copy(table.name());
    for (const FieldDef& f : table.fields())
        copy.addField(f);
    const std::vector<int> rows = table.visibleRows();
    copy.reserve(static_cast<int>(rows.size()));
    for (int r : rows)
        copy.appendRow(table.rows()[static_cast<std::size_t>(r)]);
    m_tables.push_back(std::move(copy));
    return true;
}

// Looks for an existing constraint on the same parent table and field, comparing with case. If
// none exists, it adds one named from the current count, so the first is "C0" and the next "C1".
// The relation keeps only the constraint's name, which its keyref refers to.
void TMemTable2DotNetBuilder::AddRelation(const QString& name, const QString& parentTable,
                                          const QString& parentField, const QString& childTable,
                                          const QString& childField) {
    QString constraint;
    for (const Constraint& c : m_constraints)
        if (c.table == parentTable && c.field == parentField)
            constraint = c.name;
    if (constraint.isEmpty()) {
        constraint = QStringLiteral("C") + QString::number(m_constraints.size());
        m_constraints.push_back({constraint, parentTable, parentField});
    }
    m_relations.push_back({name, constraint, childTable, childField});
}

// Builds the whole file as one string, ends every line with CR LF through the line helper, and
// converts the result to UTF-8 at the end. The data set name serves as both the root element and
// the schema id.
QByteArray TMemTable2DotNetBuilder::content() const {
    const QString name = EscapeXml(m_name);
    QString out;
    const auto line = [&out](const QString& text) {
        out += text;
        out += QStringLiteral("\r\n");
    };
    line(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    line(QLatin1Char('<') + name + QLatin1Char('>'));
    line(QStringLiteral("<xs:schema id=\"%1\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">")
             .arg(name));
    line(QStringLiteral("<xs:element name=\"%1\" msdata:IsDataSet=\"true\" msdata:UseCurrentLocale=\"true\">")
             .arg(name));
    line(QStringLiteral("<xs:complexType>"));
    line(QStringLiteral("<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"));
    // Each table becomes a schema element whose sequence lists every field with minOccurs 0, which
    // lets a row leave a field out.
    for (const MemTable& t : m_tables) {
        line(QStringLiteral("<xs:element name=\"%1\">").arg(EscapeXml(t.name())));
        line(QStringLiteral("<xs:complexType>"));
        line(QStringLiteral("<xs:sequence>"));
        for (const FieldDef& f : t.fields())
            line(QStringLiteral("<xs:element name=\"") + EscapeXml(f.name) +
                 QStringLiteral("\" msdata:Caption=\"") + EscapeXml(f.displayLabel()) +
                 QStringLiteral("\" type=\"") + SchemaType(f.type) + QStringLiteral("\" minOccurs=\"0\" />"));
        line(QStringLiteral("</xs:sequence>"));
        line(QStringLiteral("</xs:complexType>"));
        line(QStringLiteral("</xs:element>"));
    }
    line(QStringLiteral("</xs:choice>"));
    line(QStringLiteral("</xs:complexType>"));
    // Constraints are written before keyrefs, so each refer name points to a unique declared
    // earlier in the same schema.
    for (const Constraint& c : m_constraints) {
        line(QStringLiteral("<xs:unique name=\"%1\">").arg(EscapeXml(c.name)));
        line(QStringLiteral("<xs:selector xpath=\".//%1\" />").arg(EscapeXml(c.table)));
        line(QStringLiteral("<xs:field xpath=\"%1\" />").arg(EscapeXml(c.field)));
        line(QStringLiteral("</xs:unique>"));
    }
    for (const Relation& r : m_relations) {
        line(QStringLiteral("<xs:keyref name=\"%1\" refer=\"%2\">")
                 .arg(EscapeXml(r.name), EscapeXml(r.constraint)));
        line(QStringLiteral("<xs:selector xpath=\".//%1\" />").arg(EscapeXml(r.childTable)));
        line(QStringLiteral("<xs:field xpath=\"%1\" />").arg(EscapeXml(r.childField)));
        line(QStringLiteral("</xs:keyref>"));
    }
    line(QStringLiteral("</xs:element>"));
    line(QStringLiteral("</xs:schema>"));
    for (const MemTable& t : m_tables) {
        const QString open = QLatin1Char('<') + EscapeXml(t.name()) + QLatin1Char('>');
        const QString close = QStringLiteral("</") + EscapeXml(t.name()) + QLatin1Char('>');
        // Field names are escaped once per table rather than once per value.
        std::vector<QString> names;
        for (const FieldDef& f : t.fields())
            names.push_back(EscapeXml(f.name));
        for (const MemTable::Row& row : t.rows()) {
            line(open);
            for (std::size_t i = 0; i < names.size(); ++i) {
                const FieldDef& f = t.fields()[i];
                // An empty picture is left out of the row, and the reader takes a missing element
                // as null.
                if (f.type == FieldType::Picture && row[i].toByteArray().isEmpty())
                    continue;
                // The opening tag and the value go onto the current line without a break, and the
                // closing tag ends it, so each value takes one line. A multi-line text spans
                // several lines because its breaks have become CR LF.
                out += QLatin1Char('<') + names[i] + QLatin1Char('>');
                out += valueText(f, row[i]);
                line(QStringLiteral("</") + names[i] + QLatin1Char('>'));
            }
            line(close);
        }
    }
    line(QStringLiteral("</") + name + QLatin1Char('>'));
    return out.toUtf8();
}

// Clears the previous error first, so lastError() describes only the latest call. QSaveFile writes
// to a temporary file and puts it in place only on commit(), so a failed open, a short write or a
// failed commit leaves any existing file at the path unchanged. Each failure records a Czech
// message with the path and Qt's error text.
bool TMemTable2DotNetBuilder::SaveToFile(const QString& path) {
    m_lastError.clear();
    const auto fail = [&](const QString& message) {
        m_lastError = QStringLiteral("Při ukládání souboru %1 došlo k chybě. %2").arg(path, message);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = content();
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace orv::printing

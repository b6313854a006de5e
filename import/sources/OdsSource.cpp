#include "import/sources/OdsSource.h"

#include "import/sources/Limits.h"
#include "import/sources/ZipPart.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <cmath>

namespace orv::importing {

namespace {

const QString kContent = QStringLiteral("content.xml");
constexpr char kMediaType[] = "application/vnd.oasis.opendocument.spreadsheet";

// An OpenDocument file names its kind in its first entry; a text document
// or a template is as much a zip with content.xml as a spreadsheet is.
bool isSpreadsheet(zip_t* zip) {
    const QByteArray type = readShortEntry(zip, "mimetype", 200);
    return type.isNull() ? zip_name_locate(zip, "content.xml", 0) >= 0 : type == kMediaType;
}

// OpenDocument attributes are told by their local name; the prefixes vary
// between writers.
QStringView attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return a.value();
    return {};
}

// A repeat count: 1 when absent, and never past the ceiling plus one, so
// a hostile count neither overflows nor expands.
qint64 repeatOf(QStringView text, qint64 ceiling) {
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < 1)
        return 1;
    return qMin(n, ceiling + 1);
}

bool isTextElement(QStringView name) {
    return name == u"p" || name == u"h";
}

} // namespace

OdsSource::OdsSource(QString path) : FileSource(std::move(path)) {}

OdsSource::~OdsSource() = default;

bool OdsSource::failPart(const XmlPart& xml) {
    return fail(xml.cause().isEmpty() ? QStringLiteral("část %1 je poškozená.").arg(xml.name) : xml.cause());
}

bool OdsSource::open() {
    if (opened_ || failed_)
        return opened_;
    const QString notOds = QStringLiteral("soubor není tabulka ve formátu .ods.");
    QString cause;
    zip_t* zip = openWorkbookArchive(path_, notOds, cause);
    if (!zip)
        return fail(cause);
    zip_ = std::make_unique<ZipArchive>();
    zip_->zip = zip;
    if (!isSpreadsheet(zip) || zip_name_locate(zip, "content.xml", 0) < 0)
        return fail(notOds);
    if (!readSheetNames() || !readActiveSheet())
        return false;
    opened_ = true;
    return true;
}

bool OdsSource::looksLikeSpreadsheet(const QString& path) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const bool found = isSpreadsheet(zip) && zip_name_locate(zip, "content.xml", 0) >= 0;
    zip_discard(zip);
    return found;
}

bool OdsSource::readSheetNames() {
    XmlPart xml(kContent);
    if (!xml.open(zip_->zip))
        return failPart(xml);
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(xml);
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement && xml.xml.name() == u"table") {
            sheets_.append(attribute(xml.xml.attributes(), u"name").toString());
            // Its rows are read when the sheet is opened.
            if (!xml.skipElement())
                return failPart(xml);
        }
    }
    if (sheets_.isEmpty())
        return fail(QStringLiteral("sešit neobsahuje žádný list."));
    return true;
}

// The sheet the file was saved on, from its view settings.
bool OdsSource::readActiveSheet() {
    active_ = sheets_.constFirst();
    XmlPart xml(QStringLiteral("settings.xml"));
    if (!xml.open(zip_->zip))
        return failPart(xml);
    if (!xml.exists())
        return true;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(xml);
        if (token == QXmlStreamReader::EndDocument)
            return true;
        if (token == QXmlStreamReader::StartElement && xml.xml.name() == u"config-item" &&
            attribute(xml.xml.attributes(), u"name") == u"ActiveTable") {
            QString name;
            if (!xml.readText(name, limits::kMaxCellBytes))
                return failPart(xml);
            if (sheets_.contains(name))
                active_ = name;
            return true;
        }
    }
}

QString OdsSource::defaultTable() const {
    return active_;
}

bool OdsSource::openTable(const QString& table, bool header) {
    if (!opened_ || failed_)
        return false;
    if (!sheets_.contains(table))
        return fail(QStringLiteral("list \"%1\" v sešitu není.").arg(table));
    content_ = std::make_unique<XmlPart>(kContent);
    if (!content_->open(zip_->zip))
        return failPart(*content_);
    for (;;) {
        const QXmlStreamReader::TokenType token = content_->next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(*content_);
        if (token == QXmlStreamReader::EndDocument)
            return fail(QStringLiteral("list \"%1\" v sešitu není.").arg(table));
        if (token == QXmlStreamReader::StartElement && content_->xml.name() == u"table") {
            if (attribute(content_->xml.attributes(), u"name") == table)
                break;
            if (!content_->skipElement())
                return failPart(*content_);
        }
    }
    header_ = header;
    columns_.clear();
    rowNumber_ = 0;
    parsedTo_ = nextRow_ = 1;
    rowsRead_ = 0;
    sheetDone_ = false;
    pending_ = false;
    if (!header)
        return true;

    Row first;
    qint64 number = 0, repeat = 0;
    const Parsed parsed = parseRow(first, number, repeat);
    if (parsed == Parsed::Failed)
        return false;
    if (parsed == Parsed::End)
        return fail(QStringLiteral("list \"%1\" neobsahuje žádné řádky.").arg(table));
    columns_ = sheetColumnNames(first);
    rowNumber_ = number;
    nextRow_ = number + 1;
    if (repeat > 1) {
        // The same row again below the header is data.
        pending_ = true;
        pendingRow_ = first;
        pendingNumber_ = number + 1;
        pendingRepeat_ = repeat - 1;
    }
    return true;
}

Source::Read OdsSource::readRow(Row& row) {
    if (!content_ || failed_)
        return Read::Failed;
    if (!pending_) {
        const Parsed parsed = parseRow(pendingRow_, pendingNumber_, pendingRepeat_);
        if (parsed == Parsed::Failed)
            return Read::Failed;
        if (parsed == Parsed::End)
            return Read::End;
        pending_ = true;
    }
    if (++rowsRead_ > limits::kMaxRows) {
        fail(QStringLiteral("list má více než %1 řádků.").arg(limits::kMaxRows));
        return Read::Failed;
    }
    // Empty rows between filled ones are still rows to whoever reads by
    // position.
    if (nextRow_ < pendingNumber_) {
        row.clear();
    } else {
        row = pendingRow_;
        if (--pendingRepeat_ == 0)
            pending_ = false;
    }
    rowNumber_ = nextRow_++;
    if (header_)
        row.resize(columns_.size());
    return Read::Row;
}

// The next row holding a value; the empty ones before it only move the
// count on.
OdsSource::Parsed OdsSource::parseRow(Row& row, qint64& number, qint64& repeat) {
    XmlPart& xml = *content_;
    const qint64 ceiling = qint64(limits::kMaxRows);
    while (!sheetDone_) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid) {
            failPart(xml);
            return Parsed::Failed;
        }
        if (token == QXmlStreamReader::EndDocument ||
            (token == QXmlStreamReader::EndElement && xml.xml.name() == u"table")) {
            sheetDone_ = true;
            break;
        }
        if (token != QXmlStreamReader::StartElement || xml.xml.name() != u"table-row")
            continue;
        const qint64 rows = repeatOf(attribute(xml.xml.attributes(), u"number-rows-repeated"), ceiling);
        row.clear();
        qint64 emptyBefore = 0;
        std::size_t rowBytes = 0;
        for (;;) {
            const QXmlStreamReader::TokenType inner = xml.next();
            if (inner == QXmlStreamReader::Invalid) {
                failPart(xml);
                return Parsed::Failed;
            }
            if (inner == QXmlStreamReader::EndElement)
                break;
            if (inner != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.xml.name();
            bool ok = true;
            if (name == u"table-cell" || name == u"covered-table-cell") {
                const qint64 cells = repeatOf(attribute(xml.xml.attributes(), u"number-columns-repeated"),
                                              qint64(limits::kMaxColumns));
                ok = parseCell(row, cells, emptyBefore, rowBytes);
            } else {
                ok = xml.skipElement();
            }
            if (!ok) {
                if (!failed_)
                    failPart(xml);
                return Parsed::Failed;
            }
        }
        const qint64 start = parsedTo_;
        parsedTo_ = qMin(parsedTo_ + rows, ceiling + 2);
        if (row.isEmpty())
            continue;
        if (start > ceiling) {
            fail(QStringLiteral("list má více než %1 řádků.").arg(limits::kMaxRows));
            return Parsed::Failed;
        }
        number = start;
        repeat = rows;
        return Parsed::Row;
    }
    return Parsed::End;
}

bool OdsSource::parseCell(Row& row, qint64 repeat, qint64& emptyBefore, std::size_t& rowBytes) {
    XmlPart& xml = *content_;
    const QXmlStreamAttributes a = xml.xml.attributes();
    const QString type = attribute(a, u"value-type").toString();
    const QString number = attribute(a, u"value").toString();
    const QString date = attribute(a, u"date-value").toString();
    const QString boolean = attribute(a, u"boolean-value").toString();
    const QStringView stringValue = attribute(a, u"string-value");
    const bool hasStringValue = !stringValue.isNull();
    QString given = stringValue.toString();

    // The shown text: paragraphs on their own lines, spaces and tabs kept,
    // notes left out.
    QString text;
    int depth = 0, inText = 0, paragraphs = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return false;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.xml.name();
            if (name == u"annotation") {
                if (!xml.skipElement())
                    return false;
                continue;
            }
            ++depth;
            if (isTextElement(name)) {
                if (paragraphs++ > 0)
                    text += u'\n';
                ++inText;
            } else if (name == u"s") {
                text += QString(
                    repeatOf(attribute(xml.xml.attributes(), u"c"), qint64(limits::kMaxCellBytes)), u' ');
            } else if (name == u"tab") {
                text += u'\t';
            } else if (name == u"line-break") {
                text += u'\n';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                break;
            if (isTextElement(xml.xml.name()))
                --inText;
        } else if (token == QXmlStreamReader::Characters && inText > 0) {
            text += xml.xml.text();
        }
        if (std::size_t(text.size()) > limits::kMaxCellBytes)
            return fail(QStringLiteral("řádek %1 má buňku delší než %2 znaků.")
                            .arg(parsedTo_)
                            .arg(limits::kMaxCellBytes));
    }

    Value value;
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double n = number.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n))
            return fail(QStringLiteral("řádek %1 má buňku bez platného čísla (%2).")
                            .arg(parsedTo_)
                            .arg(number.left(40)));
        value = Value::number(n);
    } else if (type == u"date") {
        const std::optional<Value> when = Value::isoDate(date);
        value = when ? *when : (text.isEmpty() ? Value() : Value::text(text));
    } else if (type == u"boolean") {
        value = Value::boolean(boolean.trimmed() == u"true");
    } else {
        const QString& shown = hasStringValue ? given : text;
        if (!shown.isEmpty())
            value = Value::text(shown);
    }

    if (value.isEmpty()) {
        emptyBefore = qMin(emptyBefore + repeat, qint64(limits::kMaxColumns) + 1);
        return true;
    }
    if (row.size() + emptyBefore + repeat > qint64(limits::kMaxColumns))
        return fail(
            QStringLiteral("řádek %1 má více než %2 sloupců.").arg(parsedTo_).arg(limits::kMaxColumns));
    rowBytes += std::size_t(qMax(text.size(), given.size())) * std::size_t(repeat);
    if (rowBytes > limits::kMaxRowBytes)
        return fail(
            QStringLiteral("řádek %1 je delší než %2 bajtů.").arg(parsedTo_).arg(limits::kMaxRowBytes));
    for (; emptyBefore > 0; --emptyBefore)
        row.append(Value());
    for (qint64 i = 0; i < repeat; ++i)
        row.append(value);
    return true;
}

} // namespace orv::importing

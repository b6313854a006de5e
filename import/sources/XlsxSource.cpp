#include "import/sources/XlsxSource.h"

#include "import/sources/Limits.h"
#include "import/sources/ZipPart.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cmath>

namespace orv::importing {

namespace {

// Shared strings held in memory; a workbook has at most one per cell.
constexpr qsizetype kMaxSharedStrings = 4 * 1024 * 1024;
// The last serial a date can have (31 December 9999).
constexpr double kMaxSerial = 2958465.0;

QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target relative to the part that names it, or absolute
// from the archive's root.
QString resolveTarget(const QString& fromPart, const QString& target) {
    QString path = target.startsWith(u'/') ? target.mid(1) : folderOf(fromPart) + u'/' + target;
    path = QDir::cleanPath(path);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

QString relationshipsOf(const QString& part) {
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// The relationship id of a sheet sits in a namespace whose prefix varies
// between writers; its local name does not.
QString relationshipId(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// Whether a custom number format shows a date or time: it has day, month,
// year or hour letters outside quoted text, escapes and [..] sections.
bool isDateCode(const QString& code) {
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            if (c == u';')
                return false;
            const char16_t l = c.toLower().unicode();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h')
                return true;
        }
    }
    return false;
}

// Column index from 0 of a reference such as "AB12"; -1 when it has none.
qint64 columnOf(QStringView ref) {
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = QChar(ref[i]).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
        if (column > qint64(limits::kMaxColumns))
            return qint64(limits::kMaxColumns);
    }
    return i == 0 ? -1 : column - 1;
}

QDateTime serialToDate(double serial, bool date1904) {
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        // The 1900 system counts a 29 February 1900 that never was.
        base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

} // namespace

XlsxSource::XlsxSource(QString path) : FileSource(std::move(path)) {}

XlsxSource::~XlsxSource() = default;

bool XlsxSource::failPart(const XmlPart& xml) {
    return fail(xml.cause().isEmpty() ? QStringLiteral("část %1 je poškozená.").arg(xml.name) : xml.cause());
}

bool XlsxSource::looksLikeWorkbook(const QString& path) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const bool found = zip_name_locate(zip, "xl/workbook.xml", 0) >= 0;
    zip_discard(zip);
    return found;
}

bool XlsxSource::open() {
    if (opened_ || failed_)
        return opened_;
    QString cause;
    zip_t* zip =
        openWorkbookArchive(path_, QStringLiteral("soubor není sešit Excelu ve formátu .xlsx."), cause);
    if (!zip)
        return fail(cause);
    zip_ = std::make_unique<ZipArchive>();
    zip_->zip = zip;

    QHash<QString, Relationship> rootRelationships;
    QHash<QString, QString> rootTypes;
    if (!readRelationships(QString(), rootRelationships, rootTypes))
        return false;
    QString workbook = rootTypes.value(QStringLiteral("officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!readWorkbook(workbook))
        return false;
    opened_ = true;
    return true;
}

// The relationships of a part ("" for the package) by id, and their targets
// by kind.
bool XlsxSource::readRelationships(const QString& part, QHash<QString, Relationship>& byId,
                                   QHash<QString, QString>& byKind) {
    XmlPart xml(part.isEmpty() ? QStringLiteral("_rels/.rels") : relationshipsOf(part));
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
        if (token != QXmlStreamReader::StartElement || xml.xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QString target = resolveTarget(part, a.value(QLatin1String("Target")).toString());
        const QStringView type = a.value(QLatin1String("Type"));
        const QString kind = type.mid(type.lastIndexOf(u'/') + 1).toString();
        byId.insert(a.value(QLatin1String("Id")).toString(), {target, kind});
        byKind.insert(kind, target);
    }
}

bool XlsxSource::readWorkbook(const QString& part) {
    XmlPart xml(part);
    if (!xml.open(zip_->zip))
        return failPart(xml);
    if (!xml.exists())
        return fail(QStringLiteral("soubor není sešit Excelu ve formátu .xlsx (chybí v něm seznam listů)."));
    QHash<QString, Relationship> relationships;
    QHash<QString, QString> types;
    if (!readRelationships(part, relationships, types))
        return false;

    bool viewSeen = false;
    int activeTab = 0, tab = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(xml);
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.xml.name();
        const QXmlStreamAttributes a = xml.xml.attributes();
        if (name == u"workbookPr") {
            date1904_ =
                a.value(QLatin1String("date1904")) == u"1" || a.value(QLatin1String("date1904")) == u"true";
        } else if (name == u"workbookView" && !viewSeen) {
            viewSeen = true;
            activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (name == u"sheet") {
            const Relationship sheet = relationships.value(relationshipId(a));
            if (sheet.target.isEmpty())
                return fail(QStringLiteral("list \"%1\" nemá v sešitu svou část.")
                                .arg(a.value(QLatin1String("name"))));
            // Tabs count every sheet; only worksheets hold rows (a chart
            // sheet has none to import).
            if (sheet.kind == u"worksheet") {
                if (tab == activeTab)
                    activeSheet_ = int(sheets_.size());
                sheets_.append(Sheet{a.value(QLatin1String("name")).toString(), sheet.target});
            }
            ++tab;
        }
    }
    if (sheets_.isEmpty())
        return fail(QStringLiteral("sešit neobsahuje žádný list."));

    const QString strings = types.value(QStringLiteral("sharedStrings"));
    if (!strings.isEmpty() && !readSharedStrings(strings))
        return false;
    const QString styles = types.value(QStringLiteral("styles"));
    return styles.isEmpty() || readStyles(styles);
}

bool XlsxSource::readSharedStrings(const QString& part) {
    XmlPart xml(part);
    if (!xml.open(zip_->zip))
        return failPart(xml);
    if (!xml.exists())
        return true;
    QString current;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(xml);
        if (token == QXmlStreamReader::EndDocument)
            return true;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.xml.name();
            if (name == u"si") {
                current.clear();
            } else if (name == u"t") {
                if (!xml.readText(current, limits::kMaxCellBytes))
                    return failPart(xml);
            } else if (name == u"rPh" && !xml.skipElement()) {
                // Phonetic hints are not part of the text.
                return failPart(xml);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.xml.name() == u"si") {
            if (sharedStrings_.size() >= kMaxSharedStrings)
                return fail(QStringLiteral("sešit má více než %1 sdílených textů.").arg(kMaxSharedStrings));
            sharedStrings_.append(current);
        }
    }
}

bool XlsxSource::readStyles(const QString& part) {
    XmlPart xml(part);
    if (!xml.open(zip_->zip))
        return failPart(xml);
    if (!xml.exists())
        return true;
    QHash<int, bool> customDates;
    bool inCellXfs = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return failPart(xml);
        if (token == QXmlStreamReader::EndDocument)
            return true;
        if (token == QXmlStreamReader::EndElement && xml.xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.xml.name();
        const QXmlStreamAttributes a = xml.xml.attributes();
        if (name == u"numFmt") {
            customDates.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               isDateCode(a.value(QLatin1String("formatCode")).toString()));
        } else if (name == u"cellXfs") {
            inCellXfs = true;
        } else if (name == u"xf" && inCellXfs) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            dateStyles_.append(customDates.contains(id) ? customDates.value(id) : (id >= 14 && id <= 22));
        }
    }
}

QStringList XlsxSource::tables() const {
    QStringList names;
    for (const Sheet& sheet : sheets_)
        names.append(sheet.name);
    return names;
}

QString XlsxSource::defaultTable() const {
    return sheets_.isEmpty() ? QString() : sheets_[activeSheet_].name;
}

bool XlsxSource::openTable(const QString& table, bool header) {
    if (!opened_ || failed_)
        return false;
    const auto found =
        std::find_if(sheets_.cbegin(), sheets_.cend(), [&](const Sheet& s) { return s.name == table; });
    if (found == sheets_.cend())
        return fail(QStringLiteral("list \"%1\" v sešitu není.").arg(table));
    sheet_ = std::make_unique<XmlPart>(found->part);
    if (!sheet_->open(zip_->zip))
        return failPart(*sheet_);
    if (!sheet_->exists())
        return fail(QStringLiteral("část %1 listu \"%2\" v sešitu chybí.").arg(found->part, table));
    header_ = header;
    columns_.clear();
    rowNumber_ = 0;
    nextRow_ = 1;
    rowsRead_ = 0;
    pending_ = false;
    sheetDone_ = false;
    if (!header)
        return true;

    Row first;
    qint64 number = 0;
    const Parsed parsed = parseRow(first, number);
    if (parsed == Parsed::Failed)
        return false;
    if (parsed == Parsed::End)
        return fail(QStringLiteral("list \"%1\" neobsahuje žádné řádky.").arg(table));
    columns_ = sheetColumnNames(first);
    if (columns_.isEmpty())
        return fail(QStringLiteral("první řádek neobsahuje názvy sloupců."));
    rowNumber_ = number;
    nextRow_ = number + 1;
    return true;
}

Source::Read XlsxSource::readRow(Row& row) {
    if (!sheet_ || failed_)
        return Read::Failed;
    if (!pending_) {
        const Parsed parsed = parseRow(pendingRow_, pendingNumber_);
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
    // Rows the sheet leaves out are empty rows to whoever reads by position.
    if (nextRow_ < pendingNumber_) {
        row.clear();
        rowNumber_ = nextRow_++;
    } else {
        row = std::move(pendingRow_);
        pendingRow_.clear();
        rowNumber_ = pendingNumber_;
        nextRow_ = pendingNumber_ + 1;
        pending_ = false;
    }
    if (header_)
        row.resize(columns_.size());
    return Read::Row;
}

XlsxSource::Parsed XlsxSource::parseRow(Row& row, qint64& number) {
    row.clear();
    if (sheetDone_)
        return Parsed::End;
    XmlPart& xml = *sheet_;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid) {
            failPart(xml);
            return Parsed::Failed;
        }
        if (token == QXmlStreamReader::EndDocument ||
            (token == QXmlStreamReader::EndElement && xml.xml.name() == u"sheetData")) {
            sheetDone_ = true;
            return Parsed::End;
        }
        if (token == QXmlStreamReader::StartElement && xml.xml.name() == u"row")
            break;
    }
    const QStringView r = xml.xml.attributes().value(QLatin1String("r"));
    number = r.isEmpty() ? nextRow_ : r.toLongLong();
    if (number < nextRow_) {
        fail(QStringLiteral("řádek %1 listu je mimo pořadí.").arg(r));
        return Parsed::Failed;
    }
    if (number > qint64(limits::kMaxRows)) {
        fail(QStringLiteral("list má více než %1 řádků.").arg(limits::kMaxRows));
        return Parsed::Failed;
    }
    std::size_t rowBytes = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid) {
            failPart(xml);
            return Parsed::Failed;
        }
        if (token == QXmlStreamReader::EndElement && xml.xml.name() == u"row")
            return Parsed::Row;
        if (token == QXmlStreamReader::StartElement) {
            const bool ok = xml.xml.name() == u"c" ? parseCell(row, number, rowBytes) : xml.skipElement();
            if (!ok) {
                if (!failed_)
                    failPart(xml);
                return Parsed::Failed;
            }
        }
    }
}

bool XlsxSource::parseCell(Row& row, qint64 number, std::size_t& rowBytes) {
    XmlPart& xml = *sheet_;
    const QXmlStreamAttributes a = xml.xml.attributes();
    const QString ref = a.value(QLatin1String("r")).toString();
    const QString type = a.value(QLatin1String("t")).toString();
    const int style = a.value(QLatin1String("s")).toInt();
    qint64 column = columnOf(ref);
    if (column < 0)
        column = row.size();
    if (column >= qint64(limits::kMaxColumns))
        return fail(QStringLiteral("řádek %1 má více než %2 sloupců.").arg(number).arg(limits::kMaxColumns));
    if (column < row.size())
        return fail(QStringLiteral("buňka %1 je v řádku mimo pořadí.").arg(ref));

    QString raw;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::Invalid)
            return false;
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.xml.name();
        bool ok = true;
        if (name == u"v") {
            ok = xml.readText(raw, limits::kMaxCellBytes);
        } else if (name == u"is") {
            // Inline text: its runs joined, phonetic hints left out.
            for (;;) {
                const QXmlStreamReader::TokenType inner = xml.next();
                if (inner == QXmlStreamReader::Invalid)
                    return false;
                if (inner == QXmlStreamReader::EndElement && xml.xml.name() == u"is")
                    break;
                if (inner != QXmlStreamReader::StartElement)
                    continue;
                if (xml.xml.name() == u"t")
                    ok = xml.readText(raw, limits::kMaxCellBytes);
                else if (xml.xml.name() == u"rPh")
                    ok = xml.skipElement();
                if (!ok)
                    return false;
            }
        } else {
            // The formula itself; its cached result is in <v>.
            ok = xml.skipElement();
        }
        if (!ok)
            return false;
    }
    rowBytes += std::size_t(raw.size());
    if (rowBytes > limits::kMaxRowBytes)
        return fail(QStringLiteral("řádek %1 je delší než %2 bajtů.").arg(number).arg(limits::kMaxRowBytes));
    const Value value = cellValue(type, style, raw, number, ref);
    if (failed_)
        return false;
    while (row.size() < column)
        row.append(Value());
    row.append(value);
    return true;
}

Value XlsxSource::cellValue(const QString& type, int style, const QString& raw, qint64 number,
                            const QString& ref) {
    const QString where = ref.isEmpty() ? QStringLiteral("na řádku %1").arg(number) : ref;
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = raw.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= sharedStrings_.size()) {
            fail(QStringLiteral("buňka %1 odkazuje na text, který v sešitu není.").arg(where));
            return {};
        }
        const QString& text = sharedStrings_[index];
        return text.isEmpty() ? Value() : Value::text(text);
    }
    if (type == u"inlineStr" || type == u"str" || type == u"e")
        return raw.isEmpty() ? Value() : Value::text(raw);
    if (type == u"b")
        return raw.isEmpty() ? Value() : Value::boolean(raw.trimmed() == u"1" || raw.trimmed() == u"true");
    if (type == u"d") {
        const std::optional<Value> when = Value::isoDate(raw);
        return when ? *when : Value::text(raw);
    }
    if (raw.trimmed().isEmpty())
        return {};
    bool ok = false;
    const double n = raw.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n)) {
        fail(QStringLiteral("buňka %1 nemá platné číslo (%2).").arg(where, raw.left(40)));
        return {};
    }
    if (style >= 0 && style < dateStyles_.size() && dateStyles_[style] && n >= 0 && n <= kMaxSerial)
        return Value::date(serialToDate(n, date1904_));
    return Value::number(n);
}

} // namespace orv::importing

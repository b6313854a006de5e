/*
 * Reads report definitions from XML and writes them back, and replaces definition files on disk.
 * Reader walks the <report> root element, its <description> and <page> elements and its <band>
 * elements with their object children. Attribute errors collect in m_error and are turned into one
 * Czech message carrying the current line number. SaveDefinition writes the same format and leaves
 * out attributes that match the defaults, so loading restores them. WriteDefinitionBytes writes to
 * a temporary file, keeps a backup of the old content and then swaps the new file into place with
 * a rename. kBandNames and kKindNames serve as the name tables for both directions.
 */
#include "report/Definition.h"

#include "printing/BoundedFile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::report {

namespace {

struct BandName {
    BandType type;
    const char* name;
};
// Band types and their XML names, searched linearly in both directions. A type missing from this
// table is written with an empty name and cannot be read back.
constexpr BandName kBandNames[] = {
    {BandType::ReportTitle, "reportTitle"},
    {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"},
    {BandType::GroupHeader, "groupHeader"},
    {BandType::MasterData, "masterData"},
    {BandType::DetailData, "detailData"},
    {BandType::Child, "child"},
    {BandType::GroupFooter, "groupFooter"},
    {BandType::Summary, "summary"},
    {BandType::PageFooter, "pageFooter"},
};

struct KindName {
    ObjectKind kind;
    const char* name;
};
// Element names of the object kinds inside a band. An element whose name is not listed here makes
// the whole band fail to load.
constexpr KindName kKindNames[] = {{ObjectKind::Text, "text"},
                                   {ObjectKind::RichText, "richtext"},
                                   {ObjectKind::Picture, "picture"},
                                   {ObjectKind::Line, "line"},
                                   {ObjectKind::Rect, "rect"}};

// Parses once from the bytes it was constructed with. m_error holds the first attribute or
// structure problem and is checked after each element, and the XML reader's own errors are checked
// at the end.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_xml(bytes) {}

    DefinitionLoad run() {
        ReportDefinition def;
        // The first start element must be the root; an empty document and malformed XML are both
        // reported here.
        if (!m_xml.readNextStartElement())
            return fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("soubor je prázdný"));
        if (m_xml.name() != u"report")
            return fail(QStringLiteral("kořenový prvek musí být <report>, nikoli <%1>").arg(m_xml.name()));
        def.title = attr(u"title");
        def.fontFamily = attr(u"font", def.fontFamily);
        def.fontSize = number(u"fontSize", def.fontSize);
        // Children of <report> are taken in document order, and unknown elements are skipped
        // together with their content. A <page> element may repeat, and each one overrides the
        // values set before it.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"description") {
                def.description = m_xml.readElementText();
            } else if (m_xml.name() == u"page") {
                PageSetup& p = def.page;
                p.width = number(u"width", p.width);
                p.height = number(u"height", p.height);
                p.marginLeft = number(u"marginLeft", p.marginLeft);
                p.marginTop = number(u"marginTop", p.marginTop);
                p.marginRight = number(u"marginRight", p.marginRight);
                p.marginBottom = number(u"marginBottom", p.marginBottom);
                m_xml.skipCurrentElement();
                // The printable area must stay above 10 units in each direction. For example,
                // width 210 with margins 100 and 100 leaves 10, which is rejected, while margins
                // 99 and 100 leave 11, which passes.
                if (p.width <= p.marginLeft + p.marginRight + 10 ||
                    p.height <= p.marginTop + p.marginBottom + 10)
                    return fail(QStringLiteral("stránka je menší než její okraje"));
            } else if (m_xml.name() == u"band") {
                std::optional<Band> band = readBand();
                if (!band)
                    return fail(m_error);
                def.bands.push_back(std::move(*band));
            } else {
                m_xml.skipCurrentElement();
            }
            // number() reports a bad attribute only through m_error, so this check ends the load
            // after the element that set it, including an error from the root's fontSize.
            if (!m_error.isEmpty())
                return fail(m_error);
        }
        // A reader error, for example from a nested element inside a text object, stops
        // readNextStartElement and ends the loop, so it is reported here.
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        if (!m_error.isEmpty())
            return fail(m_error);
        return {std::move(def), {}};
    }

private:
    // The line number is the reader's position when the problem is noticed, which may be past the
    // offending attribute.
    DefinitionLoad fail(const QString& what) {
        return {
            std::nullopt,
            QStringLiteral("Definice sestavy je poškozená (řádek %1): %2").arg(m_xml.lineNumber()).arg(what)};
    }
    // An attribute that is present but empty returns the empty string, not the fallback.
    QString attr(QStringView name, const QString& fallback = {}) const {
        const auto a = m_xml.attributes();
        return a.hasAttribute(name.toString()) ? a.value(name.toString()).toString() : fallback;
    }
    // Accepts a decimal comma and surrounding spaces, so " 12,5 " reads as 12.5. A value that does
    // not parse, or falls outside -10000..10000, records an error and returns the fallback so that
    // parsing can go on until the check in the caller.
    double number(QStringView name, double fallback) {
        const auto a = m_xml.attributes();
        if (!a.hasAttribute(name.toString()))
            return fallback;
        bool ok = false;
        const double v = a.value(name.toString())
                             .toString()
                             .trimmed()
                             .replace(QLatin1Char(','), QLatin1Char('.'))
                             .toDouble(&ok);
        if (!ok || v < -10000 || v > 10000) {
            m_error = QStringLiteral("atribut %1 nemá číselnou hodnotu").arg(name);
            return fallback;
        }
        return v;
    }
    // A missing or empty attribute gives the fallback; any other value except "true", "1" or "yes"
    // counts as false, so wrap="no" turns wrapping off.
    bool flag(QStringView name, bool fallback = false) const {
        const QString v = attr(name);
        if (v.isEmpty())
            return fallback;
        return v == u"true" || v == u"1" || v == u"yes";
    }

    // Called with the reader on a <band> start element. It leaves the reader on the band's end
    // element so that run's loop continues with the next sibling, and on failure it returns
    // nullopt with m_error set.
    std::optional<Band> readBand() {
        Band band;
        const auto type = bandTypeFromName(attr(u"type"));
        if (!type) {
            m_error = QStringLiteral("neznámý typ pásu \"%1\"").arg(attr(u"type"));
            return std::nullopt;
        }
        band.type = *type;
        band.name = attr(u"name");
        band.height = number(u"height", band.height);
        band.table = attr(u"table");
        band.visible = attr(u"visible");
        band.groupField = attr(u"group");
        band.masterField = attr(u"masterField");
        band.detailField = attr(u"detailField");
        band.keepWithNext = flag(u"keepWithNext");
        band.pageBreakBefore = flag(u"pageBreakBefore");
        // Only master and detail data bands need a table. The other band types may leave it empty.
        if ((band.type == BandType::MasterData || band.type == BandType::DetailData) &&
            band.table.isEmpty()) {
            m_error = QStringLiteral("datový pás musí mít atribut table");
            return std::nullopt;
        }
        while (m_xml.readNextStartElement()) {
            ReportObject o;
            bool known = false;
            // The loop runs over every entry without stopping early, and the element name decides
            // the kind.
            for (const KindName& k : kKindNames)
                if (m_xml.name() == QLatin1String(k.name)) {
                    o.kind = k.kind;
                    known = true;
                }
            if (!known) {
                m_error = QStringLiteral("neznámý objekt <%1>").arg(m_xml.name());
                return std::nullopt;
            }
            o.name = attr(u"name");
            o.x = number(u"x", 0);
            o.y = number(u"y", 0);
            o.w = number(u"w", 0);
            o.h = number(u"h", 0);
            o.visible = attr(u"visible");
            o.fontFamily = attr(u"font");
            o.fontSize = number(u"size", 0);
            o.bold = flag(u"bold");
            o.italic = flag(u"italic");
            o.underline = flag(u"underline");
            const QString align = attr(u"align");
            // Unrecognised or missing alignment values fall back to left and top without an error.
            o.align = align == u"right"     ? HAlign::Right
                      : align == u"center"  ? HAlign::Center
                      : align == u"justify" ? HAlign::Justify
                                            : HAlign::Left;
            const QString valign = attr(u"valign");
            o.valign = valign == u"middle"   ? VAlign::Middle
                       : valign == u"bottom" ? VAlign::Bottom
                                             : VAlign::Top;
            // Word wrap is on unless the attribute explicitly gives another value.
            o.wordWrap = flag(u"wrap", true);
            o.stretch = flag(u"stretch");
            o.shrink = flag(u"shrink");
            const QString borders = attr(u"border");
            // Sides are found by substring, so the space-separated list that SaveDefinition
            // writes, such as "left top", reads back, and "all" sets all four sides.
            o.borders.left = borders.contains(u"left") || borders == u"all";
            o.borders.top = borders.contains(u"top") || borders == u"all";
            o.borders.right = borders.contains(u"right") || borders == u"all";
            o.borders.bottom = borders.contains(u"bottom") || borders == u"all";
            o.lineWidth = number(u"lineWidth", o.lineWidth);
            o.padding = number(u"padding", o.padding);
            // Colours are changed only when the attribute is non-empty; otherwise the object keeps
            // its default colour, and fill stays as default-constructed.
            if (const QString c = attr(u"color"); !c.isEmpty())
                o.color = QColor::fromString(c);
            if (const QString c = attr(u"fill"); !c.isEmpty())
                o.fill = QColor::fromString(c);
            o.pictureFromFile = attr(u"source") == u"file";
            // Rich text and pictures keep the data field name from the "field" attribute in text
            // and ignore their content. Text objects keep their element content as the text.
            if (o.kind == ObjectKind::RichText || o.kind == ObjectKind::Picture) {
                o.text = attr(u"field");
                m_xml.skipCurrentElement();
            } else if (o.kind == ObjectKind::Text) {
                // readElementText moves to the end element itself, which is why this branch does
                // not call skipCurrentElement.
                o.text = m_xml.readElementText();
            } else {
                m_xml.skipCurrentElement();
            }
            // Catches a bad numeric attribute on this object before it is added, so a band is
            // returned only when complete.
            if (!m_error.isEmpty())
                return std::nullopt;
            band.objects.push_back(std::move(o));
        }
        return band;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

// Ten significant digits in shortest form: 12.5 is written as "12.5", and 210 as "210".
QString num(double v) {
    return QString::number(v, 'g', 10);
}

} // namespace

QString bandTypeName(BandType type) {
    for (const BandName& b : kBandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return {};
}

// The match is exact and case-sensitive, so a missing type attribute or "PageHeader" gives
// nullopt.
std::optional<BandType> bandTypeFromName(QStringView name) {
    for (const BandName& b : kBandNames)
        if (name == QLatin1String(b.name))
            return b.type;
    return std::nullopt;
}

DefinitionLoad LoadDefinition(const QByteArray& xml) {
    return Reader(xml).run();
}

DefinitionLoad LoadDefinitionFile(const QString& path) {
    if (!QFile::exists(path))
        return {std::nullopt, QStringLiteral("Definice sestavy %1 nebyla nalezena.").arg(path)};
    // Definitions lie in the shared print folder: the size is checked before anything is read.
    printing::BoundedRead read = printing::ReadBoundedFile(path, kMaxDefinitionFileSize);
    // A file that cannot be read, or that is too large, is reported with the reader's own reason.
    if (!read.bytes)
        return {std::nullopt, QStringLiteral("Definici sestavy nelze načíst. %1").arg(read.error)};
    DefinitionLoad load = LoadDefinition(*read.bytes);
    // Only parse errors get the path in front, so the message says which file is damaged.
    if (!load.definition)
        load.error = path + QStringLiteral(": ") + load.error;
    return load;
}

// Writes the format that Reader accepts. Band height and object geometry are always written, while
// most other attributes are written only when they differ from the defaults Reader would apply.
QByteArray SaveDefinition(const ReportDefinition& def) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("title"), def.title);
    w.writeAttribute(QStringLiteral("font"), def.fontFamily);
    w.writeAttribute(QStringLiteral("fontSize"), num(def.fontSize));
    if (!def.description.isEmpty())
        w.writeTextElement(QStringLiteral("description"), def.description);
    // The attributes that follow belong to this empty <page> element.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(def.page.width));
    w.writeAttribute(QStringLiteral("height"), num(def.page.height));
    w.writeAttribute(QStringLiteral("marginLeft"), num(def.page.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), num(def.page.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), num(def.page.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), num(def.page.marginBottom));
    // A default-constructed object supplies the default line width, padding and colour, so those
    // values are written only when they differ from it.
    const ReportObject plain;
    for (const Band& b : def.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        // Empty strings are left out, and Reader turns the missing attribute back into an empty
        // string.
        const auto opt = [&w](const char* name, const QString& value) {
            if (!value.isEmpty())
                w.writeAttribute(QString::fromLatin1(name), value);
        };
        opt("name", b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        opt("table", b.table);
        opt("visible", b.visible);
        opt("group", b.groupField);
        opt("masterField", b.masterField);
        opt("detailField", b.detailField);
        if (b.keepWithNext)
            w.writeAttribute(QStringLiteral("keepWithNext"), QStringLiteral("true"));
        if (b.pageBreakBefore)
            w.writeAttribute(QStringLiteral("pageBreakBefore"), QStringLiteral("true"));
        for (const ReportObject& o : b.objects) {
            QString kind;
            for (const KindName& k : kKindNames)
                if (k.kind == o.kind)
                    kind = QString::fromLatin1(k.name);
            w.writeStartElement(kind);
            opt("name", o.name);
            w.writeAttribute(QStringLiteral("x"), num(o.x));
            w.writeAttribute(QStringLiteral("y"), num(o.y));
            w.writeAttribute(QStringLiteral("w"), num(o.w));
            w.writeAttribute(QStringLiteral("h"), num(o.h));
            opt("visible", o.visible);
            opt("font", o.fontFamily);
            // A font size of 0 or less means the band's or report's font is used and is not
            // written; Reader's fallback of 0 restores it.
            if (o.fontSize > 0)
                w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
            if (o.bold)
                w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
            if (o.italic)
                w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
            if (o.underline)
                w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
            if (o.align != HAlign::Left)
                w.writeAttribute(QStringLiteral("align"), o.align == HAlign::Right ? QStringLiteral("right")
                                                          : o.align == HAlign::Center
                                                              ? QStringLiteral("center")
                                                              : QStringLiteral("justify"));
            if (o.valign != VAlign::Top)
                w.writeAttribute(QStringLiteral("valign"), o.valign == VAlign::Middle
                                                               ? QStringLiteral("middle")
                                                               : QStringLiteral("bottom"));
            if (!o.wordWrap)
                w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("false"));
            if (o.stretch)
                w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
            if (o.shrink)
                w.writeAttribute(QStringLiteral("shrink"), QStringLiteral("true"));
            // Sides are written as a space-separated list that Reader matches by substring, so all
            // four sides come out as "left top right bottom", not "all".
            if (o.borders.any()) {
                QStringList sides;
                if (o.borders.left)
                    sides << QStringLiteral("left");
                if (o.borders.top)
                    sides << QStringLiteral("top");
                if (o.borders.right)
                    sides << QStringLiteral("right");
                if (o.borders.bottom)
                    sides << QStringLiteral("bottom");
                w.writeAttribute(QStringLiteral("border"), sides.join(QLatin1Char(' ')));
            }
            if (o.lineWidth != plain.lineWidth)
                w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
            if (o.padding != plain.padding)
                w.writeAttribute(QStringLiteral("padding"), num(o.padding));
            if (o.color != plain.color)
                w.writeAttribute(QStringLiteral("color"), o.color.name());
            // An invalid fill colour means no fill and is left out.
            if (o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name());
            if (o.kind == ObjectKind::Picture && o.pictureFromFile)
                w.writeAttribute(QStringLiteral("source"), QStringLiteral("file"));
            // The same split as in readBand: rich text and pictures keep their field name in an
            // attribute, and text objects keep their text as element content.
            if (o.kind == ObjectKind::RichText || o.kind == ObjectKind::Picture)
                w.writeAttribute(QStringLiteral("field"), o.text);
            else if (o.kind == ObjectKind::Text)
                w.writeCharacters(o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

// The C library's message for an errno value, decoded from the local 8-bit encoding.
QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// Replaces the file at path with bytes, so that at every step either the old or the new content is
// under the target name. On any failure the target is left as it was, the temporary file is
// removed, and *error receives a Czech message naming the failed step.
bool WriteDefinitionBytes(const QByteArray& bytes, const QString& path, QString* error) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray backup = target + ".bak";
    // The temporary file is a hidden sibling in the same folder, such as ".offer.xml.<12 uuid
    // characters>.tmp", so the rename below stays within one directory.
    const QByteArray temp =
        QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                          QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp"));
    const auto fail = [&](const QString& step, int code) {
        if (error)
            *error = QStringLiteral("Definici sestavy %1 se nepodařilo uložit (%2: %3). Původní soubor "
                                    "zůstal beze změny.")
                         .arg(QDir::toNativeSeparators(info.absoluteFilePath()), step, systemError(code));
        return false;
    };

    // A backup left by an interrupted save is ours to drop; it would count as a second name below.
    ::unlink(backup.constData());
    // Report definitions live in the shared print folder, where anybody with access can plant a link
    // or a second name of a file elsewhere under the definition's name: that is refused, not written
    // through or copied into a backup.
    struct stat old {};
    // lstat does not follow links, so a symbolic link at the target fails S_ISREG, and a regular
    // file with a second name fails the link count check.
    const bool existed = ::lstat(target.constData(), &old) == 0;
    if (existed && (!S_ISREG(old.st_mode) || old.st_nlink > 1)) {
        if (error)
            *error = QStringLiteral("Definici sestavy %1 se nepodařilo uložit: soubor %1 není obyčejný soubor – "
                                    "data nelze bezpečně použít. Původní soubor zůstal beze změny.")
                         .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    // O_EXCL refuses an existing file with the same name. The new file takes the old file's
    // permission bits, or 0644 for a new definition, in either case subject to the process umask.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          existed ? (old.st_mode & 07777) : 0644);
    if (fd < 0)
        return fail(QStringLiteral("dočasný soubor nelze vytvořit"), errno);
    qsizetype written = 0;
    // Partial writes continue from where they stopped, and a write interrupted by a signal is
    // retried.
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero bytes is reported as a full disk.
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.constData());
            return fail(QStringLiteral("zápis selhal"), code);
        }
        written += n;
    }
    // The new content is on disk before it takes the old one's name.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return fail(QStringLiteral("zápis na disk selhal"), code);
    }
    ::close(fd);

    // The backup keeps the old content under the .bak name until the rename has completed; if both
    // the link and the copy fail, nothing has been replaced yet.
    if (existed) {
        // A hard link is instant; shares without links get a copy.
        if (::link(target.constData(), backup.constData()) != 0 &&
            !QFile::copy(info.absoluteFilePath(), QFile::decodeName(backup))) {
            const int code = errno ? errno : EIO;
            ::unlink(temp.constData());
            return fail(QStringLiteral("zálohu předchozího souboru nelze vytvořit"), code);
        }
    }
    // rename replaces the target name in one step, and the old content stays reachable through the
    // backup until the rename is known to be durable. On failure the backup is dropped because the
    // target was never touched.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        ::unlink(backup.constData());
        return fail(QStringLiteral("soubor nelze nahradit"), code);
    }
    // The rename itself must survive a power cut before the backup goes.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, the directory sync is skipped and the save still succeeds.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // The backup is needed only while the replacement is in progress, and removing it here keeps
    // it from counting as a second name on the next save.
    if (existed)
        ::unlink(backup.constData());
    return true;
}

// Serialises the definition and saves it with the same file replacement and error reporting as
// WriteDefinitionBytes.
bool SaveDefinitionFile(const ReportDefinition& definition, const QString& path, QString* error) {
    return WriteDefinitionBytes(SaveDefinition(definition), path, error);
}

} // namespace orv::report

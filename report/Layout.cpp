#include "report/Layout.h"

#include "core/rtf/Rtf.h"
#include "printing/BoundedFile.h"
#include "report/Expression.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace orv::report {

using printing::DataSet;
using printing::MemTable;

bool EnsureReportFonts() {
    static const bool loaded = [] {
        QStringList folders;
        if (QCoreApplication::instance())
            folders << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
        folders << QStringLiteral("/usr/share/fonts/truetype/dejavu");
        bool any = false;
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& file :
                 dir.entryList({QStringLiteral("DejaVu*.ttf")}, QDir::Files, QDir::Name))
                any = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 || any;
            if (any)
                break;
        }
        return any;
    }();
    return loaded;
}

namespace {

// Through a painter, as drawing goes: the same layout code breaks the lines.
QRectF boundsWith(QPainter& painter, const ItemStyle& style, const QRectF& box, const QString& text) {
    painter.setFont(style.font);
    return painter.boundingRect(box, text, style.option);
}

} // namespace

QRectF TextBounds(const ItemStyle& style, const QRectF& box, const QString& text) {
    QImage device(1, 1, QImage::Format_ARGB32);
    QPainter painter(&device);
    return boundsWith(painter, style, box, text);
}

QStringList LayoutResult::cutTextLines() const {
    QStringList lines;
    for (const CutText& c : cutTexts) {
        const QString shown = c.text.size() > 60 ? c.text.left(59) + QChar(0x2026) : c.text;
        lines << QStringLiteral("pás %1, %2: text „%3“ se do svého pole nevejde celý")
                     .arg(c.band, c.object, QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return lines;
}

namespace {

// A text that may shrink gets smaller in steps of 1/20 of its size, down to half.
constexpr int kShrinkSteps = 10;

// Rich text is laid out at the page resolution, so its height measured here
// is the height it is drawn with.
QPaintDevice* richTextDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = static_cast<int>(kUnitsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

constexpr qint64 kMaxPictureFileSize = 16 * 1024 * 1024;

double mm(double v) {
    return v * kUnitsPerMm;
}

// Rich text names the fonts of the machine it was written on; it prints in
// the report's own fonts so that every machine gives the same page and every
// Czech letter has its glyph.  Serif and fixed-pitch text keep their kind.
void useReportFonts(QTextDocument& doc, const QString& sansFamily) {
    // One edit for all fragments: the document is laid out again once, not after each of them
    // (which made a long text take time by the square of its length).
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString family = fragment.charFormat().fontFamilies().toStringList().value(0).toLower();
            QString mapped = sansFamily;
            if (family.contains(QStringLiteral("courier")) || family.contains(QStringLiteral("mono")) ||
                family.contains(QStringLiteral("consol")))
                mapped = QStringLiteral("DejaVu Sans Mono");
            else if (family.contains(QStringLiteral("times")) || family.contains(QStringLiteral("serif")) ||
                     family.contains(QStringLiteral("georgia")) ||
                     family.contains(QStringLiteral("garamond")) || family.contains(QStringLiteral("roman")))
                mapped =
                    family.contains(QStringLiteral("sans")) ? sansFamily : QStringLiteral("DejaVu Serif");
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setFontFamilies({mapped});
            format.setFontStyleStrategy(QFont::PreferNoShaping);
            cursor.mergeCharFormat(format);
        }
    }
    edit.endEditBlock();
}

struct CompiledObject {
    const ReportObject* source = nullptr;
    CompiledText text;
    CompiledCondition visible;
    std::shared_ptr<const ItemStyle> style;
    // The smaller looks of a text that may shrink, made when first needed.
    mutable std::vector<std::shared_ptr<const ItemStyle>> shrunk;
    QFontMetricsF metrics{QFont()};
    QRectF rect; // units, relative to the band
};

struct CompiledBand {
    const Band* source = nullptr;
    CompiledCondition visible;
    std::vector<CompiledObject> objects;
    int table = -1;
    int groupField = -1;
    int masterField = -1; // detail bands: field of the master table
    int detailField = -1; // and of their own
};

// A band measured for the current row, ready to be placed.
struct Measured {
    double height = 0;
    std::vector<PageItem> items; // relative to the band's top
    bool keepWithNext = false;
    bool pageBreakBefore = false;
};

class Engine {
public:
    Engine(const ReportDefinition& def, const DataSet& data) : m_def(def), m_ctx(data) {
        m_measure.begin(&m_measureDevice);
        m_result.page = def.page;
        m_result.title = def.title;
        m_width = mm(def.contentWidth());
        m_left = mm(def.page.marginLeft);
        m_top = mm(def.page.marginTop);
        m_pageBottom = mm(def.page.height - def.page.marginBottom);
        // A child band runs over the table of the band it follows, a group
        // header over that of the data band it opens, a group footer over
        // that of the data band it closes.
        QString table, masterTable;
        for (std::size_t i = 0; i < def.bands.size(); ++i) {
            const Band& b = def.bands[i];
            QString own = b.table;
            if (own.isEmpty() && b.type == BandType::GroupHeader) {
                for (std::size_t k = i + 1; k < def.bands.size() && own.isEmpty(); ++k)
                    if (def.bands[k].type == BandType::MasterData)
                        own = def.bands[k].table;
            } else if (own.isEmpty() && b.type == BandType::GroupFooter) {
                own = masterTable;
            } else if (own.isEmpty() && b.type == BandType::Child) {
                own = table;
            }
            if (b.type == BandType::MasterData)
                masterTable = own;
            if (b.type == BandType::MasterData || b.type == BandType::DetailData ||
                b.type == BandType::GroupHeader)
                table = own;
            else if (b.type != BandType::Child && b.type != BandType::GroupFooter)
                table.clear();
            m_bands.push_back(compile(b, own));
        }
        for (const CompiledBand& b : m_bands) {
            if (b.source->type == BandType::PageHeader)
                m_pageHeaders.push_back(&b);
            else if (b.source->type == BandType::PageFooter)
                m_pageFooters.push_back(&b);
        }
        for (const CompiledBand* f : m_pageFooters)
            m_footerHeight += mm(f->source->height);
    }

    LayoutResult run() {
        startPage();
        std::size_t i = 0;
        std::vector<const CompiledBand*> columnHeaders;
        while (i < m_bands.size()) {
            const CompiledBand& b = m_bands[i];
            switch (b.source->type) {
            case BandType::PageHeader:
            case BandType::PageFooter:
            case BandType::Child:
                ++i;
                break;
            case BandType::ColumnHeader:
                columnHeaders.push_back(&b);
                ++i;
                break;
            case BandType::ReportTitle:
            case BandType::Summary:
            case BandType::DetailData:
                // A detail band outside a data section runs as a static band.
                emitWithChildren(i);
                i = afterChildren(i);
                break;
            case BandType::GroupHeader:
            case BandType::MasterData:
            case BandType::GroupFooter:
                i = runSection(i, columnHeaders);
                columnHeaders.clear();
                break;
            }
        }
        flush();
        endPage();
        return std::move(m_result);
    }

private:
    // ----- compiling -----

    CompiledBand compile(const Band& band, const QString& tableName) {
        CompiledBand cb;
        cb.source = &band;
        cb.table = tableName.isEmpty() ? -1 : m_ctx.tableIndex(tableName);
        if (!tableName.isEmpty() && cb.table < 0)
            warn(QStringLiteral("pás %1: chybí tabulka %2").arg(bandLabel(band), tableName));
        cb.visible = CompiledCondition(band.visible, m_ctx, tableName);
        if (!cb.visible.error().isEmpty())
            warn(QStringLiteral("pás %1: %2").arg(bandLabel(band), cb.visible.error()));
        if (cb.table >= 0) {
            const MemTable& t = m_ctx.table(cb.table);
            if (!band.groupField.isEmpty())
                cb.groupField = t.fieldIndex(band.groupField);
            if (!band.detailField.isEmpty())
                cb.detailField = t.fieldIndex(band.detailField);
        }
        for (const ReportObject& o : band.objects) {
            CompiledObject co;
            co.source = &o;
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::RichText ||
                o.kind == ObjectKind::Picture) {
                co.text = CompiledText(
                    o.kind == ObjectKind::Text ? o.text : QLatin1Char('[') + o.text + QLatin1Char(']'), m_ctx,
                    tableName);
                if (!co.text.error().isEmpty())
                    warn(QStringLiteral("pás %1: %2").arg(bandLabel(band), co.text.error()));
            }
            co.visible = CompiledCondition(o.visible, m_ctx, tableName);
            if (!co.visible.error().isEmpty())
                warn(QStringLiteral("pás %1: %2").arg(bandLabel(band), co.visible.error()));
            auto style = std::make_shared<ItemStyle>();
            style->font = QFont(o.fontFamily.isEmpty() ? m_def.fontFamily : o.fontFamily);
            const double points = o.fontSize > 0 ? o.fontSize : m_def.fontSize;
            style->font.setPixelSize(std::max(1, qRound(points * kUnitsPerInch / 72.0)));
            style->font.setBold(o.bold);
            style->font.setItalic(o.italic);
            style->font.setUnderline(o.underline);
            style->font.setHintingPreference(QFont::PreferNoHinting);
            style->font.setKerning(true);
            // No ligatures: text copied or searched in the PDF must read as typed ("fl", not U+FB02).
            style->font.setStyleStrategy(QFont::PreferNoShaping);
            int flags = 0;
            switch (o.align) {
            case HAlign::Left:
                flags |= Qt::AlignLeft;
                break;
            case HAlign::Center:
                flags |= Qt::AlignHCenter;
                break;
            case HAlign::Right:
                flags |= Qt::AlignRight;
                break;
            case HAlign::Justify:
                flags |= Qt::AlignJustify;
                break;
            }
            switch (o.valign) {
            case VAlign::Top:
                flags |= Qt::AlignTop;
                break;
            case VAlign::Middle:
                flags |= Qt::AlignVCenter;
                break;
            case VAlign::Bottom:
                flags |= Qt::AlignBottom;
                break;
            }
            if (o.wordWrap)
                flags |= Qt::TextWordWrap;
            style->flags = flags;
            style->option = QTextOption(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
            style->option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                 : QTextOption::NoWrap);
            style->color = o.color;
            style->fill = o.fill;
            style->borders = o.borders;
            style->lineWidth = mm(o.lineWidth);
            style->padding = mm(o.padding);
            co.metrics = QFontMetricsF(style->font);
            co.style = std::move(style);
            co.rect = QRectF(mm(o.x), mm(o.y), mm(o.w), mm(o.h));
            cb.objects.push_back(std::move(co));
        }
        return cb;
    }

    static QString bandLabel(const Band& b) { return b.name.isEmpty() ? bandTypeName(b.type) : b.name; }
    void warn(const QString& text) {
        if (!m_result.warnings.contains(text))
            m_result.warnings << text;
    }

    // Each object once: a column too narrow is one fault, not one per row.
    void cut(const CompiledBand& band, const CompiledObject& o, const QString& text) {
        if (m_cutObjects.contains(o.source))
            return;
        m_cutObjects.insert(o.source);
        m_result.cutTexts.push_back(
            {bandLabel(*band.source), o.source->name.isEmpty() ? o.source->text : o.source->name, text});
    }

    // Whether the text fits the box; a text that stretches needs only the width.
    bool fits(const ItemStyle& style, const QRectF& box, const QString& text, bool anyHeight) {
        // One line (most cells of a data band): its advance and height, without laying it out.
        if (style.option.wrapMode() == QTextOption::NoWrap && !text.contains(QLatin1Char('\n'))) {
            const QFontMetricsF metrics(style.font);
            return metrics.horizontalAdvance(text) <= box.width() + 0.5 &&
                   (anyHeight || metrics.height() <= box.height() + 0.5);
        }
        const QRectF bounds = boundsWith(m_measure, style, box, text);
        return bounds.width() <= box.width() + 0.5 && (anyHeight || bounds.height() <= box.height() + 0.5);
    }

    std::shared_ptr<const ItemStyle> shrunkStyle(const CompiledObject& o, int step) {
        if (o.shrunk.empty())
            o.shrunk.resize(kShrinkSteps);
        std::shared_ptr<const ItemStyle>& s = o.shrunk[static_cast<std::size_t>(step - 1)];
        if (!s) {
            auto smaller = std::make_shared<ItemStyle>(*o.style);
            smaller->font.setPixelSize(
                std::max(1, qRound(o.style->font.pixelSize() * (1.0 - step / (2.0 * kShrinkSteps)))));
            s = std::move(smaller);
        }
        return s;
    }

    // The largest look of the text that fits its box, else the smallest.
    std::shared_ptr<const ItemStyle> fittingStyle(const CompiledObject& o, const QRectF& box, const QString& text) {
        for (int step = 1; step <= kShrinkSteps; ++step) {
            std::shared_ptr<const ItemStyle> s = shrunkStyle(o, step);
            if (fits(*s, box, text, o.source->stretch) || step == kShrinkSteps)
                return s;
        }
        return o.style;
    }

    // ----- measuring -----

    std::shared_ptr<const QImage> picture(const CompiledObject& o) {
        const QVariant v = o.text.rawValue(m_ctx);
        if (o.source->pictureFromFile) {
            const QString path = v.toString().trimmed();
            if (path.isEmpty())
                return nullptr;
            auto it = m_fileImages.find(path);
            if (it == m_fileImages.end()) {
                // Pictures lie in the shared store: a FIFO, a device or a huge file there prints no
                // picture instead of hanging or exhausting the report program.
                const printing::BoundedRead read = printing::ReadBoundedFile(path, kMaxPictureFileSize);
                QImage image;
                if (read.bytes)
                    image.loadFromData(*read.bytes);
                it = m_fileImages.insert(path,
                                         image.isNull() ? nullptr : std::make_shared<const QImage>(image));
            }
            return *it;
        }
        const QByteArray bytes = v.toByteArray();
        if (bytes.isEmpty())
            return nullptr;
        QImage image;
        if (!image.loadFromData(bytes))
            return nullptr;
        return std::make_shared<const QImage>(image);
    }

    Measured measure(const CompiledBand& band) {
        Measured m;
        m.keepWithNext = band.source->keepWithNext;
        m.pageBreakBefore = band.source->pageBreakBefore;
        double height = mm(band.source->height);
        // Objects below a stretched object move down by its growth, a frame
        // around it grows with it.
        struct Growth {
            QRectF original;
            double grow;
        };
        std::vector<Growth> growth;
        std::vector<PageItem> items;
        items.reserve(band.objects.size());
        for (const CompiledObject& o : band.objects) {
            if (!o.visible.isAlwaysTrue() && !o.visible.evaluate(m_ctx))
                continue;
            PageItem item;
            item.kind = o.source->kind;
            item.style = o.style;
            item.rect = o.rect;
            const double pad = o.style->padding;
            switch (o.source->kind) {
            case ObjectKind::Text: {
                item.text = o.text.evaluate(m_ctx);
                if (item.text.isEmpty())
                    break;
                // Page numbers are filled in when the page is drawn.
                const bool markers = HasPageMarkers(item.text);
                const QRectF inner(0, 0, std::max(1.0, o.rect.width() - 2 * pad),
                                   std::max(1.0, o.rect.height() - 2 * pad));
                if (o.source->shrink && !markers && !fits(*o.style, inner, item.text, o.source->stretch))
                    item.style = fittingStyle(o, inner, item.text);
                bool shortened = false;
                // A left-aligned single line still too long for its cell ends in "…" instead of
                // running into the next column; numbers (aligned right) are never shortened.
                if (!o.source->wordWrap && o.source->align == HAlign::Left && !markers) {
                    const QFontMetricsF metrics =
                        item.style == o.style ? o.metrics : QFontMetricsF(item.style->font);
                    if (metrics.horizontalAdvance(item.text) > inner.width()) {
                        cut(band, o, item.text);
                        shortened = true;
                        item.text = metrics.elidedText(item.text, Qt::ElideRight, inner.width());
                    }
                }
                bool whole = shortened || markers;
                if (o.source->stretch) {
                    // Measured once: the height it grows to, and whether its lines keep to the width.
                    const QRectF bounds =
                        boundsWith(m_measure, *item.style, QRectF(0, 0, inner.width(), 1e9), item.text);
                    const double needed = bounds.height() + 2 * pad;
                    if (needed > o.rect.height()) {
                        growth.push_back({o.rect, needed - o.rect.height()});
                        item.rect.setHeight(needed);
                    }
                    whole = whole || bounds.width() <= inner.width() + 0.5;
                } else {
                    whole = whole || fits(*item.style, inner, item.text, false);
                }
                if (!whole)
                    cut(band, o, item.text);
                break;
            }
            case ObjectKind::RichText: {
                const QVariant v = o.text.rawValue(m_ctx);
                const QString source = v.toString();
                if (source.trimmed().isEmpty())
                    continue;
                auto doc = std::make_shared<QTextDocument>();
                doc->documentLayout()->setPaintDevice(richTextDevice());
                doc->setDefaultFont(o.style->font);
                // Document lengths count in pixels of 96 dpi, which the layout scales to the device.
                doc->setDocumentMargin(pad * 96.0 / kUnitsPerInch);
                rtf::readRtf(QStringView(source), *doc);
                useReportFonts(*doc, o.style->font.family());
                doc->setTextWidth(o.rect.width());
                const double needed = doc->size().height();
                if (o.source->stretch && needed > o.rect.height()) {
                    growth.push_back({o.rect, needed - o.rect.height()});
                    item.rect.setHeight(needed);
                } else if (needed > o.rect.height() + 0.5) {
                    cut(band, o, doc->toPlainText());
                }
                item.document = std::move(doc);
                break;
            }
            case ObjectKind::Picture:
                item.image = picture(o);
                if (!item.image)
                    continue;
                break;
            case ObjectKind::Line:
            case ObjectKind::Rect:
                break;
            }
            items.push_back(std::move(item));
        }
        for (PageItem& item : items) {
            double shift = 0, enlarge = 0;
            for (const Growth& g : growth) {
                if (item.rect.top() >= g.original.bottom() - 0.01)
                    shift = std::max(shift, g.grow);
                else if (item.kind == ObjectKind::Rect && item.rect.top() <= g.original.top() + 0.01 &&
                         item.rect.bottom() >= g.original.bottom() - 0.01 &&
                         item.rect.left() < g.original.right() && item.rect.right() > g.original.left())
                    enlarge = std::max(enlarge, g.grow);
            }
            item.rect.translate(0, shift);
            item.rect.setHeight(item.rect.height() + enlarge);
            if (item.kind != ObjectKind::Line)
                height = std::max(height, item.rect.bottom());
        }
        for (const Growth& g : growth)
            height = std::max(height, g.original.bottom() + g.grow);
        m.height = height;
        m.items = std::move(items);
        return m;
    }

    // ----- placing -----

    void startPage() {
        m_result.pages.emplace_back();
        m_y = m_top;
        for (const CompiledBand* b : m_pageHeaders)
            if (b->visible.evaluate(m_ctx))
                place(measure(*b));
        for (const CompiledBand* b : m_activeColumnHeaders)
            if (b->visible.evaluate(m_ctx))
                place(measure(*b));
        m_pageStartY = m_y;
    }

    void endPage() {
        double y = m_pageBottom - m_footerHeight;
        for (const CompiledBand* b : m_pageFooters) {
            if (!b->visible.evaluate(m_ctx))
                continue;
            Measured f = measure(*b);
            placeAt(f, y);
            y += f.height;
        }
    }

    void newPage() {
        endPage();
        startPage();
    }

    double available() const { return m_pageBottom - m_footerHeight - m_y; }

    void placeAt(const Measured& m, double y) {
        Page& page = m_result.pages.back();
        for (const PageItem& item : m.items) {
            PageItem placed = item;
            placed.rect.translate(m_left, y);
            page.items.push_back(std::move(placed));
        }
    }

    void place(const Measured& m) {
        placeAt(m, m_y);
        m_y += m.height;
    }

    // Bands kept with the next wait here until a band that is not.
    void emit(Measured m) {
        if (m.pageBreakBefore) {
            flush();
            if (m_y > m_pageStartY + 0.01)
                newPage();
        }
        const bool keep = m.keepWithNext;
        m_pending.push_back(std::move(m));
        if (!keep)
            flush();
    }

    void flush() {
        if (m_pending.empty())
            return;
        double total = 0;
        for (const Measured& m : m_pending)
            total += m.height;
        const double fresh = m_pageBottom - m_footerHeight - m_pageStartY;
        if (total > available() + 0.01 && m_y > m_pageStartY + 0.01) {
            if (total <= fresh + 0.01) {
                newPage();
            }
        }
        for (const Measured& m : m_pending) {
            if (m.height > fresh + 0.01) {
                placeSliced(m);
                continue;
            }
            if (m.height > available() + 0.01 && m_y > m_pageStartY + 0.01)
                newPage();
            place(m);
        }
        m_pending.clear();
    }

    struct TextLine {
        double top, bottom; // band coordinates
        QString text;       // plain text items only
    };

    // The lines of a wrapped plain text as drawing breaks them.  Each
    // paragraph is laid out on its own: a line break ends a line in the
    // drawing too, and a note of thousands of lines then costs time in
    // proportion to its length instead of going through one huge layout.
    static std::vector<TextLine> wrappedLines(const PageItem& item) {
        std::vector<TextLine> lines;
        const ItemStyle& s = *item.style;
        QTextOption option;
        option.setWrapMode((s.flags & Qt::TextWordWrap) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                        : QTextOption::ManualWrap);
        double y = 0;
        const double width = std::max(1.0, item.rect.width() - 2 * s.padding);
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = item.text.indexOf(QLatin1Char('\n'), start);
            const QString paragraph = item.text.mid(start, end < 0 ? -1 : end - start);
            QTextLayout layout(paragraph, s.font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                const double top = item.rect.top() + s.padding + y;
                lines.push_back(
                    {top, top + line.height(), paragraph.mid(line.textStart(), line.textLength()).trimmed()});
                y += line.height();
            }
            layout.endLayout();
            if (end < 0)
                break;
            start = end + 1;
        }
        return lines;
    }

    // The spans of the band's text lines (band coordinates), which a cut
    // between pages must not pass through; `itemLines` holds the wrapped
    // lines of each plain text item.
    static std::vector<std::pair<double, double>> textLines(const Measured& m,
                                                            const std::vector<std::vector<TextLine>>& itemLines) {
        std::vector<std::pair<double, double>> lines;
        for (std::size_t i = 0; i < m.items.size(); ++i) {
            const PageItem& item = m.items[i];
            if (item.kind == ObjectKind::Text && !item.text.isEmpty()) {
                for (const TextLine& l : itemLines[i])
                    lines.emplace_back(l.top, l.bottom);
            } else if (item.kind == ObjectKind::RichText && item.document) {
                QAbstractTextDocumentLayout* layout = item.document->documentLayout();
                for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
                    const QRectF box = layout->blockBoundingRect(block);
                    const QTextLayout* text = block.layout();
                    for (int i = 0; text && i < text->lineCount(); ++i) {
                        const QTextLine line = text->lineAt(i);
                        const double y = item.rect.top() + box.top() + line.y();
                        lines.emplace_back(y, y + line.height());
                    }
                }
            }
        }
        return lines;
    }

    // A band taller than a page: as much as fits on each page, cut above the
    // first text line that would not fit whole.  Each text is broken into
    // lines once and every page looks only at the lines near its own slice,
    // so a text of thousands of lines costs time in proportion to its length.
    void placeSliced(const Measured& m) {
        if (m_y > m_pageStartY + 0.01)
            newPage();
        std::vector<std::vector<TextLine>> itemLines(m.items.size());
        for (std::size_t i = 0; i < m.items.size(); ++i)
            if (m.items[i].kind == ObjectKind::Text && !m.items[i].text.isEmpty())
                itemLines[i] = wrappedLines(m.items[i]);
        std::vector<std::pair<double, double>> lines = textLines(m, itemLines);
        std::sort(lines.begin(), lines.end());
        const auto byTop = [](const std::pair<double, double>& l, double y) { return l.first < y; };
        double offset = 0;
        while (offset < m.height - 0.01) {
            const double room = available();
            double cut = std::min(m.height, offset + room);
            if (cut < m.height) {
                // Downwards from the cut: a line across it moves it up to the line's top, which the
                // lines above are then checked against.
                auto it = std::lower_bound(lines.begin(), lines.end(), cut, byTop);
                while (it != lines.begin()) {
                    --it;
                    if (it->first <= offset + 0.01)
                        break;
                    if (it->first < cut && it->second > cut)
                        cut = it->first;
                }
            }
            if (cut <= offset + 0.01)
                cut = std::min(m.height, offset + room); // a line taller than a page: cut through it
            const QRectF clip(0, m_y, mm(m_def.page.width), cut - offset);
            Page& page = m_result.pages.back();
            for (std::size_t i = 0; i < m.items.size(); ++i) {
                const PageItem& item = m.items[i];
                if (item.rect.bottom() < offset || item.rect.top() >= cut)
                    continue;
                PageItem placed = item;
                if (item.kind == ObjectKind::Text && !item.text.isEmpty() &&
                    (item.rect.top() < offset || item.rect.bottom() > cut)) {
                    // Only the lines of this page go into it, so the PDF's text holds each line once.
                    const std::vector<TextLine>& all = itemLines[i];
                    auto l = std::lower_bound(all.begin(), all.end(), offset - 0.01,
                                              [](const TextLine& t, double y) { return t.top < y; });
                    QStringList shown;
                    double first = -1, last = 0;
                    for (; l != all.end() && l->top <= cut + 0.01; ++l)
                        if (l->bottom <= cut + 0.01) {
                            if (first < 0)
                                first = l->top;
                            last = l->bottom;
                            shown << l->text;
                        }
                    if (shown.isEmpty())
                        continue;
                    placed.text = shown.join(QLatin1Char('\n'));
                    placed.rect = QRectF(item.rect.left(), first - item.style->padding, item.rect.width(),
                                         last - first + 2 * item.style->padding);
                }
                placed.rect.translate(m_left, m_y - offset);
                placed.clip = clip;
                page.items.push_back(std::move(placed));
            }
            m_y += cut - offset;
            offset = cut;
            if (offset < m.height - 0.01)
                newPage();
        }
    }

    // ----- the flow -----

    std::size_t afterChildren(std::size_t i) const {
        ++i;
        while (i < m_bands.size() && m_bands[i].source->type == BandType::Child)
            ++i;
        return i;
    }

    // A band and its children stay on one page: an item's note never opens
    // the next page without the item.
    void emitWithChildren(std::size_t i) {
        std::vector<Measured> group;
        const CompiledBand& b = m_bands[i];
        if (b.visible.evaluate(m_ctx))
            group.push_back(measure(b));
        for (std::size_t c = i + 1; c < m_bands.size() && m_bands[c].source->type == BandType::Child; ++c)
            if (m_bands[c].visible.evaluate(m_ctx))
                group.push_back(measure(m_bands[c]));
        for (std::size_t k = 0; k + 1 < group.size(); ++k)
            group[k].keepWithNext = true;
        for (Measured& m : group)
            emit(std::move(m));
    }

    // Group headers, one master band with its children and detail bands, then
    // group footers.
    std::size_t runSection(std::size_t i, const std::vector<const CompiledBand*>& columnHeaders) {
        std::vector<std::size_t> headers, footers, details;
        std::size_t master = m_bands.size();
        while (i < m_bands.size() && m_bands[i].source->type == BandType::GroupHeader)
            headers.push_back(i++);
        if (i < m_bands.size() && m_bands[i].source->type == BandType::MasterData) {
            master = i;
            i = afterChildren(i);
            while (i < m_bands.size() && m_bands[i].source->type == BandType::DetailData) {
                details.push_back(i);
                i = afterChildren(i);
            }
        }
        while (i < m_bands.size() && m_bands[i].source->type == BandType::GroupFooter)
            footers.push_back(i++);
        if (master == m_bands.size()) {
            warn(QStringLiteral("skupina bez datového pásu"));
            return i;
        }
        const CompiledBand& mb = m_bands[master];
        if (mb.table < 0)
            return i;
        const MemTable& table = m_ctx.table(mb.table);
        const std::vector<int> rows = table.visibleRows();
        if (rows.empty())
            return i;

        // Detail rows by the value of their key, so each master row finds its
        // own in one lookup.
        struct DetailIndex {
            std::size_t band;
            int masterField = -1;
            QHash<QString, std::vector<int>> rows;
        };
        std::vector<DetailIndex> detailIndex;
        for (std::size_t d : details) {
            const CompiledBand& db = m_bands[d];
            DetailIndex index;
            index.band = d;
            if (db.table >= 0 && db.detailField >= 0) {
                index.masterField = table.fieldIndex(db.source->masterField);
                const MemTable& dt = m_ctx.table(db.table);
                for (int r : dt.visibleRows())
                    index.rows[dt.value(r, db.detailField).toString()].push_back(r);
            }
            detailIndex.push_back(std::move(index));
        }

        m_activeColumnHeaders = columnHeaders;
        for (const CompiledBand* h : columnHeaders) {
            if (!h->visible.evaluate(m_ctx))
                continue;
            Measured m = measure(*h);
            m.keepWithNext = true;
            emit(std::move(m));
        }

        const auto groupValue = [&](std::size_t band, int row) {
            const int field = m_bands[band].groupField;
            return field < 0 ? QString() : table.value(row, field).toString();
        };
        int previous = -1;
        for (int row : rows) {
            // The first group level whose value changed; every level inside it changes too.
            std::size_t changed = headers.size();
            if (previous < 0) {
                changed = 0;
            } else {
                for (std::size_t g = 0; g < headers.size(); ++g)
                    if (groupValue(headers[g], row) != groupValue(headers[g], previous)) {
                        changed = g;
                        break;
                    }
            }
            if (previous >= 0 && changed < headers.size()) {
                m_ctx.setCurrentRow(mb.table, previous);
                emitFooters(footers, changed, headers.size());
            }
            m_ctx.setCurrentRow(mb.table, row);
            for (std::size_t g = changed; g < headers.size(); ++g) {
                const CompiledBand& h = m_bands[headers[g]];
                if (h.visible.evaluate(m_ctx)) {
                    Measured m = measure(h);
                    m.keepWithNext = true;
                    emit(std::move(m));
                }
            }
            emitWithChildren(master);
            for (const DetailIndex& d : detailIndex) {
                const CompiledBand& db = m_bands[d.band];
                if (d.masterField < 0)
                    continue;
                const auto it = d.rows.constFind(table.value(row, d.masterField).toString());
                if (it == d.rows.cend())
                    continue;
                for (int detailRow : *it) {
                    m_ctx.setCurrentRow(db.table, detailRow);
                    emitWithChildren(d.band);
                }
            }
            previous = row;
        }
        emitFooters(footers, 0, headers.size());
        flush();
        m_activeColumnHeaders.clear();
        return i;
    }

    // Footers of the levels from `from` inward, innermost first; footers pair
    // with headers from the outside in, extra footers close the whole data.
    void emitFooters(const std::vector<std::size_t>& footers, std::size_t from, std::size_t levels) {
        for (std::size_t k = 0; k < footers.size(); ++k) {
            const std::size_t level = levels > k ? levels - 1 - k : 0;
            if (level < from)
                continue;
            const CompiledBand& f = m_bands[footers[k]];
            if (f.visible.evaluate(m_ctx))
                emit(measure(f));
        }
    }

    const ReportDefinition& m_def;
    DataContext m_ctx;
    LayoutResult m_result;
    std::vector<CompiledBand> m_bands;
    std::vector<const CompiledBand*> m_pageHeaders, m_pageFooters, m_activeColumnHeaders;
    std::vector<Measured> m_pending;
    QHash<QString, std::shared_ptr<const QImage>> m_fileImages;
    QSet<const ReportObject*> m_cutObjects;
    // Texts are measured through one painter for the whole run.
    QImage m_measureDevice{1, 1, QImage::Format_ARGB32};
    QPainter m_measure;
    double m_width = 0, m_left = 0, m_top = 0, m_pageBottom = 0, m_footerHeight = 0;
    double m_y = 0, m_pageStartY = 0;
};

} // namespace

LayoutResult LayoutReport(const ReportDefinition& definition, const DataSet& data) {
    EnsureReportFonts();
    return Engine(definition, data).run();
}

} // namespace orv::report

/*
 * Draws laid-out pages with QPainter. RenderPage paints one page's items in vector order, so later
 * items cover earlier ones. The preview image and the PDF export each set up a painter whose
 * coordinates are page units and then call it per page. Page markers are resolved here, with the
 * page's number and the page count, and items of a band sliced across pages are clipped to their
 * slice. Every item must carry a style, and a rich text or picture item its document or image,
 * because these are dereferenced without a check.
 */
#include "report/Render.h"

#include "report/Expression.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace orv::report {

namespace {

// Only the sides the style turns on are drawn. Flat caps end each side exactly at the box corner
// rather than half a line width beyond it.
void drawBorders(QPainter& p, const QRectF& r, const ItemStyle& s) {
    if (!s.borders.any())
        return;
    p.setPen(QPen(s.color, s.lineWidth, Qt::SolidLine, Qt::FlatCap));
    if (s.borders.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (s.borders.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (s.borders.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.borders.right)
        p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void RenderPage(QPainter& p, const LayoutResult& layout, int pageNumber) {
    // Page numbers outside 1..count are ignored without drawing anything.
    if (pageNumber < 1 || pageNumber > static_cast<int>(layout.pages.size()))
        return;
    const int count = static_cast<int>(layout.pages.size());
    const Page& page = layout.pages[static_cast<std::size_t>(pageNumber - 1)];
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageItem& item : page.items) {
        const ItemStyle& s = *item.style;
        // A default QRectF is null, so only slices of a taller band are clipped. The clip is
        // intersected with the painter's own clip, and save/restore confine it to this item.
        const bool clipped = !item.clip.isNull();
        if (clipped) {
            p.save();
            p.setClipRect(item.clip, Qt::IntersectClip);
        }
        switch (item.kind) {
        case ObjectKind::Text: {
            if (s.fill.isValid())
                p.fillRect(item.rect, s.fill);
            if (!item.text.isEmpty()) {
                p.setFont(s.font);
                p.setPen(s.color);
                // Markers are resolved per page because the page count is known only after layout.
                const QString text =
                    HasPageMarkers(item.text) ? ResolvePageMarkers(item.text, pageNumber, count) : item.text;
                // The text is laid out in the box shrunk by the padding on every side; the fill
                // and borders use the full box.
                p.drawText(item.rect.adjusted(s.padding, s.padding, -s.padding, -s.padding), text, s.option);
            }
            drawBorders(p, item.rect, s);
            break;
        }
        case ObjectKind::RichText: {
            if (s.fill.isValid())
                p.fillRect(item.rect, s.fill);
            p.save();
            // The document paints from its own origin, so the painter moves to the item's corner
            // and the context clip is in item-local coordinates.
            p.translate(item.rect.topLeft());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, 0, item.rect.width(), item.rect.height());
            // Lines outside this page's slice are not drawn at all.
            // A line that only touches the slice's edge belongs to the neighbouring page.
            if (clipped)
                context.clip &= item.clip.translated(-item.rect.topLeft()).adjusted(0, 1, 0, -1);
            context.palette.setColor(QPalette::Text, s.color);
            // setClipRect replaces the slice clip set above, which is why the slice was first
            // folded into context.clip.
            p.setClipRect(context.clip);
            item.document->documentLayout()->draw(&p, context);
            p.restore();
            drawBorders(p, item.rect, s);
            break;
        }
        case ObjectKind::Picture: {
            const QImage& image = *item.image;
            QSizeF size = image.size();
            // Fits the image inside the box keeping its aspect ratio. A 200×100 image in a
            // 1000×1000 box becomes 1000×500 at the top left, and AlignVCenter moves it down by
            // 250.
            size.scale(item.rect.size(), Qt::KeepAspectRatio);
            QRectF target(item.rect.topLeft(), size);
            if (s.flags & Qt::AlignHCenter)
                target.moveLeft(item.rect.left() + (item.rect.width() - size.width()) / 2);
            else if (s.flags & Qt::AlignRight)
                target.moveRight(item.rect.right());
            if (s.flags & Qt::AlignVCenter)
                target.moveTop(item.rect.top() + (item.rect.height() - size.height()) / 2);
            p.drawImage(target, image);
            drawBorders(p, item.rect, s);
            break;
        }
        case ObjectKind::Line:
            p.setPen(QPen(s.color, s.lineWidth, Qt::SolidLine, Qt::FlatCap));
            // The end point is the top left plus width and height, so a negative width or height
            // draws a line running left or up.
            p.drawLine(item.rect.topLeft(),
                       item.rect.topLeft() + QPointF(item.rect.width(), item.rect.height()));
            break;
        case ObjectKind::Rect:
            p.setPen(s.lineWidth > 0 ? QPen(s.color, s.lineWidth) : QPen(Qt::NoPen));
            p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            p.drawRect(item.rect);
            // Resets the brush so the fill does not carry over to later items.
            p.setBrush(Qt::NoBrush);
            break;
        }
        if (clipped)
            p.restore();
    }
}

QImage RenderPageImage(const LayoutResult& layout, int pageNumber, double dpi) {
    const QSizeF units = layout.pageSizeUnits();
    // An A4 width of 210 mm is about 9921 units; at 96 dpi the scale of 0.08 gives 794 pixels.
    // qMax keeps a degenerate page at one pixel.
    const double scale = dpi / kUnitsPerInch;
    QImage image(qMax(1, qRound(units.width() * scale)), qMax(1, qRound(units.height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter p(&image);
    p.scale(scale, scale);
    RenderPage(p, layout, pageNumber);
    return image;
}

bool ExportPdf(const LayoutResult& layout, const QString& path, QString* error, int from, int to) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Soubor PDF %1 nelze vytvořit. %2").arg(path, why);
        return false;
    };
    const int count = static_cast<int>(layout.pages.size());
    // Clamping makes the default `to` of 9999 mean the last page.
    from = std::max(1, from);
    to = std::min(count, to);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        // A resolution of 1200 makes one painter unit one page unit, and zero margins put the
        // origin at the paper's corner, as RenderPage requires.
        writer.setResolution(static_cast<int>(kUnitsPerInch));
        writer.setPageSize(QPageSize(QSizeF(layout.page.width, layout.page.height), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(layout.title);
        writer.setCreator(QStringLiteral("Orvelan tiskovac"));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("Zápis PDF nelze zahájit."));
        for (int page = from; page <= to; ++page) {
            // The writer starts with one page, so a new page is added only before the second and
            // later ones.
            if (page > from)
                writer.newPage();
            RenderPage(painter, layout, page);
        }
        painter.end();
    }
    // The writer's block has closed by here, so the file's error state is read after all PDF
    // output was issued.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    file.close();
    return true;
}

} // namespace orv::report

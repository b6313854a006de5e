/*
 * Draws the report definition as a vertical stack of bands, each under a caption strip, and turns
 * mouse and keyboard input into selection, move and resize calls on the EditorModel. All geometry
 * is derived from the model on demand: bandTop() sums the heights above, bandArea() and
 * objectRect() convert millimetres to widget pixels through scale(), and hitTest() uses the same
 * rectangles, so painting and hit testing agree. A drag only records the pointer's offset in
 * millimetres for painting; the model changes once, on release. The widget sizes itself from
 * sizeHint() whenever the definition or the zoom changes.
 */
#include "report/editor/PageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orv::report {

namespace {

constexpr double kLeft = 16;    // px from the widget's edge to the page's
constexpr double kTop = 12;     // px above the first caption
constexpr double kCaption = 18; // px of a band's caption
constexpr double kGap = 6;      // px between a band and the next caption
constexpr double kHandle = 7;   // px, side of the resize handle
constexpr double kEdge = 4;     // px around a band's lower edge that grab it

const QColor kSelection(0x1f, 0x6f, 0xd0);

} // namespace

// Caption for each band type, used by the band picker and by each band's caption strip; a value
// outside the enum gives an empty string.
QString BandCaption(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("Záhlaví sestavy");
    case BandType::PageHeader:
        return QStringLiteral("Záhlaví stránky");
    case BandType::ColumnHeader:
        return QStringLiteral("Záhlaví sloupců");
    case BandType::GroupHeader:
        return QStringLiteral("Záhlaví skupiny");
    case BandType::MasterData:
        return QStringLiteral("Data");
    case BandType::DetailData:
        return QStringLiteral("Podřízená data");
    case BandType::Child:
        return QStringLiteral("Navazující pás");
    case BandType::GroupFooter:
        return QStringLiteral("Zápatí skupiny");
    case BandType::Summary:
        return QStringLiteral("Souhrn");
    case BandType::PageFooter:
        return QStringLiteral("Zápatí stránky");
    }
    return {};
}

// Mouse tracking makes moves without a pressed button reach mouseMoveEvent, which sets the cursor
// shape over handles, edges and objects.
PageView::PageView(EditorModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("pgStranka"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9a, 0xa0, 0xa8));
    setPalette(pal);
    connect(&m_model, &EditorModel::definitionChanged, this, [this] { refit(); });
    connect(&m_model, &EditorModel::selectionChanged, this, [this] { update(); });
    refit();
}

// Logical dots per inch over 25.4 mm: 96 dpi gives about 3.78 px per mm.
double PageView::pixelsPerMm() const {
    return logicalDpiX() / 25.4;
}

// The factor is kept between 0.25 and 4, so 5.0 becomes 4.0 and 0.1 becomes 0.25.
void PageView::setZoom(double factor) {
    m_zoom = std::clamp(factor, 0.25, 4.0);
    refit();
}

// The widget sets its own size; updateGeometry tells layouts that the size hint changed.
void PageView::refit() {
    resize(sizeHint());
    updateGeometry();
    update();
}

// Width is the page width at the current scale plus kLeft on both sides. Height reaches kTop below
// the last band, or 52 px with no bands.
QSize PageView::sizeHint() const {
    const auto& bands = m_model.definition().bands;
    const double height =
        bands.empty() ? kTop + 40 : bandArea(static_cast<int>(bands.size()) - 1).bottom() + kTop;
    return QSize(static_cast<int>(std::ceil(2 * kLeft + m_model.definition().page.width * scale())),
                 static_cast<int>(std::ceil(height)));
}

// Sums the caption, height and gap of every band above. With scale 4 and band heights 10 and 20,
// band 2's area starts at 30 + 64 + 104 = 198 px. Indices past the end stop at the last band.
double PageView::bandTop(int band) const {
    double y = kTop + kCaption;
    const auto& bands = m_model.definition().bands;
    for (int i = 0; i < band && i < static_cast<int>(bands.size()); ++i)
        y += bands[i].height * scale() + kGap + kCaption;
    return y;
}

// Spans only the printable width, starting at the left margin; an unknown band gives an empty
// rectangle, which contains no point.
QRectF PageView::bandArea(int band) const {
    const Band* b = m_model.band(band);
    if (!b)
        return {};
    const ReportDefinition& d = m_model.definition();
    return QRectF(kLeft + d.page.marginLeft * scale(), bandTop(band), d.contentWidth() * scale(),
                  b->height * scale());
}

// Runs the whole page width, just above the band's area.
QRectF PageView::bandCaption(int band) const {
    if (!m_model.band(band))
        return {};
    return QRectF(kLeft, bandTop(band) - kCaption, m_model.definition().page.width * scale(), kCaption);
}

QPointF PageView::toWidget(int band, QPointF mm) const {
    return bandArea(band).topLeft() + mm * scale();
}

// Normalized so an object with a negative width or height, such as an upward line, still gets a
// proper rectangle; drawObject reads o.h to pick the diagonal.
QRectF PageView::objectRect(int band, int object) const {
    const ReportObject* o = m_model.object(band, object);
    if (!o)
        return {};
    return QRectF(toWidget(band, {o->x, o->y}), toWidget(band, {o->x + o->w, o->y + o->h})).normalized();
}

// Centred on the object's bottom-right corner, so half of it lies outside the object.
QRectF PageView::handleRect(int band, int object) const {
    const QRectF r = objectRect(band, object);
    return QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle);
}

// Checks in priority order. First the resize handle of a single selected object, which may stick
// out of its band. Then, band by band, the selected band's lower edge, the caption, and the area
// widened by kEdge on both sides. Within an area, objects are tried from last to first. A point in
// no band gives an empty Hit.
PageView::Hit PageView::hitTest(QPointF pos) const {
    const EditorSelection& sel = m_model.selection();
    if (sel.objects.size() == 1 && handleRect(sel.band, sel.objects.front()).contains(pos))
        return {sel.band, sel.objects.front(), true, false};
    const auto& bands = m_model.definition().bands;
    for (int b = 0; b < static_cast<int>(bands.size()); ++b) {
        const QRectF area = bandArea(b);
        // The edge is grabbed only on a band selected as a band; with kEdge 4, that is any point
        // up to 4 px above or below its bottom line.
        if (sel.isBand() && sel.band == b && std::abs(pos.y() - area.bottom()) <= kEdge &&
            pos.x() >= area.left() && pos.x() <= area.right())
            return {b, -1, false, true};
        if (bandCaption(b).contains(pos))
            return {b, -1, false, false};
        if (!area.adjusted(-kEdge, 0, kEdge, 0).contains(pos))
            continue;
        // The topmost object wins; lines are hard to hit, so each gets a few pixels around it.
        for (int o = static_cast<int>(bands[b].objects.size()) - 1; o >= 0; --o)
            if (objectRect(b, o).adjusted(-3, -3, 3, 3).contains(pos))
                return {b, o, false, false};
        return {b, -1, false, false};
    }
    return {};
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ReportDefinition& d = m_model.definition();
    const EditorSelection& sel = m_model.selection();
    const double s = scale();
    // The white page runs down the widget's whole height minus kTop at top and bottom, behind all
    // bands.
    const QRectF page(kLeft, kTop, d.page.width * s, height() - 2 * kTop);
    p.fillRect(page, Qt::white);
    // The margins, so the user sees where the printable width ends.
    p.setPen(QPen(QColor(0xc0, 0xc8, 0xd0), 1, Qt::DashLine));
    p.drawLine(QPointF(kLeft + d.page.marginLeft * s, page.top()),
               QPointF(kLeft + d.page.marginLeft * s, page.bottom()));
    p.drawLine(QPointF(kLeft + (d.page.width - d.page.marginRight) * s, page.top()),
               QPointF(kLeft + (d.page.width - d.page.marginRight) * s, page.bottom()));

    QFont captionFont = font();
    captionFont.setPixelSize(11);
    for (int b = 0; b < static_cast<int>(d.bands.size()); ++b) {
        const Band& band = d.bands[b];
        const QRectF caption = bandCaption(b);
        const bool bandSelected = sel.band == b && sel.isBand();
        p.fillRect(caption, bandSelected ? kSelection : QColor(0xdc, 0xe4, 0xee));
        p.setPen(bandSelected ? Qt::white : QColor(0x30, 0x40, 0x50));
        p.setFont(captionFont);
        QString text = BandCaption(band.type);
        if (!band.name.isEmpty())
            text += QStringLiteral(": ") + band.name;
        if (!band.table.isEmpty())
            text += QStringLiteral("  [") + band.table + QLatin1Char(']');
        if (!band.visible.isEmpty())
            text += QStringLiteral("  jen když ") + band.visible;
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);

        const QRectF area = bandArea(b);
        p.fillRect(area, QColor(0xfb, 0xfc, 0xfe));
        // Grid dots, thinned out when the steps come too close.
        double step = m_model.gridStep();
        while (step * s < 6)
            step *= 5;
        p.setPen(QPen(QColor(0xc8, 0xd0, 0xd8), 1));
        // The 1e-9 slack keeps the dot on the band's far edges despite the rounding of repeated
        // additions.
        for (double y = 0; y <= band.height + 1e-9; y += step)
            for (double x = 0; x <= d.contentWidth() + 1e-9; x += step)
                p.drawPoint(toWidget(b, {x, y}));
        p.setPen(QPen(bandSelected ? kSelection : QColor(0xa8, 0xb4, 0xc0), bandSelected ? 2 : 1));
        p.drawRect(area);

        p.save();
        // The clip extends 2 px past the band so the selection outline, drawn 1 px outside an
        // object with a 2 px pen, survives at the band's edges.
        p.setClipRect(area.adjusted(-2, -2, 2, 2));
        for (int o = 0; o < static_cast<int>(band.objects.size()); ++o) {
            const bool selected = sel.contains(b, o);
            QRectF r = objectRect(b, o);
            // During a drag the selected objects are drawn shifted or enlarged by the offset,
            // while the model still holds their old geometry.
            if (selected && m_drag == Drag::Move)
                r.translate(m_dragDelta * s);
            if (selected && m_drag == Drag::Resize)
                r.setBottomRight(r.bottomRight() + m_dragDelta * s);
            drawObject(p, band.objects[o], r, selected);
        }
        p.restore();
        if (bandSelected && m_drag == Drag::BandHeight) {
            p.setPen(QPen(kSelection, 2, Qt::DashLine));
            const double y = area.bottom() + m_dragDelta.y() * s;
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
    // The handle appears only for a single selected object and is hidden during any drag.
    if (sel.objects.size() == 1 && m_drag == Drag::None) {
        p.setPen(Qt::white);
        p.setBrush(kSelection);
        p.drawRect(handleRect(sel.band, sel.objects.front()));
    }
}

void PageView::drawObject(QPainter& p, const ReportObject& o, const QRectF& r, bool selected) const {
    const ReportDefinition& d = m_model.definition();
    const double s = scale();
    const QColor color = o.color.isValid() ? o.color : QColor(Qt::black);
    // The pen is never thinner than 1 px, so hairlines stay visible at small zooms.
    const QPen linePen(color, std::max(1.0, o.lineWidth * s));
    switch (o.kind) {
    case ObjectKind::Line:
        p.setPen(linePen);
        // A negative height draws from bottom-left to top-right, since the normalized rectangle
        // has lost the sign.
        p.drawLine(QPointF(r.left(), o.h < 0 ? r.bottom() : r.top()),
                   QPointF(r.right(), o.h < 0 ? r.top() : r.bottom()));
        break;
    case ObjectKind::Rect:
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        if (o.lineWidth > 0) {
            p.setPen(linePen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    case ObjectKind::Picture:
    case ObjectKind::RichText: {
        p.fillRect(r, o.kind == ObjectKind::Picture ? QColor(0xee, 0xf2, 0xe6) : QColor(0xf4, 0xee, 0xf8));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        QFont f(d.fontFamily);
        // A fixed 7 pt label converted to pixels, 25.4 / 72 mm per point, and never smaller than 8
        // px.
        f.setPixelSize(std::max(8, static_cast<int>(std::lround(7 * 25.4 / 72 * s))));
        p.setFont(f);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   (o.kind == ObjectKind::Picture ? QStringLiteral("Obrázek: ")
                                                  : QStringLiteral("Formátovaný text: ")) +
                       o.text);
        break;
    }
    case ObjectKind::Text: {
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        // Where the text has no frame, a faint outline shows its box.
        p.setPen(QPen(QColor(0xd0, 0xd6, 0xdc), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(linePen);
        if (o.borders.left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.borders.top)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.borders.right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.borders.bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        QFont f(o.fontFamily.isEmpty() ? d.fontFamily : o.fontFamily);
        const double points = o.fontSize > 0 ? o.fontSize : d.fontSize;
        // Points become pixels at the current scale: 10 pt at 3.78 px per mm is 3.53 mm, about 13
        // px. At least 1 px.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 25.4 / 72 * s))));
        f.setBold(o.bold);
        f.setItalic(o.italic);
        f.setUnderline(o.underline);
        p.setFont(f);
        p.setPen(color);
        int flags = o.align == HAlign::Right    ? Qt::AlignRight
                    : o.align == HAlign::Center ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
        flags |= o.valign == VAlign::Bottom   ? Qt::AlignBottom
                 : o.valign == VAlign::Middle ? Qt::AlignVCenter
                                              : Qt::AlignTop;
        if (o.wordWrap)
            flags |= Qt::TextWordWrap;
        const double pad = o.padding * s;
        p.save();
        p.setClipRect(r);
        p.drawText(r.adjusted(pad, pad, -pad, -pad), flags, o.text);
        p.restore();
        break;
    }
    }
    if (selected) {
        p.setPen(QPen(kSelection, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 1, 1));
    }
}

// Any press that hits something first resets the drag. Empty space clears the selection. A handle
// or band edge starts a resize with the selection as it is. A caption or empty band area selects
// the band. A Ctrl-click passes true to selectObject and starts no drag.
void PageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitTest(event->position());
    m_pressPos = event->position();
    m_dragDelta = {};
    m_drag = Drag::None;
    if (hit.band < 0) {
        m_model.clearSelection();
        return;
    }
    if (hit.handle) {
        m_drag = Drag::Resize;
        return;
    }
    if (hit.bandEdge) {
        m_drag = Drag::BandHeight;
        return;
    }
    if (hit.object < 0) {
        m_model.selectBand(hit.band);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        m_model.selectObject(hit.band, hit.object, true);
        return;
    }
    // Pressing an object that is already selected keeps the whole selection, so the drag moves
    // every selected object together.
    if (!m_model.selection().contains(hit.band, hit.object))
        m_model.selectObject(hit.band, hit.object);
    m_drag = Drag::Move;
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    // Without a drag, a move only sets the cursor shape for whatever lies under the pointer.
    if (m_drag == Drag::None) {
        const Hit hit = hitTest(event->position());
        setCursor(hit.handle        ? Qt::SizeFDiagCursor
                  : hit.bandEdge    ? Qt::SizeVerCursor
                  : hit.object >= 0 ? Qt::SizeAllCursor
                                    : Qt::ArrowCursor);
        return;
    }
    // Stored in millimetres, so painting can scale it back; a band-height drag keeps only the
    // vertical part.
    m_dragDelta = (event->position() - m_pressPos) / scale();
    if (m_drag == Drag::BandHeight)
        m_dragDelta.setX(0);
    update();
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    // The offset is recomputed from the release position rather than taken from the last move
    // event.
    const QPointF delta = (event->position() - m_pressPos) / scale();
    m_drag = Drag::None;
    m_dragDelta = {};
    // A click without a real drag changes nothing.
    if ((event->position() - m_pressPos).manhattanLength() >= 3) {
        if (drag == Drag::Move)
            m_model.moveSelection(delta.x(), delta.y());
        else if (drag == Drag::Resize)
            m_model.resizeSelection(delta.x(), delta.y());
        else
            m_model.resizeSelection(0, delta.y());
    }
    update();
}

// Arrows move the selection by one grid step, or resize it with Shift held; the model's step is
// used even with snapping off. Escape first clears a selection; with none, it and every other key
// go to the base class, which passes them on to the parent.
void PageView::keyPressEvent(QKeyEvent* event) {
    const double step = m_model.gridStep();
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Escape:
        if (!m_model.selection().isEmpty()) {
            m_model.clearSelection();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        m_model.resizeSelection(dx, dy);
    else
        m_model.moveSelection(dx, dy);
}

} // namespace orv::report

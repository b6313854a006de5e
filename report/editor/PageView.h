#pragma once

// The definition drawn to scale: the page's width with its margins, each
// band as a strip of its real height under a caption, and its objects.
// Mouse and keys become calls of the editor's model: a click selects, a
// drag moves, the corner handle resizes, the lower edge of a selected band
// sets its height; arrows move by a grid step, Shift+arrows resize.

#include "report/editor/EditorModel.h"

#include <QWidget>

namespace orv::report {

class PageView : public QWidget {
public:
    explicit PageView(EditorModel& model, QWidget* parent = nullptr);

    // Screen pixels per millimetre at 100 %.
    double pixelsPerMm() const;
    void setZoom(double factor);
    double zoom() const { return m_zoom; }

    // Where things are drawn, in widget pixels (for the mouse and for tests).
    QRectF bandArea(int band) const; // the band's own area, below its caption
    QRectF bandCaption(int band) const;
    QRectF objectRect(int band, int object) const;
    QRectF handleRect(int band, int object) const; // the resize handle
    // A point of a band in millimetres from its top left, in widget pixels.
    QPointF toWidget(int band, QPointF mm) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    struct Hit {
        int band = -1;
        int object = -1;
        bool handle = false;
        bool bandEdge = false;
    };
    Hit hitTest(QPointF pos) const;
    double scale() const { return pixelsPerMm() * m_zoom; }
    double bandTop(int band) const;
    void drawObject(QPainter& p, const ReportObject& o, const QRectF& r, bool selected) const;
    void refit();

    EditorModel& m_model;
    double m_zoom = 1.0;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QPointF m_dragDelta; // mm, while dragging
};

QString BandCaption(BandType type);

} // namespace orv::report

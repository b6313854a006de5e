#include "ui/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace orv::ui {

GridFooter::GridFooter(QTableView* grid, QWidget* parent) : GridFooter(parent) {
    setGrid(grid);
}

GridFooter::GridFooter(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::setGrid(QTableView* grid) {
    m_grid = grid;
    QHeaderView* header = grid->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::setText(int column, const QString& text) {
    if (text.isEmpty())
        m_texts.remove(column);
    else
        m_texts.insert(column, text);
    update();
}

void GridFooter::clear() {
    m_texts.clear();
    update();
}

QSize GridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 6};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_grid)
        return;
    // The grid's viewport starts after its frame and row header; the footer
    // sits at the grid's left edge, so the same offset lines the cells up.
    const int origin = m_grid->mapTo(parentWidget(), m_grid->viewport()->pos()).x() - x();
    const int viewportWidth = m_grid->viewport()->width();
    QHeaderView* header = m_grid->horizontalHeader();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setClipRect(QRect(origin, 0, viewportWidth, height()));
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (header->isSectionHidden(it.key()))
            continue;
        const int left = header->sectionViewportPosition(it.key());
        const QRect cell(origin + left, 0, header->sectionSize(it.key()), height());
        p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}

} // namespace orv::ui

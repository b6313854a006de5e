#pragma once

// Whether a text is drawn whole, not cut or ended with "…".
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace orv::test {

// A grid cell as wide as the grid's own delegate wants it for the cell's text in the
// cell's own font (bold rows measured bold).
inline bool cellShownWhole(const QTableView* view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed <= view->columnWidth(index.column());
}

// A line edit wide enough for all of its text, frame and margins included.
inline bool textShownWhole(const QLineEdit* edit) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    // The line edit keeps two pixels each side of its text.
    const int room = edit->width() - 2 * frame - margins.left() - margins.right() - 4;
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= room;
}

} // namespace orv::test

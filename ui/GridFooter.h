#pragma once

#include <QHash>
#include <QWidget>

class QTableView;

namespace orv::ui {

// A footer row under a grid: texts drawn under their columns, following the
// columns as they are resized, moved, hidden or scrolled.  Used for the sums
// of marked rows.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView* grid, QWidget* parent = nullptr);
    // As a form declares it: the grid comes later through setGrid.
    explicit GridFooter(QWidget* parent = nullptr);
    void setGrid(QTableView* grid);

    // The text under the model's column (logical index); empty clears it.
    void setText(int column, const QString& text);
    QString text(int column) const { return m_texts.value(column); }
    void clear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid = nullptr;
    QHash<int, QString> m_texts;
};

} // namespace orv::ui

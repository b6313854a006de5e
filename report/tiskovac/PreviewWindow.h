#pragma once

// The preview: one page at a time, zoom, page navigation, print and save as
// PDF.

#include "report/Layout.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

namespace orv::report {

class PreviewWindow : public QMainWindow {
public:
    PreviewWindow(LayoutResult layout, QString printerName, int copies, QWidget* parent = nullptr);

    int pageCount() const { return static_cast<int>(m_layout.pages.size()); }
    int currentPage() const { return m_page; }
    void setPage(int page);
    // Percent of the page's real size; 0 fits the whole page, -1 its width.
    void setZoom(int percent);
    int zoomPercent() const;
    bool savePdf(const QString& path, QString* error) const;

private:
    void render();
    void printPages();
    void savePdfAs();

    LayoutResult m_layout;
    QString m_printerName;
    int m_copies = 1;
    int m_page = 1;
    int m_zoom = 100;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prev = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};

} // namespace orv::report

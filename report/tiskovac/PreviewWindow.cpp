/*
 * Shows a laid-out report page by page as an image in a scroll area, with toolbar actions for
 * printing, PDF export, page navigation, zoom and closing. Every page or zoom change ends in
 * render, which updates the page label and the navigation actions and redraws the current page at
 * a resolution derived from the screen's dpi, the zoom and the device pixel ratio. Printing first
 * sets up a QPrinter from the given printer name and copy count, lets the user change it in the
 * print dialog, then prints the chosen page range.
 */
#include "report/tiskovac/PreviewWindow.h"

#include "report/Render.h"
#include "report/tiskovac/Printing.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace orv::report {

namespace {
// Item data for the zoom combo: 0 fits the whole page, -1 fits the page width, and the other
// values are percentages; zoomPercent turns the two fit modes into a percentage.
const int kZooms[] = {0, -1, 50, 75, 100, 150, 200};
}

PreviewWindow::PreviewWindow(LayoutResult layout, QString printerName, int copies, QWidget* parent)
    : QMainWindow(parent), m_layout(std::move(layout)), m_printerName(std::move(printerName)),
      m_copies(copies) {
    setObjectName(QStringLiteral("frmNahled"));
    setWindowTitle(QStringLiteral("Náhled – ") + m_layout.title);
    resize(900, 1000);

    QToolBar* bar = addToolBar(QStringLiteral("Náhled"));
    bar->setObjectName(QStringLiteral("tbNahled"));
    bar->setMovable(false);
    QAction* print = bar->addAction(QStringLiteral("Tisk..."), this, &PreviewWindow::printPages);
    print->setObjectName(QStringLiteral("acTisk"));
    print->setShortcut(QKeySequence::Print);
    QAction* pdf = bar->addAction(QStringLiteral("Uložit jako PDF..."), this, &PreviewWindow::savePdfAs);
    pdf->setObjectName(QStringLiteral("acUlozitPdf"));
    bar->addSeparator();
    // setPage clamps its argument, so First, Previous, Next and Last need no bounds checks of
    // their own.
    m_first = bar->addAction(QStringLiteral("|◀"), this, [this] { setPage(1); });
    m_first->setObjectName(QStringLiteral("acPrvni"));
    m_first->setToolTip(QStringLiteral("První stránka"));
    m_first->setShortcut(Qt::Key_Home);
    m_prev = bar->addAction(QStringLiteral("◀"), this, [this] { setPage(m_page - 1); });
    m_prev->setObjectName(QStringLiteral("acPredchozi"));
    m_prev->setToolTip(QStringLiteral("Předchozí stránka"));
    m_prev->setShortcut(Qt::Key_PageUp);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblStrana"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    m_next = bar->addAction(QStringLiteral("▶"), this, [this] { setPage(m_page + 1); });
    m_next->setObjectName(QStringLiteral("acDalsi"));
    m_next->setToolTip(QStringLiteral("Další stránka"));
    m_next->setShortcut(Qt::Key_PageDown);
    m_last = bar->addAction(QStringLiteral("▶|"), this, [this] { setPage(pageCount()); });
    m_last->setObjectName(QStringLiteral("acPosledni"));
    m_last->setToolTip(QStringLiteral("Poslední stránka"));
    m_last->setShortcut(Qt::Key_End);
    bar->addSeparator();
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbxZvetseni"));
    for (int z : kZooms)
        m_zoomBox->addItem(z == 0    ? QStringLiteral("Celá stránka")
                           : z == -1 ? QStringLiteral("Šířka stránky")
                                     : QString::number(z) + QStringLiteral(" %"),
                           z);
    // The combo starts on its 100 % entry.
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(100));
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Zavřít"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("acZavrit"));
    close->setShortcut(Qt::Key_Escape);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(central);
    m_scroll->setObjectName(QStringLiteral("scStranka"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("imgStranka"));
    m_scroll->setWidget(m_image);
    column->addWidget(m_scroll);
    setCentralWidget(central);
    // Layout warnings take precedence; cut texts are reported only when there are none.
    if (!m_layout.warnings.isEmpty())
        statusBar()->showMessage(QStringLiteral("Definice sestavy obsahuje chyby: ") +
                                 m_layout.warnings.join(QStringLiteral("; ")));
    else if (!m_layout.cutTexts.empty())
        statusBar()->showMessage(QStringLiteral("Některé texty se do svých polí nevejdou: ") +
                                 m_layout.cutTextLines().join(QStringLiteral("; ")));
    render();
}

// With 5 pages, setPage(7) shows page 5; with no pages at all the page is clamped to 1. An
// unchanged page is redrawn only while no image has been drawn yet.
void PreviewWindow::setPage(int page) {
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == m_page && m_image->pixmap().isNull() == false)
        return;
    m_page = page;
    render();
}

void PreviewWindow::setZoom(int percent) {
    m_zoom = percent;
    // A percentage that is not among the combo's entries leaves the combo as it was.
    const int index = m_zoomBox->findData(percent);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    render();
}

// Fit modes compare the page's size at 100 % with the viewport less a 16-pixel margin. With a
// viewport of 816 × 1000 and a page of 794 × 1123 pixels, the width ratio is 800 / 794 ≈ 1.01 and
// the height ratio 984 / 1123 ≈ 0.88, so a whole page gives 87 % and page width gives 100 %. The
// result is never below 10 %.
int PreviewWindow::zoomPercent() const {
    if (m_zoom > 0)
        return m_zoom;
    const QSizeF page = m_layout.pageSizeUnits() / kUnitsPerInch * logicalDpiX();
    const QSize view = m_scroll->viewport()->size() - QSize(16, 16);
    const double byWidth = view.width() / page.width();
    const double byHeight = view.height() / page.height();
    return std::max(10, static_cast<int>(100 * (m_zoom == 0 ? std::min(byWidth, byHeight) : byWidth)));
}

void PreviewWindow::render() {
    const int count = pageCount();
    // With no pages the label reads "Strana 0 / 0" and Next and Last are disabled; render then
    // returns without drawing.
    m_pageLabel->setText(QStringLiteral("Strana %1 / %2").arg(count ? m_page : 0).arg(count));
    m_first->setEnabled(m_page > 1);
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
    if (count == 0)
        return;
    // The image is rendered in device pixels and tagged with the ratio, so it appears at its
    // logical size but sharp; at 100 %, 96 dpi and a ratio of 2 the page is drawn at 192 dpi and
    // the label is sized to half the image.
    const double ratio = devicePixelRatioF();
    QImage image = RenderPageImage(m_layout, m_page, logicalDpiX() * zoomPercent() / 100.0 * ratio);
    image.setDevicePixelRatio(ratio);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(image.size() / ratio);
}

bool PreviewWindow::savePdf(const QString& path, QString* error) const {
    return ExportPdf(m_layout, path, error);
}

void PreviewWindow::savePdfAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit jako PDF"),
                                                      m_layout.title + QStringLiteral(".pdf"),
                                                      QStringLiteral("Soubory PDF (*.pdf)"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    QString error;
    if (!savePdf(path, &error))
        QMessageBox::critical(this, windowTitle(), error);
}

void PreviewWindow::printPages() {
    QPrinter printer(QPrinter::HighResolution);
    QString error;
    SetUpPrinter(printer, m_printerName, m_copies, m_layout, &error); // the dialog lets the user choose
    QPrintDialog dialog(&printer, this);
    // The dialog's page range runs from 1 to the page count, and never below 1 even when there are
    // no pages.
    dialog.setMinMax(1, std::max(1, pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // All pages unless the dialog asked for a page range or for the current page only.
    int from = 1, to = pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    if (!PrintLayout(m_layout, printer, from, to, &error))
        QMessageBox::critical(this, windowTitle(), error);
}

} // namespace orv::report

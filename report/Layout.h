#pragma once

// The layout engine: runs a report definition over a data set and produces
// the pages as lists of placed items.  A band that does not fit on the rest
// of a page starts the next one, together with the bands that are kept with
// it; only a band taller than a whole page is cut, between lines of text.  Page numbers are filled in when a
// page is drawn, once the page count is known.  Work is linear in the number of rows.
//
// Coordinates of the pages are in units of 1/1200 inch: fonts are measured
// at that resolution, so a page looks the same on every device it is drawn on.

#include "report/Definition.h"

#include "printing/DataSetReader.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <QTextOption>

#include <memory>
#include <vector>

class QTextDocument;

namespace orv::report {

inline constexpr double kUnitsPerInch = 1200.0;
inline constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

// The look of one definition object, worked out once.
struct ItemStyle {
    QFont font;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextWordWrap
    // How a text is laid out in its box: the alignment, and lines broken at
    // spaces or, for a word longer than the line, inside it.
    QTextOption option;
    QColor color;
    QColor fill;
    Borders borders;
    double lineWidth = 0; // units
    double padding = 0;   // units
};

struct PageItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect; // units; for a line, its bounding box from start to end
    QString text;
    std::shared_ptr<const ItemStyle> style;
    std::shared_ptr<QTextDocument> document; // rich text
    std::shared_ptr<const QImage> image;     // picture
    // A band taller than a page is laid out in slices: each page shows the
    // part of the item inside its clip (units, page coordinates).
    QRectF clip;
};

struct Page {
    std::vector<PageItem> items;
};

// A text that does not fit its box: drawn, its end or its lower lines would
// be cut off (or a single line shortened with "…").
struct CutText {
    QString band;   // the band's name or type
    QString object; // the object's name, else its content as written
    QString text;   // what it had to print
};

struct LayoutResult {
    std::vector<Page> pages;
    PageSetup page;
    QString title;
    // Faults of the definition found while it ran (an unknown field, a bad
    // condition); the pages are made regardless.
    QStringList warnings;
    // Texts that did not fit their boxes, each object once; the pages are
    // made regardless, so the report program can say which field to enlarge.
    std::vector<CutText> cutTexts;
    // The same as Czech lines for a log or a status bar.
    QStringList cutTextLines() const;

    QSizeF pageSizeUnits() const { return {page.width * kUnitsPerMm, page.height * kUnitsPerMm}; }
};

// The DejaVu fonts of the system (or of the program folder's "fonts") are
// registered once, so Czech letters render and output is the same on every
// machine.  Needs a QGuiApplication.  False when none could be registered.
bool EnsureReportFonts();

// The rectangle a text occupies when it is drawn into `box` with the
// style: wider than the box when a line does not fit, taller when the lines
// do not.  Measured the way drawing lays the text out.
QRectF TextBounds(const ItemStyle& style, const QRectF& box, const QString& text);

LayoutResult LayoutReport(const ReportDefinition& definition, const printing::DataSet& data);

} // namespace orv::report

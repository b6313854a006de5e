#pragma once

// Drawing laid-out pages: on any painter, into an image for the preview, and
// into a PDF file with the fonts embedded.

#include "report/Layout.h"

#include <QImage>
#include <QString>

class QPainter;

namespace orv::report {

// Draws one page; the painter's coordinates must be page units (1/1200 inch)
// from the page's top left corner.  `pageNumber` counts from 1.
void RenderPage(QPainter& painter, const LayoutResult& layout, int pageNumber);

// The page as an image at `dpi` on white.
QImage RenderPageImage(const LayoutResult& layout, int pageNumber, double dpi);

// Writes pages from..to (1-based, clipped to the pages there are) to a PDF
// file.  False with a Czech reason in *error.
bool ExportPdf(const LayoutResult& layout, const QString& path, QString* error, int from = 1, int to = 9999);

} // namespace orv::report

#pragma once

#include <QString>
#include <QStringList>

namespace orv::test {

// What a PDF says, read back by poppler's pdftotext in content order: every
// run of white space (of any kind, no-break spaces too) as one space, pages
// split at the form feed; empty pages left out.  A missing pdftotext fails
// the test with how to install it.
struct PdfText {
    QString all; // the pages joined by a space
    QStringList pages;
};
PdfText ReadPdfText(const QString& pdf);

// `text` with every run of white space as one space, trimmed.
QString NormalisedSpaces(const QString& text);

} // namespace orv::test

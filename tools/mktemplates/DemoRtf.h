#pragma once

// The offer texts are stored as RTF the way the program's rich-text editors
// write them: code page 1250, one Arial font, 10 pt.

#include <QString>

#include <vector>

namespace orv::demo {

struct RtfParagraph {
    QString text;
    bool bold = false;
};

// Escapes plain text for an RTF body: the RTF specials get a backslash,
// characters of code page 1250 beyond ASCII become \'hh, anything else \uN?.
QString rtfEscape(const QString& text);

// A whole RTF document of the given paragraphs.
QString rtfDocument(const std::vector<RtfParagraph>& paragraphs);

} // namespace orv::demo

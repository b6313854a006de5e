#pragma once

// Converter between RTF text (as a rich-edit control or LibreOffice writes it)
// and QTextDocument.  Formatted texts are stored as RTF; the editors work on
// QTextDocument.  Reading never fails: damaged RTF yields whatever readable
// text it holds.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTextFormat>

class QTextDocument;

namespace orv::rtf {

// Character property holding the Windows character set of the run's font
// (\fcharsetN: 238 Central European, 0 Western, 204 Cyrillic, ...).  The reader
// sets it; the writer uses it for the font table and for \'hh escapes, falling
// back to 238 when a run has none.  A font dialog may set it too.
inline constexpr int CharsetProperty = QTextFormat::UserProperty + 0x52;

// Character set written for runs that carry none.
inline constexpr int DefaultCharset = 238;

// True when the text starts (after white space or a byte order mark) with "{\rtf".
bool looksLikeRtf(QStringView text);
bool looksLikeRtf(QByteArrayView bytes);

// Replaces the document's content.  A text that is not RTF is taken as plain
// text; an empty text leaves the document empty.  Loading is not undoable and
// leaves the document unmodified.
// The QString form holds Unicode text: characters above 0x7F in it are taken
// as they are.  The byte form holds the RTF as stored in a file: raw bytes
// above 0x7F are characters of the current font's code page; bytes that are
// not RTF are read as UTF-8 when valid, otherwise as Windows-1250.
void readRtf(QStringView rtf, QTextDocument& document);
void readRtf(const QByteArray& rtf, QTextDocument& document);

// The document as RTF: font and colour tables, bold, italic, underline,
// strike-out, font, size, colours, super/subscript, alignment and indents.
// Pure ASCII output; the same document always gives the same text.
// An empty document gives an empty string.
QString writeRtf(const QTextDocument& document);

// The readable text of an RTF (or plain) text, formatting dropped, paragraphs
// and line breaks joined by `paragraphSeparator`.  Needs no QGuiApplication.
QString rtfToPlainText(QStringView rtf, QStringView paragraphSeparator = u"\n");
QString rtfToPlainText(const QByteArray& rtf, QStringView paragraphSeparator = u"\n");

} // namespace orv::rtf

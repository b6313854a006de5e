/*
 * Converts a QTextDocument into an RTF string. writeRtf builds a Writer, whose write first
 * collects every block into paragraphs of runs, merging neighbouring fragments with equal formats
 * and filling the font and colour tables as new fonts and colours turn up. Only then are the
 * header, both tables and the body emitted, so collect must finish before any table is written.
 * Character formatting is written as differences from the previous run and carries across
 * paragraphs, while each paragraph resets its own formatting with \pard. All output goes through
 * word, raw and literal, which track whether a space must follow a control word.
 */
#include "core/rtf/CodePage.h"
#include "core/rtf/Rtf.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace orv::rtf {

namespace {

using detail::CodePages;

// Identity of one font table entry: the same family with two charsets gives two entries.
struct FontKey {
    QString family;
    int charset = DefaultCharset;
    bool operator==(const FontKey&) const = default;
};

// What one run of text needs written; indexes point into the font and colour tables.
struct RunFormat {
    int font = 0;
    // Half-points, as RTF \fs expects; 24 is 12 pt.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    QTextCharFormat::VerticalAlignment vAlign = QTextCharFormat::AlignNormal;
    int foreground = 0; // 0: automatic
    int background = 0; // 0: none
    bool operator==(const RunFormat&) const = default;
};

struct Run {
    QString text;
    RunFormat format;
};

struct Paragraph {
    QTextBlockFormat format;
    RunFormat emptyFormat; // for a paragraph without text
    std::vector<Run> runs;
};

class Writer {
public:
    explicit Writer(const QTextDocument& document) : document_(document) {
        const QFont font = document.defaultFont();
        defaultFamily_ = font.family();
        // A font with no point size (for example one sized in pixels) falls back to 12 pt; 10.5 pt
        // gives 21.
        defaultHalfPoints_ = font.pointSizeF() > 0 ? qRound(font.pointSizeF() * 2) : 24;
        defaultBold_ = font.weight() >= QFont::DemiBold;
        defaultItalic_ = font.italic();
    }

    QString write() {
        collect();
        // The reserve is only a size hint: roughly two output characters per document character
        // plus room for the header.
        out_.reserve(256 + document_.characterCount() * 2);
        raw(u"{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029");
        writeFontTable();
        writeColorTable();
        raw(u"\n");
        word(u"uc", 1);
        RunFormat current; // what a reader assumes at the start: font 0, 12 pt, nothing set
        for (const Paragraph& p : paragraphs_) {
            word(u"pard");
            writeParagraphFormat(p.format);
            if (p.runs.empty()) {
                // An empty paragraph still emits its block's character format, so an empty line
                // keeps, for example, its font size.
                writeFormatChange(current, p.emptyFormat);
                current = p.emptyFormat;
            }
            for (const Run& run : p.runs) {
                writeFormatChange(current, run.format);
                current = run.format;
                writeText(run.text, codePageOf(run.format.font));
            }
            word(u"par");
            raw(u"\n");
        }
        raw(u"}");
        return out_;
    }

private:
    // Walks every block in order and builds paragraphs_; the runFormat calls here are what fill
    // fonts_ and colors_.
    void collect() {
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            Paragraph p;
            p.format = block.blockFormat();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const RunFormat format = runFormat(fragment.charFormat());
                // Adjacent fragments with equal RunFormat merge into one run, so a format change
                // is written only where the output actually differs.
                if (!p.runs.empty() && p.runs.back().format == format)
                    p.runs.back().text += fragment.text();
                else
                    p.runs.push_back(Run{fragment.text(), format});
            }
            if (p.runs.empty())
                p.emptyFormat = runFormat(block.charFormat());
            paragraphs_.push_back(std::move(p));
        }
    }

    // Unset properties take the document default font's values, so a run that sets nothing
    // compares equal to the defaults and writes no change.
    RunFormat runFormat(const QTextCharFormat& f) {
        RunFormat r;
        FontKey key;
        const QStringList families = f.fontFamilies().toStringList();
        // An empty or missing family falls back to the document default family.
        key.family = families.isEmpty() || families.front().isEmpty() ? defaultFamily_ : families.front();
        const QVariant charset = f.property(CharsetProperty);
        if (charset.isValid())
            key.charset = std::clamp(charset.toInt(), 0, 255);
        r.font = fontIndex(key);
        // Clamped to 2..3276 half-points; 10.5 pt becomes 21.
        r.halfPoints = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                           ? std::clamp(qRound(f.fontPointSize() * 2), 2, 3276)
                           : defaultHalfPoints_;
        r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : defaultBold_;
        r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultItalic_;
        r.strike = f.fontStrikeOut();
        if (f.hasProperty(QTextFormat::TextUnderlineStyle))
            r.underline = f.underlineStyle();
        else if (f.fontUnderline())
            r.underline = QTextCharFormat::SingleUnderline;
        if (r.underline == QTextCharFormat::SpellCheckUnderline)
            r.underline = QTextCharFormat::WaveUnderline;
        r.vAlign = f.verticalAlignment();
        // Only superscript and subscript can be written, so any other vertical alignment counts as
        // normal.
        if (r.vAlign != QTextCharFormat::AlignSuperScript && r.vAlign != QTextCharFormat::AlignSubScript)
            r.vAlign = QTextCharFormat::AlignNormal;
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            r.foreground = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            r.background = colorIndex(f.background().color());
        return r;
    }

    // Linear search; a new key is appended and its position returned, so indexes stay stable while
    // the writer runs.
    int fontIndex(const FontKey& key) {
        const auto it = std::find(fonts_.begin(), fonts_.end(), key);
        if (it != fonts_.end())
            return int(it - fonts_.begin());
        fonts_.push_back(key);
        return int(fonts_.size()) - 1;
    }

    // Index 0 of the written table is "automatic".
    int colorIndex(const QColor& color) {
        // Alpha is dropped, so colours that differ only in opacity share one entry.
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto it = std::find(colors_.begin(), colors_.end(), rgb);
        if (it != colors_.end())
            return int(it - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return int(colors_.size());
    }

    int codePageOf(int font) const {
        const int cp = detail::codePageForCharset(fonts_[std::size_t(font)].charset);
        // A non-positive result from the charset lookup falls back to 1250, the same code page the
        // header declares.
        return cp > 0 ? cp : 1250;
    }

    void writeFontTable() {
        // Keeps \deff0 pointing at a real entry when collect added no font.
        if (fonts_.empty())
            fonts_.push_back(FontKey{defaultFamily_, DefaultCharset});
        raw(u"{\\fonttbl");
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            raw(u"{");
            word(u"f", int(i));
            word(u"fnil");
            word(u"fcharset", fonts_[i].charset);
            QString name = fonts_[i].family;
            // Semicolons are removed because ';' ends a font table entry.
            name.remove(u';');
            // The family name is encoded in the code page of its own entry's charset.
            writeText(name, codePageOf(int(i)));
            raw(u";}");
        }
        raw(u"}");
    }

    void writeColorTable() {
        // Without any colours the table is omitted, and no run refers to a colour index.
        if (colors_.empty())
            return;
        // The leading ';' writes the empty entry 0 that \cf0 and \highlight0 refer to.
        raw(u"\n{\\colortbl ;");
        for (const QRgb rgb : colors_) {
            word(u"red", qRed(rgb));
            word(u"green", qGreen(rgb));
            word(u"blue", qBlue(rgb));
            raw(u";");
        }
        raw(u"}");
    }

    void writeParagraphFormat(const QTextBlockFormat& f) {
        // Left and unset alignment write nothing, since \pard already restores left alignment.
        switch (f.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            word(u"qc");
            break;
        case Qt::AlignRight:
            word(u"qr");
            break;
        case Qt::AlignJustify:
            word(u"qj");
            break;
        default:
            break;
        }
        // Document units are pixels at 96 dpi, 15 twips each.
        auto twips = [](qreal pixels) { return int(std::clamp<qreal>(qRound(pixels * 15), -31680, 31680)); };
        if (const int v = twips(f.leftMargin()))
            word(u"li", v);
        if (const int v = twips(f.rightMargin()))
            word(u"ri", v);
        if (const int v = twips(f.textIndent()))
            word(u"fi", v);
        if (const int v = twips(f.topMargin()))
            word(u"sb", v);
        if (const int v = twips(f.bottomMargin()))
            word(u"sa", v);
    }

    // Writes only the properties that differ between the two formats; the caller then stores `to`
    // as the new current format.
    void writeFormatChange(const RunFormat& from, const RunFormat& to) {
        if (from.font != to.font)
            word(u"f", to.font);
        if (from.halfPoints != to.halfPoints)
            word(u"fs", to.halfPoints);
        if (from.bold != to.bold)
            to.bold ? word(u"b") : word(u"b", 0);
        if (from.italic != to.italic)
            to.italic ? word(u"i") : word(u"i", 0);
        if (from.underline != to.underline) {
            switch (to.underline) {
            case QTextCharFormat::NoUnderline:
                word(u"ulnone");
                break;
            case QTextCharFormat::DotLine:
                word(u"uld");
                break;
            case QTextCharFormat::DashUnderline:
                word(u"uldash");
                break;
            case QTextCharFormat::DashDotLine:
                word(u"uldashd");
                break;
            case QTextCharFormat::DashDotDotLine:
                word(u"uldashdd");
                break;
            case QTextCharFormat::WaveUnderline:
                word(u"ulwave");
                break;
            default:
                word(u"ul");
                break;
            }
        }
        if (from.strike != to.strike)
            to.strike ? word(u"strike") : word(u"strike", 0);
        if (from.foreground != to.foreground)
            word(u"cf", to.foreground);
        // \highlight takes the same colour table index as \cf, with 0 meaning none.
        if (from.background != to.background)
            word(u"highlight", to.background);
        if (from.vAlign != to.vAlign) {
            if (to.vAlign == QTextCharFormat::AlignSuperScript)
                word(u"super");
            else if (to.vAlign == QTextCharFormat::AlignSubScript)
                word(u"sub");
            else
                word(u"nosupersub");
        }
    }

    void writeText(QStringView text, int codePage) {
        // The table maps a UTF-16 unit to a byte in the given code page.
        const auto& table = codePages_.encodeTable(codePage);
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            switch (u) {
            case u'\\':
                raw(u"\\\\");
                continue;
            case u'{':
                raw(u"\\{");
                continue;
            case u'}':
                raw(u"\\}");
                continue;
            case u'\t':
                word(u"tab");
                continue;
            // Line separator becomes \line; paragraph separator becomes a paragraph break inside
            // the current paragraph's formatting.
            case 0x2028:
                word(u"line");
                continue;
            case 0x2029:
                word(u"par");
                continue;
            case 0x00A0:
                raw(u"\\~");
                continue;
            // Object and frame markers of QTextDocument carry no text.
            case 0xFFFC:
            case 0xFDD0:
            case 0xFDD1:
                continue;
            default:
                break;
            }
            // C0 and C1 control characters other than tab are dropped.
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                continue;
            if (u < 0x80) {
                literal(c);
                continue;
            }
            // Characters in the code page are written as \' followed by two lowercase hex digits
            // of the mapped byte.
            if (const auto it = table.constFind(u); it != table.constEnd()) {
                static constexpr char hex[] = "0123456789abcdef";
                out_ += u"\\'";
                out_ += QLatin1Char(hex[it.value() >> 4]);
                out_ += QLatin1Char(hex[it.value() & 0xF]);
                delimit_ = false;
                continue;
            }
            // Outside the code page: Unicode, signed 16 bits, with '?' for old readers.
            out_ += u"\\u";
            out_ += QString::number(u > 0x7FFF ? int(u) - 65536 : int(u));
            out_ += u'?';
            delimit_ = false;
        }
    }

    void word(QStringView name) {
        out_ += u'\\';
        out_ += name;
        delimit_ = true;
    }
    void word(QStringView name, int value) {
        out_ += u'\\';
        out_ += name;
        out_ += QString::number(value);
        delimit_ = true;
    }
    void raw(QStringView text) {
        out_ += text;
        delimit_ = false;
    }
    void literal(QChar c) {
        // A control word needs a delimiter before a following literal; otherwise a letter or digit
        // would be read as part of its name or parameter. The reader consumes this space.
        if (delimit_)
            out_ += u' ';
        out_ += c;
        delimit_ = false;
    }

    const QTextDocument& document_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 24;
    bool defaultBold_ = false;
    bool defaultItalic_ = false;
    std::vector<FontKey> fonts_;
    std::vector<QRgb> colors_;
    std::vector<Paragraph> paragraphs_;
    CodePages codePages_;
    QString out_;
    // Set after a control word, cleared by any other output; consulted only by literal.
    bool delimit_ = false;
};

} // namespace

QString writeRtf(const QTextDocument& document) {
    // An empty document gives an empty string, not a minimal RTF.
    if (document.isEmpty())
        return {};
    return Writer(document).write();
}

} // namespace orv::rtf

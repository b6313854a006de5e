/*
 * Parses RTF into runs of formatted text and paragraph ends and hands them to a Sink: DocumentSink
 * fills a QTextDocument, PlainSink joins the text into one string. Parser walks the source one
 * character at a time over a stack of GroupState, copied on '{' and popped on '}', so formatting
 * set inside a group ends with it. Bytes from \'hh escapes, and in byte mode raw high bytes, are
 * gathered and decoded together in the current font's code page through CodePages. Font and colour
 * tables go into Tables, which DocumentSink reads to build formats, so it must be given
 * parser.tables() before run().
 */
#include "core/rtf/CodePage.h"
#include "core/rtf/Rtf.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::rtf {

namespace {

using detail::CodePages;

// Groups nested deeper than this share the state of the deepest kept one, so
// a flood of braces costs no memory.
constexpr std::size_t kMaxDepth = 512;
// Control word names are at most 32 letters; longer runs are still consumed.
constexpr int kMaxWordLength = 32;
// A \uN fallback is never longer than this many characters.
constexpr int kMaxUnicodeSkip = 8;

// What a recognised control word does; several RTF words map to one value here (\sect, \page and
// \par all end a paragraph).
enum class Kw {
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    // destinations
    Fonttbl,
    Colortbl,
    SkipDest,
    Upr,
    Ud,
    // tables
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    Fs,
    B,
    I,
    Ul,
    Uld,
    Uldash,
    Uldashd,
    Uldashdd,
    Ulwave,
    Ulnone,
    Strike,
    Cf,
    Cb,
    Super,
    Sub,
    Nosupersub,
    Uc,
    U,
    // paragraphs
    Pard,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Ql,
    Qr,
    Qc,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    // special characters
    Emdash,
    Endash,
    Emspace,
    Enspace,
    Qmspace,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    // raw data
    Bin,
};

struct Keyword {
    std::string_view name;
    Kw kw;
};

// Words not listed here are ignored; their group's text still counts.
constexpr Keyword kKeywords[] = {
    {"rtf", Kw::Rtf},
    {"ansi", Kw::Ansi},
    {"mac", Kw::Mac},
    {"pc", Kw::Pc},
    {"pca", Kw::Pca},
    {"ansicpg", Kw::Ansicpg},
    {"deff", Kw::Deff},
    {"fonttbl", Kw::Fonttbl},
    {"colortbl", Kw::Colortbl},
    {"upr", Kw::Upr},
    {"ud", Kw::Ud},
    // Destinations whose content is not document text.
    {"stylesheet", Kw::SkipDest},
    {"info", Kw::SkipDest},
    {"pict", Kw::SkipDest},
    {"header", Kw::SkipDest},
    {"headerl", Kw::SkipDest},
    {"headerr", Kw::SkipDest},
    {"headerf", Kw::SkipDest},
    {"footer", Kw::SkipDest},
    {"footerl", Kw::SkipDest},
    {"footerr", Kw::SkipDest},
    {"footerf", Kw::SkipDest},
    {"footnote", Kw::SkipDest},
    {"fldinst", Kw::SkipDest},
    {"pn", Kw::SkipDest},
    {"pntxta", Kw::SkipDest},
    {"pntxtb", Kw::SkipDest},
    {"xe", Kw::SkipDest},
    {"tc", Kw::SkipDest},
    {"txe", Kw::SkipDest},
    {"rxe", Kw::SkipDest},
    {"bkmkstart", Kw::SkipDest},
    {"bkmkend", Kw::SkipDest},
    {"listtable", Kw::SkipDest},
    {"listoverridetable", Kw::SkipDest},
    {"revtbl", Kw::SkipDest},
    {"rsidtbl", Kw::SkipDest},
    {"filetbl", Kw::SkipDest},
    {"themedata", Kw::SkipDest},
    {"colorschememapping", Kw::SkipDest},
    {"datastore", Kw::SkipDest},
    {"latentstyles", Kw::SkipDest},
    {"generator", Kw::SkipDest},
    {"xmlnstbl", Kw::SkipDest},
    {"pgdsctbl", Kw::SkipDest},
    {"objdata", Kw::SkipDest},
    {"objclass", Kw::SkipDest},
    {"objname", Kw::SkipDest},
    {"datafield", Kw::SkipDest},
    {"template", Kw::SkipDest},
    {"annotation", Kw::SkipDest},
    {"atnid", Kw::SkipDest},
    {"atnauthor", Kw::SkipDest},
    {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest},
    {"aftnsep", Kw::SkipDest},
    {"aftnsepc", Kw::SkipDest},
    {"shpinst", Kw::SkipDest},
    {"nonshppict", Kw::SkipDest},
    {"mmathPr", Kw::SkipDest},
    {"userprops", Kw::SkipDest},
    {"docvar", Kw::SkipDest},
    {"f", Kw::F},
    {"fcharset", Kw::Fcharset},
    {"cpg", Kw::Cpg},
    {"red", Kw::Red},
    {"green", Kw::Green},
    {"blue", Kw::Blue},
    {"plain", Kw::Plain},
    {"fs", Kw::Fs},
    {"b", Kw::B},
    {"i", Kw::I},
    {"ul", Kw::Ul},
    {"uld", Kw::Uld},
    {"uldash", Kw::Uldash},
    {"uldashd", Kw::Uldashd},
    {"uldashdd", Kw::Uldashdd},
    {"ulwave", Kw::Ulwave},
    {"ulnone", Kw::Ulnone},
    {"uldb", Kw::Ul},
    {"ulth", Kw::Ul},
    {"ulw", Kw::Ul},
    {"ulhwave", Kw::Ulwave},
    {"ululdbwave", Kw::Ulwave},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"cf", Kw::Cf},
    {"cb", Kw::Cb},
    {"highlight", Kw::Cb},
    {"chcbpat", Kw::Cb},
    {"super", Kw::Super},
    {"sub", Kw::Sub},
    {"nosupersub", Kw::Nosupersub},
    {"uc", Kw::Uc},
    {"u", Kw::U},
    {"pard", Kw::Pard},
    {"par", Kw::Par},
    {"sect", Kw::Par},
    {"page", Kw::Par},
    {"line", Kw::Line},
    {"tab", Kw::Tab},
    {"cell", Kw::Cell},
    {"nestcell", Kw::Cell},
    {"row", Kw::Row},
    {"nestrow", Kw::Row},
    {"ql", Kw::Ql},
    {"qr", Kw::Qr},
    {"qc", Kw::Qc},
    {"qj", Kw::Qj},
    {"li", Kw::Li},
    {"ri", Kw::Ri},
    {"fi", Kw::Fi},
    {"sb", Kw::Sb},
    {"sa", Kw::Sa},
    {"emdash", Kw::Emdash},
    {"endash", Kw::Endash},
    {"emspace", Kw::Emspace},
    {"enspace", Kw::Enspace},
    {"qmspace", Kw::Qmspace},
    {"bullet", Kw::Bullet},
    {"lquote", Kw::Lquote},
    {"rquote", Kw::Rquote},
    {"ldblquote", Kw::Ldblquote},
    {"rdblquote", Kw::Rdblquote},
    {"zwj", Kw::Zwj},
    {"zwnj", Kw::Zwnj},
    {"ltrmark", Kw::Ltrmark},
    {"rtlmark", Kw::Rtlmark},
    {"bin", Kw::Bin},
};

// The table is sorted once, on first call, so each lookup is a binary search by exact,
// case-sensitive name; unknown words give null.
const Keyword* findKeyword(std::string_view name) {
    static const auto sorted = [] {
        std::array<Keyword, std::size(kKeywords)> table{};
        std::copy(std::begin(kKeywords), std::end(kKeywords), table.begin());
        std::sort(table.begin(), table.end(),
                  [](const Keyword& a, const Keyword& b) { return a.name < b.name; });
        return table;
    }();
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [](const Keyword& k, std::string_view n) { return k.name < n; });
    return it != sorted.end() && it->name == name ? &*it : nullptr;
}

// Control characters and QTextDocument's own object and frame markers are not text.
bool isText(QChar c) {
    const char16_t u = c.unicode();
    // Tab is the only control character kept.
    return !((u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F) || u == 0xFFFC || u == 0xFDD0 ||
             u == 0xFDD1);
}

enum class Underline { None, Single, Dotted, Dash, DashDot, DashDotDot, Wave };
enum class VAlign { Normal, Super, Sub };

// Character formatting of a group. The == comparison lets addChar gather characters of equal
// formatting into one run.
struct CharState {
    int font = -1; // -1: the default font
    // Half-points as RTF counts them: 24 is 12 pt, the size until \fs says otherwise.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    Underline underline = Underline::None;
    VAlign vAlign = VAlign::Normal;
    int foreground = 0; // colour table index; 0 or unknown: automatic
    int background = 0;
    bool operator==(const CharState&) const = default;
};

// Paragraph formatting in twips, converted to pixels only by DocumentSink.
struct ParState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
};

enum class Dest { Body, FontTable, ColorTable, Skip };

// The state each '{' copies from its parent. dest decides where text goes: body, font table,
// colour table or nowhere.
struct GroupState {
    CharState chars;
    ParState par;
    Dest dest = Dest::Body;
    int unicodeSkip = 1;
    bool uprContainer = false; // \upr: its sub-groups are skipped unless one is \ud
    bool uprChild = false;
    Dest uprParentDest = Dest::Body;
};

// charset stays -1 and codePage 0 when the font table gives none; nameDone stops further
// characters after the name's ';'.
struct FontEntry {
    QString name;
    int charset = -1;
    int codePage = 0;
    bool nameDone = false;
};

struct Tables {
    std::map<int, FontEntry> fonts;
    std::vector<QColor> colors; // invalid colour: automatic
    int defaultFont = -1;
    int ansiCodePage = 1252;

    // An unknown index falls back to the \deff font; null when neither exists.
    const FontEntry* font(int index) const {
        auto it = fonts.find(index);
        if (it == fonts.end())
            it = fonts.find(defaultFont);
        return it == fonts.end() ? nullptr : &it->second;
    }
    // \colortbl;\red255\green0\blue0; gives [invalid, red]: index 1 is red, index 0 the first
    // entry (here invalid, so automatic), and index 5 or any negative index invalid.
    QColor color(int index) const {
        return index > 0 && std::size_t(index) < colors.size() ? colors[std::size_t(index)]
               : index == 0 && !colors.empty()                 ? colors.front()
                                                               : QColor();
    }
    // A font's \cpg beats its \fcharset, which beats the document's \ansicpg; a font unknown to
    // both lookups uses the document's code page.
    int codePage(int fontIndex) const {
        if (const FontEntry* f = font(fontIndex)) {
            if (f->codePage > 0)
                return f->codePage;
            if (const int cp = detail::codePageForCharset(f->charset); cp > 0)
                return cp;
        }
        return ansiCodePage;
    }
};

// Receives the document as runs of text and paragraph ends.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void text(const QString& run, const CharState& chars) = 0;
    virtual void paragraphEnd(const ParState& par, const CharState& chars) = 0;
    // The last paragraph, when text followed the last paragraph end.
    virtual void finish(const ParState& par, bool openParagraph) = 0;
};

class Parser {
public:
    // src_ is a view: the source text must outlive the parser.
    Parser(QStringView src, bool byteMode, Sink& sink) : src_(src), byteMode_(byteMode), sink_(sink) {}

    const Tables& tables() const { return tables_; }

    void run() {
        // Everything before the first '{' is ignored; without one the sink gets no call at all,
        // not even finish.
        qsizetype pos = src_.indexOf(u'{');
        if (pos < 0)
            return;
        while (pos < src_.size() && !done_)
            pos = step(pos);
        // Bytes before text, so the last decoded characters land in the final run before the sink
        // is told the document ended.
        flushBytes();
        flushText();
        sink_.finish(lastTextPar_, textSinceParagraph_);
    }

private:
    GroupState& state() { return stack_.back(); }

    qsizetype step(qsizetype pos) {
        const QChar c = src_[pos];
        switch (c.unicode()) {
        case u'{':
            flushBytes();
            unicodePending_ = 0;
            openGroup();
            return pos + 1;
        case u'}':
            flushBytes();
            unicodePending_ = 0;
            closeGroup();
            return pos + 1;
        case u'\\':
            return controlWord(pos);
        // Raw line breaks are layout of the RTF source, not text; only \par and kin end
        // paragraphs.
        case u'\r':
        case u'\n':
            return pos + 1;
        default:
            if (unicodePending_ > 0) {
                --unicodePending_;
                return pos + 1;
            }
            plainChar(c);
            return pos + 1;
        }
    }

    // The first '{' creates the root state. Past kMaxDepth only a counter grows, so text there
    // uses the deepest kept state.
    void openGroup() {
        starPending_ = false;
        if (stack_.empty()) {
            stack_.emplace_back();
            return;
        }
        if (stack_.size() >= kMaxDepth) {
            ++overflowDepth_;
            return;
        }
        GroupState child = stack_.back();
        child.uprChild = false;
        if (child.uprContainer) {
            child.uprContainer = false;
            child.uprChild = true;
            child.uprParentDest = child.dest;
            child.dest = Dest::Skip;
        }
        stack_.push_back(child);
    }

    void closeGroup() {
        starPending_ = false;
        // Braces counted past kMaxDepth are closed first, so the stack pops only when nesting
        // drops back to kept levels.
        if (overflowDepth_ > 0) {
            --overflowDepth_;
            return;
        }
        if (stack_.empty())
            return;
        // A font entry ends with its group even when its ';' is missing.
        if (stack_.back().dest == Dest::FontTable)
            finishFontName();
        stack_.pop_back();
        if (stack_.empty())
            done_ = true; // text after the document's closing brace is not part of it
    }

    // Reads a control word or symbol at pos (a backslash); returns the next position.
    qsizetype controlWord(qsizetype pos) {
        const qsizetype n = src_.size();
        ++pos;
        if (pos >= n)
            return pos;
        const QChar c = src_[pos];
        const bool isLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!isLetter)
            return controlSymbol(pos);

        char name[kMaxWordLength + 1];
        int length = 0;
        while (pos < n) {
            const QChar l = src_[pos];
            if (!((l >= u'a' && l <= u'z') || (l >= u'A' && l <= u'Z')))
                break;
            // The name is cut at 32 letters while the whole word is consumed; no keyword is that
            // long, so a longer word matches nothing.
            if (length < kMaxWordLength)
                name[length++] = char(l.unicode());
            ++pos;
        }
        bool hasParam = false;
        bool negative = false;
        // A minus counts only when an ASCII digit follows; \fs-x keeps '-' as text.
        if (pos + 1 < n && src_[pos] == u'-' && src_[pos + 1].isDigit() && src_[pos + 1].unicode() < 0x80) {
            negative = true;
            ++pos;
        }
        long long value = 0;
        while (pos < n && src_[pos] >= u'0' && src_[pos] <= u'9') {
            hasParam = true;
            // Growth stops past 1e11, so very long digit runs cannot overflow; the clamp then
            // limits the value to int range, e.g. \fs99999999999999 gives 2147483647 before \fs
            // clamps it to 3276.
            if (value < 100'000'000'000LL)
                value = value * 10 + (src_[pos].unicode() - u'0');
            ++pos;
        }
        // The single space after a control word is its delimiter, not text.
        if (pos < n && src_[pos] == u' ')
            ++pos;
        value = std::clamp(negative ? -value : value, -2'147'483'647LL, 2'147'483'647LL);
        const int param = int(value);

        const Keyword* kw = findKeyword(std::string_view(name, std::size_t(length)));

        if (kw && kw->kw == Kw::Bin) {
            // Raw data of the given length; it may hold braces and backslashes.
            flushBytes();
            // The length counts source characters and stops at the end of the text, so \bin1000
            // near the end cannot run past it.
            const qsizetype skip = hasParam && param > 0 ? std::min<qsizetype>(param, n - pos) : 0;
            if (unicodePending_ > 0)
                --unicodePending_;
            starPending_ = false;
            return pos + skip;
        }
        if (unicodePending_ > 0) {
            --unicodePending_;
            return pos;
        }
        flushBytes();
        const bool star = std::exchange(starPending_, false);
        if (stack_.empty())
            return pos;
        if (star && !(kw && kw->kw == Kw::Ud)) {
            skipGroup();
            return pos;
        }
        if (kw)
            keyword(kw->kw, hasParam, param);
        return pos;
    }

    qsizetype controlSymbol(qsizetype pos) {
        const QChar c = src_[pos];
        if (c == u'\'') {
            // \'hh: one byte of the current code page
            const qsizetype n = src_.size();
            int byte = 0;
            int digits = 0;
            ++pos;
            while (digits < 2 && pos < n) {
                const int h = hexValue(src_[pos]);
                if (h < 0)
                    break;
                byte = byte * 16 + h;
                ++digits;
                ++pos;
            }
            // An escaped byte counts as one fallback character, consumed even when it is dropped.
            if (unicodePending_ > 0) {
                --unicodePending_;
                return pos;
            }
            if (digits > 0)
                addByte(static_cast<unsigned char>(byte));
            return pos;
        }
        if (unicodePending_ > 0) {
            --unicodePending_;
            return pos + 1;
        }
        flushBytes();
        if (stack_.empty())
            return pos + 1;
        switch (c.unicode()) {
        case u'*':
            // Consumed by the next control word; anything else in between clears it again.
            starPending_ = true;
            break;
        case u'\\':
        case u'{':
        case u'}':
            addChar(c);
            break;
        case u'~':
            addChar(QChar(0x00A0));
            break;
        case u'-':
            addChar(QChar(0x00AD));
            break;
        case u'_':
            addChar(QChar(0x2011));
            break;
        // A backslash before a raw line break ends a paragraph.
        case u'\r':
        case u'\n':
            paragraph();
            break;
        case u'\t':
            addChar(u'\t');
            break;
        default:
            break; // \| \: and unknown symbols carry no text
        }
        if (c != u'*')
            starPending_ = false;
        return pos + 1;
    }

    static int hexValue(QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    // Marks only the current group; the parent's state is untouched and returns at '}'.
    void skipGroup() {
        // Never skip the document group itself: its text is what we are after.
        if (stack_.size() > 1 && overflowDepth_ == 0)
            state().dest = Dest::Skip;
    }

    void setDestination(Dest dest) {
        // A destination never revives a skipped group, so a font table inside a skipped group
        // stays skipped.
        if (stack_.size() > 1 && overflowDepth_ == 0 && state().dest != Dest::Skip)
            state().dest = dest;
    }

    void keyword(Kw kw, bool hasParam, int param) {
        GroupState& s = state();
        CharState& ch = s.chars;
        ParState& par = s.par;
        // A toggle with no parameter or a non-zero one switches on: \b and \b1 set bold, \b0
        // clears it.
        const bool on = !hasParam || param != 0;
        switch (kw) {
        case Kw::Rtf:
            break;
        case Kw::Ansi:
            break;
        case Kw::Mac:
            tables_.ansiCodePage = 10000;
            break;
        case Kw::Pc:
            tables_.ansiCodePage = 437;
            break;
        case Kw::Pca:
            tables_.ansiCodePage = 850;
            break;
        case Kw::Ansicpg:
            if (hasParam && param > 0 && param < 100000)
                tables_.ansiCodePage = param;
            break;
        case Kw::Deff:
            // States still on font -1 take the default font, including the ones already on the
            // stack.
            if (hasParam) {
                tables_.defaultFont = param;
                for (GroupState& g : stack_)
                    if (g.chars.font < 0)
                        g.chars.font = param;
            }
            break;
        case Kw::Fonttbl:
            setDestination(Dest::FontTable);
            break;
        case Kw::Colortbl:
            setDestination(Dest::ColorTable);
            // Starts the first colour entry from scratch.
            colorPending_ = {};
            break;
        case Kw::SkipDest:
            skipGroup();
            break;
        case Kw::Upr:
            s.uprContainer = true;
            break;
        case Kw::Ud:
            if (s.uprChild)
                s.dest = s.uprParentDest;
            else
                skipGroup();
            break;
        case Kw::F:
            if (!hasParam)
                break;
            if (s.dest == Dest::FontTable) {
                finishFontName();
                fontDefining_ = param;
                tables_.fonts[param]; // the entry exists even without a name
            } else {
                ch.font = param;
            }
            break;
        case Kw::Fcharset:
            if (s.dest == Dest::FontTable && fontDefining_ && hasParam)
                tables_.fonts[*fontDefining_].charset = param;
            break;
        case Kw::Cpg:
            if (s.dest == Dest::FontTable && fontDefining_ && hasParam && param > 0 && param < 100000)
                tables_.fonts[*fontDefining_].codePage = param;
            break;
        case Kw::Red:
            colorComponent(0, param);
            break;
        case Kw::Green:
            colorComponent(1, param);
            break;
        case Kw::Blue:
            colorComponent(2, param);
            break;
        case Kw::Plain:
            // \plain returns to default character formatting in the default font; paragraph state
            // is kept.
            ch = CharState{};
            ch.font = tables_.defaultFont;
            break;
        case Kw::Fs:
            // 2..3276 half-points is 1..1638 pt; \fs alone returns to 12 pt.
            ch.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24;
            break;
        case Kw::B:
            ch.bold = on;
            break;
        case Kw::I:
            ch.italic = on;
            break;
        case Kw::Ul:
            ch.underline = on ? Underline::Single : Underline::None;
            break;
        case Kw::Uld:
            ch.underline = on ? Underline::Dotted : Underline::None;
            break;
        case Kw::Uldash:
            ch.underline = on ? Underline::Dash : Underline::None;
            break;
        case Kw::Uldashd:
            ch.underline = on ? Underline::DashDot : Underline::None;
            break;
        case Kw::Uldashdd:
            ch.underline = on ? Underline::DashDotDot : Underline::None;
            break;
        case Kw::Ulwave:
            ch.underline = on ? Underline::Wave : Underline::None;
            break;
        case Kw::Ulnone:
            ch.underline = Underline::None;
            break;
        case Kw::Strike:
            ch.strike = on;
            break;
        case Kw::Cf:
            // Negative indexes become 0, the automatic colour.
            ch.foreground = hasParam ? std::max(param, 0) : 0;
            break;
        case Kw::Cb:
            ch.background = hasParam ? std::max(param, 0) : 0;
            break;
        case Kw::Super:
            ch.vAlign = on ? VAlign::Super : VAlign::Normal;
            break;
        case Kw::Sub:
            ch.vAlign = on ? VAlign::Sub : VAlign::Normal;
            break;
        case Kw::Nosupersub:
            ch.vAlign = VAlign::Normal;
            break;
        case Kw::Uc:
            s.unicodeSkip = hasParam ? std::clamp(param, 0, kMaxUnicodeSkip) : 1;
            break;
        case Kw::U:
            if (hasParam) {
                // Negative values stand for 32768..65535 (signed 16 bits).  Anything
                // outside -32768..65535 is no UTF-16 unit: masking it would make up a
                // character (99999999999999 would turn into the noncharacter U+FFFF).
                const bool unit = param >= -32768 && param <= 65535;
                addChar(unit ? QChar(char16_t(param & 0xFFFF)) : QChar(QChar::ReplacementCharacter));
                // The next unicodeSkip characters, escapes or control words are this character's
                // fallback and get dropped.
                unicodePending_ = s.unicodeSkip;
            }
            break;
        case Kw::Pard:
            par = ParState{};
            break;
        case Kw::Par:
            paragraph();
            break;
        // Table rows become paragraphs and cells tab-separated text.
        case Kw::Row:
            paragraph();
            break;
        case Kw::Line:
            addChar(QChar::LineSeparator);
            break;
        case Kw::Tab:
        case Kw::Cell:
            addChar(u'\t');
            break;
        case Kw::Ql:
            par.alignment = Qt::AlignLeft;
            break;
        case Kw::Qr:
            par.alignment = Qt::AlignRight;
            break;
        case Kw::Qc:
            par.alignment = Qt::AlignHCenter;
            break;
        case Kw::Qj:
            par.alignment = Qt::AlignJustify;
            break;
        case Kw::Li:
            par.leftTwips = twips(param);
            break;
        case Kw::Ri:
            par.rightTwips = twips(param);
            break;
        case Kw::Fi:
            par.firstTwips = twips(param);
            break;
        case Kw::Sb:
            par.beforeTwips = twips(param);
            break;
        case Kw::Sa:
            par.afterTwips = twips(param);
            break;
        case Kw::Emdash:
            addChar(QChar(0x2014));
            break;
        case Kw::Endash:
            addChar(QChar(0x2013));
            break;
        case Kw::Emspace:
            addChar(QChar(0x2003));
            break;
        case Kw::Enspace:
            addChar(QChar(0x2002));
            break;
        case Kw::Qmspace:
            addChar(QChar(0x2005));
            break;
        case Kw::Bullet:
            addChar(QChar(0x2022));
            break;
        case Kw::Lquote:
            addChar(QChar(0x2018));
            break;
        case Kw::Rquote:
            addChar(QChar(0x2019));
            break;
        case Kw::Ldblquote:
            addChar(QChar(0x201C));
            break;
        case Kw::Rdblquote:
            addChar(QChar(0x201D));
            break;
        case Kw::Zwj:
            addChar(QChar(0x200D));
            break;
        case Kw::Zwnj:
            addChar(QChar(0x200C));
            break;
        case Kw::Ltrmark:
            addChar(QChar(0x200E));
            break;
        case Kw::Rtlmark:
            addChar(QChar(0x200F));
            break;
        case Kw::Bin:
            break;
        }
    }

    // Indents beyond a few metres are damage, not layout.
    static int twips(int value) { return std::clamp(value, -31680, 31680); }

    void colorComponent(int which, int value) {
        // Outside a colour table \red and kin are ignored.
        if (state().dest != Dest::ColorTable)
            return;
        colorPending_.rgb[std::size_t(which)] = std::clamp(value, 0, 255);
        colorPending_.set = true;
    }

    // A character read literally from the source.
    void plainChar(QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\t') {
            flushBytes();
            addChar(c);
            return;
        }
        // Other control characters in the source are dropped.
        if (u < 0x20)
            return;
        // The trail byte of a double-byte character may be written raw.
        if (needTrail_ && u < 0x80) {
            addByte(static_cast<unsigned char>(u));
            return;
        }
        // In byte mode the source is Latin-1, so characters 0x80..0xFF are the file's original
        // bytes and are decoded in the font's code page.
        if (byteMode_ && u >= 0x80 && u <= 0xFF) {
            addByte(static_cast<unsigned char>(u));
            return;
        }
        flushBytes();
        starPending_ = false;
        addChar(c);
    }

    void addByte(unsigned char byte) {
        if (stack_.empty())
            return;
        const Dest dest = state().dest;
        // Bytes in the colour table or skipped groups are dropped unread.
        if (dest != Dest::Body && dest != Dest::FontTable)
            return;
        const int cp = currentCodePage();
        // A code page change ends the batch, so each batch is decoded in one code page.
        if (!bytes_.isEmpty() && cp != bytesCodePage_)
            flushBytes();
        bytesCodePage_ = cp;
        bytes_.append(char(byte));
        // The byte after a lead byte is never taken as a lead itself: in code page 932, 0x82 0x82
        // is one character, not a lead followed by a lead.
        if (needTrail_)
            needTrail_ = false;
        else
            needTrail_ = detail::isLeadByte(cp, byte);
    }

    int currentCodePage() const {
        const GroupState& s = stack_.back();
        if (s.dest == Dest::FontTable && fontDefining_) {
            // The entry exists, because every \f inside the font table creates it when
            // fontDefining_ is set.
            const FontEntry& f = tables_.fonts.at(*fontDefining_);
            if (f.codePage > 0)
                return f.codePage;
            if (const int cp = detail::codePageForCharset(f.charset); cp > 0)
                return cp;
            return tables_.ansiCodePage;
        }
        return tables_.codePage(s.chars.font);
    }

    // Batched bytes are decoded together so double-byte pairs stay whole; clearing needTrail_
    // means a pair interrupted by anything else is not joined.
    void flushBytes() {
        needTrail_ = false;
        if (bytes_.isEmpty())
            return;
        const QString decoded = codePages_.decode(bytesCodePage_, bytes_);
        bytes_.clear();
        for (const QChar c : decoded)
            addChar(c);
    }

    void addChar(QChar c) {
        if (stack_.empty())
            return;
        GroupState& s = state();
        // Characters are routed by destination: colour tables read ';' only, font tables collect a
        // name, skipped groups drop everything.
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::ColorTable:
            if (c == u';') {
                // An entry with no component (the leading ';') stays invalid, meaning automatic.
                tables_.colors.push_back(
                    colorPending_.set
                        ? QColor(colorPending_.rgb[0], colorPending_.rgb[1], colorPending_.rgb[2])
                        : QColor());
                colorPending_ = {};
            }
            return;
        case Dest::FontTable:
            if (!fontDefining_)
                return;
            // Font names stop at 256 characters or at ';', whichever comes first.
            if (FontEntry& f = tables_.fonts[*fontDefining_]; !f.nameDone) {
                if (c == u';')
                    finishFontName();
                else if (c.unicode() >= 0x20 && f.name.size() < 256)
                    f.name.append(c);
            }
            return;
        case Dest::Body:
            break;
        }
        if (c == QChar::ParagraphSeparator) {
            paragraph();
            return;
        }
        if (!isText(c))
            return;
        // A change in formatting ends the current run.
        if (!pending_.isEmpty() && !(pendingChars_ == s.chars))
            flushText();
        pendingChars_ = s.chars;
        pending_.append(c);
        // Paragraph state of the latest text, handed to finish for a last paragraph that has no
        // \par.
        lastTextPar_ = s.par;
        textSinceParagraph_ = true;
    }

    void finishFontName() {
        if (!fontDefining_)
            return;
        FontEntry& f = tables_.fonts[*fontDefining_];
        if (!f.nameDone) {
            f.name = f.name.trimmed();
            f.nameDone = true;
        }
    }

    void flushText() {
        if (pending_.isEmpty())
            return;
        // A surrogate without its partner cannot be shown.
        for (qsizetype i = 0; i < pending_.size(); ++i) {
            const QChar c = pending_[i];
            if (c.isHighSurrogate() && i + 1 < pending_.size() && pending_[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                pending_[i] = QChar::ReplacementCharacter;
        }
        sink_.text(pending_, pendingChars_);
        pending_.clear();
    }

    void paragraph() {
        // Paragraph ends outside the body, such as in the font table, are ignored.
        if (stack_.empty() || state().dest != Dest::Body)
            return;
        flushText();
        sink_.paragraphEnd(state().par, state().chars);
        textSinceParagraph_ = false;
    }

    QStringView src_;
    bool byteMode_;
    Sink& sink_;
    Tables tables_;
    CodePages codePages_;
    std::vector<GroupState> stack_;
    // Open braces beyond kMaxDepth not yet closed.
    std::size_t overflowDepth_ = 0;
    bool done_ = false;
    bool starPending_ = false;
    int unicodePending_ = 0;
    // Index of the font-table entry being read; unset until the first \f in the table.
    std::optional<int> fontDefining_;
    struct {
        std::array<int, 3> rgb{};
        bool set = false;
    } colorPending_;
    QByteArray bytes_;
    int bytesCodePage_ = 1252;
    // Set while the last added byte was a lead byte and its trail byte is due.
    bool needTrail_ = false;
    QString pending_;
    CharState pendingChars_;
    ParState lastTextPar_;
    bool textSinceParagraph_ = false;
};

// Holds back the block for the next paragraph until text or another paragraph end arrives, so a
// final \par leaves no empty block at the end.
class DocumentSink : public Sink {
public:
    explicit DocumentSink(QTextDocument& document) : cursor_(&document) {}

    void setTables(const Tables* tables) { tables_ = tables; }

    void text(const QString& run, const CharState& chars) override {
        if (breakPending_) {
            cursor_.insertBlock();
            breakPending_ = false;
        }
        cursor_.insertText(run, charFormat(chars));
    }

    // "a\par b\par" formats the first block for a, inserts a second for b and formats it; the
    // second \par creates nothing further. Two \par in a row insert an empty block.
    void paragraphEnd(const ParState& par, const CharState& chars) override {
        if (breakPending_)
            cursor_.insertBlock();
        cursor_.setBlockFormat(blockFormat(par));
        // Keeps the height of an empty line.
        cursor_.setBlockCharFormat(charFormat(chars));
        breakPending_ = true;
    }

    void finish(const ParState& par, bool openParagraph) override {
        // A last paragraph with text but no \par gets the paragraph format of its last text; with
        // a pending break it was formatted already.
        if (openParagraph && !breakPending_)
            cursor_.setBlockFormat(blockFormat(par));
    }

private:
    QTextCharFormat charFormat(const CharState& chars) const {
        QTextCharFormat f;
        // Needs setTables called first; tables_ is read without a null check.
        if (const FontEntry* font = tables_->font(chars.font)) {
            if (!font->name.isEmpty())
                f.setFontFamilies(QStringList{font->name});
            if (font->charset >= 0)
                f.setProperty(CharsetProperty, font->charset);
        }
        f.setFontPointSize(chars.halfPoints / 2.0);
        f.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chars.italic);
        f.setFontStrikeOut(chars.strike);
        switch (chars.underline) {
        case Underline::None:
            f.setUnderlineStyle(QTextCharFormat::NoUnderline);
            break;
        case Underline::Single:
            f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            break;
        case Underline::Dotted:
            f.setUnderlineStyle(QTextCharFormat::DotLine);
            break;
        case Underline::Dash:
            f.setUnderlineStyle(QTextCharFormat::DashUnderline);
            break;
        case Underline::DashDot:
            f.setUnderlineStyle(QTextCharFormat::DashDotLine);
            break;
        case Underline::DashDotDot:
            f.setUnderlineStyle(QTextCharFormat::DashDotDotLine);
            break;
        case Underline::Wave:
            f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            break;
        }
        if (chars.vAlign == VAlign::Super)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (chars.vAlign == VAlign::Sub)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (const QColor c = tables_->color(chars.foreground); c.isValid())
            f.setForeground(c);
        // Background 0 sets none, while foreground 0 still takes the colour table's first entry
        // when it is valid.
        if (chars.background > 0)
            if (const QColor c = tables_->color(chars.background); c.isValid())
                f.setBackground(c);
        return f;
    }

    static QTextBlockFormat blockFormat(const ParState& par) {
        QTextBlockFormat f;
        f.setAlignment(par.alignment);
        // One pixel at 96 dpi is 15 twips.
        if (par.leftTwips)
            f.setLeftMargin(par.leftTwips / 15.0);
        if (par.rightTwips)
            f.setRightMargin(par.rightTwips / 15.0);
        if (par.firstTwips)
            f.setTextIndent(par.firstTwips / 15.0);
        if (par.beforeTwips)
            f.setTopMargin(par.beforeTwips / 15.0);
        if (par.afterTwips)
            f.setBottomMargin(par.afterTwips / 15.0);
        return f;
    }

    QTextCursor cursor_;
    const Tables* tables_ = nullptr;
    bool breakPending_ = false;
};

// The same deferred break as DocumentSink: separators go only between paragraphs, never after the
// last.
class PlainSink : public Sink {
public:
    explicit PlainSink(QStringView separator) : separator_(separator) {}

    void text(const QString& run, const CharState&) override {
        if (breakPending_) {
            out_ += separator_;
            breakPending_ = false;
        }
        for (const QChar c : run) {
            // Line breaks from \line become the separator too, so the result holds one kind of
            // break.
            if (c == QChar::LineSeparator)
                out_ += separator_;
            else
                out_ += c;
        }
    }
    void paragraphEnd(const ParState&, const CharState&) override {
        if (breakPending_)
            out_ += separator_;
        breakPending_ = true;
    }
    void finish(const ParState&, bool) override {}

    QString result() const { return out_; }

private:
    QStringView separator_;
    QString out_;
    bool breakPending_ = false;
};

// CR LF, lone CR and lone LF each become one separator; other non-text characters are dropped.
QString normalizeLineBreaks(QStringView text, QStringView separator) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += separator;
        } else if (c == u'\n') {
            out += separator;
        } else if (isText(c)) {
            out += c;
        }
    }
    return out;
}

QString decodePlainBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sends the whole text to Windows-1250 instead.
    if (!utf8.hasError())
        return text;
    CodePages pages;
    return pages.decode(1250, bytes);
}

void readInto(QStringView src, bool byteMode, QTextDocument& document) {
    // Undo is off while loading, so the load is no undo step; the previous setting is restored
    // afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    DocumentSink sink(document);
    Parser parser(src, byteMode, sink);
    // Before run(), because DocumentSink reads the font and colour tables for every run it
    // inserts.
    sink.setTables(&parser.tables());
    parser.run();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
}

// Works on QStringView and QByteArrayView alike; leading spaces, tabs and line breaks are skipped
// and "{\rtf" must match case exactly.
template <typename Chars> bool startsWithRtf(const Chars& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    constexpr char prefix[] = "{\\rtf";
    if (n - i < 5)
        return false;
    for (int k = 0; k < 5; ++k)
        if (text[i + k] != prefix[k])
            return false;
    return true;
}

} // namespace

bool looksLikeRtf(QStringView text) {
    // A leading U+FEFF is skipped before the check.
    if (text.startsWith(QChar::ByteOrderMark))
        text = text.mid(1);
    return startsWithRtf(text);
}

bool looksLikeRtf(QByteArrayView bytes) {
    // A UTF-8 byte order mark is skipped before the check.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return startsWithRtf(bytes);
}

void readRtf(QStringView rtf, QTextDocument& document) {
    if (!looksLikeRtf(rtf)) {
        const bool undo = document.isUndoRedoEnabled();
        document.setUndoRedoEnabled(false);
        document.clear();
        // An empty text only clears the document; setPlainText is skipped.
        if (!rtf.isEmpty())
            document.setPlainText(normalizeLineBreaks(rtf, u"\n"));
        document.setUndoRedoEnabled(undo);
        document.setModified(false);
        return;
    }
    readInto(rtf, false, document);
}

void readRtf(const QByteArray& rtf, QTextDocument& document) {
    if (!looksLikeRtf(QByteArrayView(rtf))) {
        readRtf(QStringView(decodePlainBytes(rtf)), document);
        return;
    }
    // fromLatin1 maps each byte to one character of equal value, so byte mode can recover the
    // original bytes.
    readInto(QString::fromLatin1(rtf), true, document);
}

QString rtfToPlainText(QStringView rtf, QStringView paragraphSeparator) {
    if (!looksLikeRtf(rtf))
        return normalizeLineBreaks(rtf, paragraphSeparator);
    PlainSink sink(paragraphSeparator);
    // String mode: characters above 0x7F are taken as text, not as code page bytes.
    Parser parser(rtf, false, sink);
    parser.run();
    return sink.result();
}

QString rtfToPlainText(const QByteArray& rtf, QStringView paragraphSeparator) {
    if (!looksLikeRtf(QByteArrayView(rtf)))
        return normalizeLineBreaks(decodePlainBytes(rtf), paragraphSeparator);
    const QString latin = QString::fromLatin1(rtf);
    PlainSink sink(paragraphSeparator);
    Parser parser(latin, true, sink);
    parser.run();
    return sink.result();
}

} // namespace orv::rtf

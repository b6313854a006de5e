/*
 * Matches text against the dialect's LIKE patterns in two ways. jetLike case-folds both the
 * pattern and the text and walks them together. It remembers only the latest '*', so a failed
 * match backs up to it and retries one character further into the text. LikePattern strips the
 * leading and trailing stars when it is built. When nothing left in the middle is a wildcard, it
 * keeps the folded literal and compares code points, or plain bytes when both sides are ASCII;
 * otherwise it hands each text to jetLike.
 */
#include "core/db/Like.h"

#include <algorithm>

namespace orv::db {

namespace {

bool classMatches(const QString& p, qsizetype& pi, QChar c) {
    // p[pi] == '[' on entry; on return pi is past the closing bracket.
    qsizetype i = pi + 1;
    bool negate = false;
    if (i < p.size() && p[i] == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    bool hit = false;
    bool firstChar = true;
    // A ']' right after '[' or '[!' is a member, so "[]]" matches ']'. A '-' followed by ']' is
    // literal, so "[a-]" lists 'a' and '-'. Ranges compare UTF-16 code units.
    while (i < p.size() && (p[i] != QLatin1Char(']') || firstChar)) {
        QChar lo = p[i];
        QChar hi = lo;
        if (i + 2 < p.size() && p[i + 1] == QLatin1Char('-') && p[i + 2] != QLatin1Char(']')) {
            hi = p[i + 2];
            i += 2;
        }
        if (c >= lo && c <= hi)
            hit = true;
        ++i;
        firstChar = false;
    }
    pi = i < p.size() ? i + 1 : i;
    return hit != negate;
}

// pi ends past the element even on a miss; jetLike passes a copy and keeps it only on success.
bool matchOne(const QString& p, qsizetype& pi, QChar c) {
    const QChar pc = p[pi];
    if (pc == QLatin1Char('?')) {
        ++pi;
        return true;
    }
    if (pc == QLatin1Char('#')) {
        ++pi;
        return c.isDigit();
    }
    if (pc == QLatin1Char('['))
        return classMatches(p, pi, c);
    ++pi;
    return pc == c;
}

// UTF-8 bytes to case-folded code points, appended to out; a broken sequence reads as U+FFFD, as
// QString::fromUtf8 reads it.
void appendFolded(const unsigned char* s, std::size_t n, std::u32string& out) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? char32_t(c + 32) : char32_t(c));
            ++i;
            continue;
        }
        const int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < n;
        // A lead byte 110xxxxx takes one continuation byte, 1110xxxx two and 11110xxx three, and
        // 0x3F >> extra keeps its payload bits. For 'é' (C3 A9), extra is 1, cp starts at 0x03 and
        // becomes 0x03 << 6 | 0x29 = 0xE9.
        char32_t cp = valid ? char32_t(c & (0x3F >> extra)) : 0;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char b = s[i + static_cast<std::size_t>(k)];
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(QChar::toCaseFolded(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
}

} // namespace

bool jetLike(const QString& patternIn, const QString& textIn) {
    const QString p = patternIn.toCaseFolded();
    const QString t = textIn.toCaseFolded();
    qsizetype pi = 0, ti = 0;
    qsizetype starP = -1, starT = -1;
    while (ti < t.size()) {
        // With the pattern "*ab" and the text "aab", the star sets starP to 1 and starT to 0. 'a'
        // matches, then 'b' misses 'a', so pi returns to 1 and ti to 1. "ab" then matches, and pi
        // ends at 3, the pattern's size.
        if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < p.size()) {
            qsizetype next = pi;
            if (matchOne(p, next, t[ti])) {
                pi = next;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

LikePattern::LikePattern(std::string_view utf8)
    : m_pattern(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t b = 0, e = utf8.size();
    // Stars are cut byte by byte, since a '*' byte never occurs inside a multi-byte UTF-8
    // sequence. A pattern of only stars, such as "**", leaves an empty literal with only
    // m_anyStart set, which matches every text.
    while (b < e && p[b] == '*') {
        m_anyStart = true;
        ++b;
    }
    while (e > b && p[e - 1] == '*') {
        m_anyEnd = true;
        --e;
    }
    m_simple = std::none_of(p + b, p + e,
                            [](unsigned char c) { return c == '*' || c == '?' || c == '#' || c == '['; });
    if (m_simple) {
        appendFolded(p + b, e - b, m_literal);
        m_ascii = std::all_of(m_literal.begin(), m_literal.end(), [](char32_t ch) { return ch < 0x80; });
        if (m_ascii)
            m_asciiLiteral.assign(m_literal.begin(), m_literal.end());
    }
}

// An ASCII literal against an ASCII text folds byte by byte, nothing decoded.
bool LikePattern::matchAscii(const unsigned char* t, std::size_t n) const {
    const std::string& lit = m_asciiLiteral;
    const auto fold = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : char(ch); };
    const auto equalAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < lit.size(); ++k) {
            if (fold(t[at + k]) != lit[k])
                return false;
        }
        return true;
    };
    // This check also keeps n - lit.size() below from wrapping around.
    if (lit.size() > n)
        return false;
    if (m_anyStart && m_anyEnd) {
        for (std::size_t at = 0; at + lit.size() <= n; ++at) {
            if (equalAt(at))
                return true;
        }
        return false;
    }
    if (m_anyStart)
        return equalAt(n - lit.size());
    if (m_anyEnd)
        return equalAt(0);
    return n == lit.size() && equalAt(0);
}

bool LikePattern::matches(std::string_view utf8) const {
    if (!m_simple)
        return jetLike(m_pattern, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    const auto* t = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    if (m_ascii && std::all_of(t, t + n, [](unsigned char ch) { return ch < 0x80; }))
        return matchAscii(t, n);
    // The buffer is reused per thread, so each row is decoded without a new allocation and threads
    // never share it.
    thread_local std::u32string text;
    text.clear();
    appendFolded(t, n, text);
    const std::u32string_view v(text);
    const std::u32string_view lit(m_literal);
    if (m_anyStart && m_anyEnd)
        return v.find(lit) != std::u32string_view::npos;
    if (m_anyStart)
        return v.size() >= lit.size() && v.substr(v.size() - lit.size()) == lit;
    if (m_anyEnd)
        return v.substr(0, lit.size()) == lit;
    return v == lit;
}

} // namespace orv::db

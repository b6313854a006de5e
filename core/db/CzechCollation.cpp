#include "core/db/CzechCollation.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <vector>

namespace orv::db {

namespace {

struct Weight {
    std::uint32_t primary;
    std::uint8_t secondary; // 0 plain letter, >0 the accent that only breaks ties
    std::uint8_t tertiary;  // 0 lower case, 1 upper case
};

// Primary weights of the Czech alphabet; letters in between are spaced so
// that č, ch, ř, š and ž fall right after their base letter.
constexpr std::uint32_t kLetterBase = 1000;
constexpr std::uint32_t letterWeight(char32_t lower) {
    return kLetterBase + (lower - U'a') * 4;
}
constexpr std::uint32_t kAfter = 2; // č after c, ř after r, ...

struct Table {
    // For U+0000..U+017F: the weight of the character on its own.
    std::array<Weight, 0x180> w{};
    Table() {
        for (char32_t c = 0; c < 0x180; ++c) {
            Weight x{0, 0, 0};
            if (c < 0x80) {
                if (c >= U'a' && c <= U'z')
                    x.primary = letterWeight(c);
                else if (c >= U'A' && c <= U'Z') {
                    x.primary = letterWeight(c - U'A' + U'a');
                    x.tertiary = 1;
                } else if (c >= U'0' && c <= U'9')
                    x.primary = 500 + (c - U'0');
                else
                    x.primary = 10 + c; // spaces and punctuation first, in code order
            } else {
                const QChar qc(static_cast<char16_t>(c));
                const QString base = qc.decomposition();
                if (!base.isEmpty() && base.at(0).isLetter() && base.at(0).unicode() < 0x80) {
                    const char16_t lower = base.at(0).toLower().unicode();
                    x.primary = letterWeight(lower);
                    x.secondary =
                        static_cast<std::uint8_t>(1 + (base.size() > 1 ? base.at(1).unicode() & 0x3F : 0));
                    x.tertiary = qc.isUpper() ? 1 : 0;
                } else if (qc.isLetter()) {
                    x.primary = 20000 + c;
                    x.tertiary = qc.isUpper() ? 1 : 0;
                } else {
                    x.primary = 200 + c; // symbols after punctuation, before digits
                }
            }
            w[c] = x;
        }
        // The letters of their own.
        const struct {
            char32_t lower, upper, base;
        } own[] = {{U'č', U'Č', U'c'}, {U'ř', U'Ř', U'r'}, {U'š', U'Š', U's'}, {U'ž', U'Ž', U'z'}};
        for (const auto& o : own) {
            w[o.lower] = {letterWeight(o.base) + kAfter, 0, 0};
            w[o.upper] = {letterWeight(o.base) + kAfter, 0, 1};
        }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

char32_t decode(const unsigned char* s, int n, int& i) {
    const unsigned char c = s[i];
    int extra;
    char32_t cp;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c >> 5) == 0x6) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= n) {
        i = n;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (s[i + k] & 0x3F);
    i += extra + 1;
    return cp;
}

Weight weightOf(char32_t cp) {
    if (cp < 0x180)
        return table().w[cp];
    const QChar qc = cp <= 0xFFFF ? QChar(static_cast<char16_t>(cp)) : QChar();
    if (qc.isLetter())
        return {20000 + static_cast<std::uint32_t>(cp), 0, static_cast<std::uint8_t>(qc.isUpper() ? 1 : 0)};
    return {200 + static_cast<std::uint32_t>(std::min<char32_t>(cp, 0x7FFFFFF)), 0, 0};
}

// The weights of a text one by one, straight from its bytes.
class Weigher {
public:
    Weigher(const char* s, int n) : m_s(reinterpret_cast<const unsigned char*>(s)), m_n(n) {}
    bool atEnd() const { return m_i >= m_n; }
    // The next byte when it is a letter, digit or sign of ASCII that stands
    // for itself ("c" may start "ch"), else 0.
    unsigned char plainByte() const {
        const unsigned char b = m_s[m_i];
        return b < 0x80 && (b | 0x20) != 'c' ? b : 0;
    }
    void skip() { ++m_i; }
    Weight next() {
        constexpr std::uint32_t c = letterWeight(U'c'), h = letterWeight(U'h');
        Weight w = weightOf(decode(m_s, m_n, m_i));
        // "ch" is one letter, right after h.
        if (w.primary == c && w.secondary == 0 && m_i < m_n && (m_s[m_i] == 'h' || m_s[m_i] == 'H')) {
            w.primary = h + kAfter;
            ++m_i;
        }
        return w;
    }

private:
    const unsigned char* m_s;
    int m_n;
    int m_i = 0;
};

void weigh(const char* s, int n, std::vector<Weight>& out) {
    out.clear();
    Weigher w(s, n);
    while (!w.atEnd())
        out.push_back(w.next());
}

template <typename Key> int compareBy(const std::vector<Weight>& a, const std::vector<Weight>& b, Key key) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = key(a[i]), y = key(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compareCzech(const char* a, int lengthA, const char* b, int lengthB) {
    // Most pairs differ in a letter: the letters alone decide, read in step
    // and only as far as the first difference.  Accents and case are looked
    // at only when all letters are equal.
    {
        Weigher x(a, lengthA), y(b, lengthB);
        while (!x.atEnd() && !y.atEnd()) {
            // The same plain byte on both sides weighs the same.
            const unsigned char bx = x.plainByte();
            if (bx && bx == y.plainByte()) {
                x.skip();
                y.skip();
                continue;
            }
            const std::uint32_t p = x.next().primary, q = y.next().primary;
            if (p != q)
                return p < q ? -1 : 1;
        }
        if (!x.atEnd() || !y.atEnd())
            return x.atEnd() ? -1 : 1;
    }
    thread_local std::vector<Weight> wa, wb;
    weigh(a, lengthA, wa);
    weigh(b, lengthB, wb);
    if (int r = compareBy(wa, wb, [](const Weight& w) { return w.primary; }))
        return r;
    if (int r = compareBy(wa, wb, [](const Weight& w) { return w.secondary; }))
        return r;
    if (int r = compareBy(wa, wb, [](const Weight& w) { return w.tertiary; }))
        return r;
    // Equal to the eye: the bytes decide, so that the order is total.
    const int n = std::min(lengthA, lengthB);
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

int compareCzech(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return compareCzech(x.constData(), static_cast<int>(x.size()), y.constData(), static_cast<int>(y.size()));
}

} // namespace orv::db

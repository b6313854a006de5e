#include "pricing/LevelPrice.h"

#include "pricing/LevelCalc.h"

#include <cstddef>
#include <cstdint>

namespace orv::pricing {

namespace {

// Reads one code point of UTF-8 at `pos`. A malformed byte is returned as a value outside Unicode,
// so that it only ever equals the same byte.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return 0x110000u + c;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return 0x110000u + c;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char cc = byte(pos + i);
        if ((cc & 0xC0) != 0x80) {
            ++pos;
            return 0x110000u + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c < 0xC0 || c > 0x17F) {
        return c;
    }
    if (c <= 0xDE) {
        return c == 0xD7 ? c : c + 0x20; // U+00D7 is the multiplication sign
    }
    if (c < 0x100) {
        return c;
    }
    if (c == 0x130) {
        return U'i';
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c == 0x17F) {
        return U's';
    }
    // Latin Extended-A pairs upper and lower case in neighbouring code points; which of the two is
    // upper case flips in the ranges U+0139..U+0148 and U+0179..U+017E.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool evenUpper = (c >= 0x100 && c <= 0x137 && c != 0x131) || (c >= 0x14A && c <= 0x177);
    if (oddUpper && (c % 2 == 1)) {
        return c + 1;
    }
    if (evenUpper && (c % 2 == 0)) {
        return c + 1;
    }
    return c;
}

} // namespace

bool SameCode(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        // Two ASCII characters, by far the usual case, need no decoding; a non-ASCII letter may still
        // fold to an ASCII one, so anything else takes the full path.
        if ((ca | cb) < 0x80) {
            const unsigned lower = ca | 0x20u;
            if (ca != cb && ((ca ^ cb) != 0x20u || lower < 'a' || lower > 'z')) {
                return false;
            }
            ++i;
            ++j;
            continue;
        }
        if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

int FixedSlotOf(std::string_view code, const FixedSlots& slots) {
    for (std::size_t n = 0; n < slots.size(); ++n) {
        if (slots[n].CenHlad.empty()) {
            return 0;
        }
        if (SameCode(slots[n].CenHlad, code)) {
            return static_cast<int>(n) + 1;
        }
    }
    return 0;
}

LevelPrices ComputedLevelPrice(const PriceGroupLevel& row, bool basicGross, double rate, double basic,
                               double purchase) {
    return detail::ComputedLevel(row, basicGross, rate, basic, purchase, detail::SlevaForm::Subtract);
}

std::optional<LevelPrices> LevelPrice(std::span<const PriceGroupLevel> groupLevels, std::string_view code,
                                      bool basicGross, double rate, double basic, double purchase,
                                      const FixedSlots& slots) {
    if (code.empty()) {
        return std::nullopt;
    }
    for (const PriceGroupLevel& row : groupLevels) {
        if (!SameCode(row.Zkratka, code)) {
            continue;
        }
        if (row.Prepocitat) {
            return ComputedLevelPrice(row, basicGross, rate, basic, purchase);
        }
        const int n = FixedSlotOf(code, slots);
        if (n == 0) {
            return LevelPrices{};
        }
        const FixedLevelSlot& slot = slots[static_cast<std::size_t>(n - 1)];
        return LevelPrices{slot.PrCenaBDPH, slot.PrCenaSDPH};
    }
    return std::nullopt;
}

} // namespace orv::pricing

/*
 * Converts a result cell into Qt values and matches text prefixes regardless of case. A Field
 * reads a Cell whose text and blob bytes lie in an arena at offset and length, and each conversion
 * gives an empty or zero value for a missing cell. CaselessPrefix folds its text once, then
 * decodes a field's UTF-8 bytes only as far as the first difference, without building a QString.
 */
#include "core/db/Value.h"

#include "core/db/OleDate.h"

#include <cmath>

namespace orv::db {

QString Field::toString() const {
    if (!m_cell)
        return {};
    switch (m_cell->type) {
    case StorageType::Null:
        return {};
    case StorageType::Integer:
        return QString::number(m_cell->integer);
    case StorageType::Real:
        // Seventeen significant digits keep enough to read the double back unchanged: 0.1 prints
        // as 0.10000000000000001.
        return QString::number(m_cell->real, 'g', 17);
    case StorageType::Text:
    case StorageType::Blob:
        // Blobs are decoded as UTF-8 too, so bytes that are not UTF-8 become replacement
        // characters.
        return QString::fromUtf8(m_arena + m_cell->offset, m_cell->length);
    }
    return {};
}

qint64 Field::toInt() const {
    if (!m_cell)
        return 0;
    switch (m_cell->type) {
    case StorageType::Integer:
        return m_cell->integer;
    case StorageType::Real:
        // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return std::isfinite(m_cell->real) ? static_cast<qint64>(m_cell->real) : 0;
    case StorageType::Text:
        // Text that is not a whole number, such as "12.5", gives 0.
        return toString().trimmed().toLongLong();
    default:
        return 0;
    }
}

double Field::toDouble() const {
    if (!m_cell)
        return 0.0;
    switch (m_cell->type) {
    case StorageType::Integer:
        return static_cast<double>(m_cell->integer);
    case StorageType::Real:
        return m_cell->real;
    case StorageType::Text:
        return toString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

bool Field::toBool() const {
    if (!m_cell)
        return false;
    switch (m_cell->type) {
    case StorageType::Integer:
        return m_cell->integer != 0;
    case StorageType::Real:
        return m_cell->real != 0.0;
    case StorageType::Text: {
        const QString s = toString().trimmed();
        // Only "true" or a nonzero whole number counts: "yes" and "0.5" are false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (s.toLongLong() != 0);
    }
    default:
        return false;
    }
}

QByteArray Field::toBytes() const {
    if (!m_cell)
        return {};
    if (m_cell->type == StorageType::Text || m_cell->type == StorageType::Blob)
        return QByteArray(m_arena + m_cell->offset, m_cell->length);
    return toString().toUtf8();
}

QDateTime Field::toDateTime() const {
    if (isNull())
        return {};
    // The value is read as an OLE day count, so 1.5 gives 1899-12-31 12:00.
    return fromOleDate(toDouble());
}

QVariant Field::toVariant() const {
    if (!m_cell)
        return {};
    switch (m_cell->type) {
    case StorageType::Null:
        return {};
    case StorageType::Integer:
        return QVariant::fromValue<qlonglong>(m_cell->integer);
    case StorageType::Real:
        return m_cell->real;
    case StorageType::Text:
        return toString();
    case StorageType::Blob:
        return toBytes();
    }
    return {};
}

std::string_view Field::bytes() const {
    if (!m_cell || (m_cell->type != StorageType::Text && m_cell->type != StorageType::Blob))
        return {};
    return {m_arena + m_cell->offset, m_cell->length};
}

namespace {

// One code point of UTF-8.  A malformed sequence (stray, truncated,
// overlong, surrogate, beyond U+10FFFF) yields U+FFFD for its first byte
// alone and goes on with the next byte, as QString::fromUtf8 decodes it.
char32_t nextCodePoint(const unsigned char* s, std::size_t n, std::size_t& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t extra;
    char32_t cp;
    char32_t least;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        least = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        // The end is checked before each continuation byte is read, so a sequence cut off at the
        // end gives U+FFFD.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The lower bound catches overlong forms: C0 80 decodes to 0 but needs at least 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

char32_t folded(char32_t cp) {
    if (cp < 0x80)
        return cp >= U'A' && cp <= U'Z' ? cp + (U'a' - U'A') : cp;
    // Each code point folds alone, so a character whose full fold has several characters does not
    // expand.
    return QChar::toCaseFolded(cp);
}

} // namespace

CaselessPrefix::CaselessPrefix(const QString& text) : m_text(text) {
    // Character by character, as the case-insensitive compare of QString
    // folds (no special casing).
    for (const char32_t cp : text.toUcs4())
        m_folded.push_back(folded(cp));
}

bool CaselessPrefix::matches(std::string_view utf8) const {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    for (const char32_t wanted : m_folded) {
        // Each wanted character takes one decoded character of the input; input shorter than the
        // prefix fails.
        if (i >= n || folded(nextCodePoint(s, n, i)) != wanted)
            return false;
    }
    return true;
}

bool CaselessPrefix::matches(const Field& field) const {
    if (field.isNull())
        return false;
    if (field.type() == StorageType::Text || field.type() == StorageType::Blob)
        return matches(field.bytes());
    // Numbers are compared as text, so the prefix "12" matches the integer 123.
    return field.toString().startsWith(m_text, Qt::CaseInsensitive);
}

} // namespace orv::db

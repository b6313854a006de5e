#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace orv::db {

// The LIKE of the program's dialect: "*" any run of characters, "?" one
// character, "#" one digit, "[abc]", "[a-z]" and "[!abc]" character lists;
// every other character stands for itself ("_" and "%" too, so identifier
// strings like "_A_B_" match literally).  Letter case is ignored in every
// alphabet, Czech included.
bool jetLike(const QString& pattern, const QString& text);

// A LIKE pattern compiled once and matched against UTF-8 text.  The engine's
// LIKE and the record-set filter over loaded rows both match through this
// class, so a filter keeps the same rows whichever way it runs.  The shapes
// filters write ("*text*", "text*", "*text", "text", none of "?", "#", "["
// inside) compare folded code points without building a string per row;
// every other pattern goes through jetLike.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8);
    bool matches(std::string_view utf8) const;

private:
    bool matchAscii(const unsigned char* t, std::size_t n) const;

    bool m_simple = false;
    bool m_anyStart = false; // leading "*"
    bool m_anyEnd = false;   // trailing "*"
    bool m_ascii = false;    // the literal folded is all ASCII
    std::u32string m_literal;
    std::string m_asciiLiteral;
    QString m_pattern; // for jetLike
};

} // namespace orv::db

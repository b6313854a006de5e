/*
 * Reads a filter text (comparisons of named columns with quoted text, numbers, dates, NULL, TRUE
 * or FALSE, LIKE and NOT LIKE patterns, joined by AND, OR and parentheses) into a Term tree, and
 * uses that tree in two ways. translateFilter passes it to SqlWriter, which writes an SQL
 * condition with numbered parameters. RowFilter::compile passes it to Compiler, which flattens it
 * into a vector of Nodes that are evaluated over rows already loaded into a ResultSet. Both paths
 * use the same Parser, which lexes the whole text in its constructor and parses it in run, so they
 * accept and refuse the same texts. The row path converts values by each column's declared type,
 * so that it compares them the way SQLite does.
 */
#include "core/db/Filter.h"

#include "core/db/Connection.h"
#include "core/db/Like.h"
#include "core/db/OleDate.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace orv::db {

namespace {

// Token kinds. Atom covers bare words (column names, keywords, numbers, undelimited dates) and
// names written in brackets. End is always the last token, so peek never runs past the vector.
enum class T { LParen, RParen, Op, Text, Date, Atom, End };

// For Text, text holds the body with doubled apostrophes already collapsed. For Date, it holds the
// trimmed text between the # signs.
struct Tok {
    T kind;
    QString text;
};

// A filter text parsed: what translateFilter writes as SQL and RowFilter
// evaluates on loaded rows, so both read the text the same way.
struct Term {
    // AND binds tighter than OR, because parseOr collects parseAnd results. For example, "A=1 OR
    // B=2 AND C=3" becomes Or[A=1, And[B=2, C=3]].
    enum class Kind {
        Or,
        And,
        Group,       // parentheses, kept so the SQL reads as the text
        Like,        // value: the pattern in the dialect; negate: NOT LIKE
        IsNull,      // negate: IS NOT NULL
        Compare,     // column op value (text, whole number or double)
        CompareZero, // True/False: column = 0 or column <> 0
    };
    Kind kind = Kind::Compare;
    std::vector<Term> children;
    QString column;
    QString op;
    QVariant value;
    bool negate = false;
};

class Parser {
public:
    // Lexing runs at once. On a lexing error m_ok is false and m_error already holds the reason,
    // which run reports without parsing.
    Parser(const QString& text, const QStringList& columns) : m_columns(columns) { m_ok = lex(text); }

    // nullopt for a refused text; a Term of no kind never appears, an empty
    // text gives `empty` set.
    std::optional<Term> run(QString* error, bool* empty) {
        *empty = false;
        if (m_ok) {
            // lex always appends End, so a vector of exactly one token means the text held nothing
            // but spaces.
            if (m_toks.size() == 1) { // only End: empty filter
                *empty = true;
                return Term();
            }
            Term root;
            // The whole text must be used up. "A = 1 B" parses "A = 1" and then stops at B instead
            // of End, so it is refused and B is named as the unexpected text.
            if (parseOr(root) && peek().kind == T::End)
                return root;
            // An error already set by a deeper rule is kept, because it is more precise than
            // naming the leftover token.
            if (m_error.isEmpty())
                m_error = QStringLiteral("nečekaný text „") + peek().text + QStringLiteral("“");
        }
        // error may be null. m_tooDeep selects a different opening for the message, so that a
        // nesting limit is not reported as a typing mistake.
        if (error)
            *error =
                (m_tooDeep ? QStringLiteral("Filtr je příliš složitý: ") : QStringLiteral("Chybný filtr: ")) +
                m_error;
        return std::nullopt;
    }

private:
    // Scans the text one character at a time. Spaces only separate tokens, and every other
    // character either starts a token or is part of one. It returns false only for a quote, date
    // or bracket that is never closed.
    bool lex(const QString& s) {
        int i = 0;
        const int n = s.size();
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('(')) {
                m_toks.push_back({T::LParen, QStringLiteral("(")});
                ++i;
            } else if (c == QLatin1Char(')')) {
                m_toks.push_back({T::RParen, QStringLiteral(")")});
                ++i;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
                QString op(c);
                // Two-character operators are "<=", ">=", "==" and "<>". A "=<" stays as two
                // separate tokens.
                if (i + 1 < n &&
                    (s[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i + 1] == QLatin1Char('>'))))
                    op += s[++i];
                m_toks.push_back({T::Op, op});
                ++i;
            } else if (c == QLatin1Char('\'')) {
                QString body;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (s[j] == QLatin1Char('\'')) {
                        if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                            body += QLatin1Char('\'');
                            j += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    body += s[j++];
                }
                if (!closed) {
                    m_error = QStringLiteral("neukončený text");
                    return false;
                }
                m_toks.push_back({T::Text, body});
                // j is at the closing quote, so the scan resumes after it.
                i = j + 1;
            } else if (c == QLatin1Char('#')) {
                // The text between the # signs is not checked here. parseDate validates it when
                // the value is used.
                const int j = s.indexOf(QLatin1Char('#'), i + 1);
                if (j < 0) {
                    m_error = QStringLiteral("neukončené datum");
                    return false;
                }
                m_toks.push_back({T::Date, s.mid(i + 1, j - i - 1).trimmed()});
                i = j + 1;
            } else if (c == QLatin1Char('[')) {
                // A bracketed name is taken verbatim, so it may contain spaces or operator
                // characters. The closing bracket is the first ']' after the opening one.
                const int j = s.indexOf(QLatin1Char(']'), i + 1);
                if (j < 0) {
                    m_error = QStringLiteral("neukončený název sloupce");
                    return false;
                }
                m_toks.push_back({T::Atom, s.mid(i + 1, j - i - 1)});
                i = j + 1;
            } else {
                // A bare word runs until a space, a parenthesis, an operator character, an
                // apostrophe or '#'. For example, "Cena>5" lexes as Cena, >, 5.
                int j = i;
                while (j < n && !s[j].isSpace() && s[j] != QLatin1Char('(') && s[j] != QLatin1Char(')') &&
                       s[j] != QLatin1Char('<') && s[j] != QLatin1Char('>') && s[j] != QLatin1Char('=') &&
                       s[j] != QLatin1Char('\'') && s[j] != QLatin1Char('#'))
                    ++j;
                m_toks.push_back({T::Atom, s.mid(i, j - i)});
                i = j;
            }
        }
        // The text of End is what the "unexpected text" error shows when the input ends too early.
        m_toks.push_back({T::End, QStringLiteral("konec textu")});
        return true;
    }

    const Tok& peek() const { return m_toks[m_pos]; }
    // Keywords are matched without regard to case, so "and", "Or" and "LIKE" all count.
    bool isWord(const Tok& t, const char* w) const {
        return t.kind == T::Atom && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Operands of one OR (or AND) are kept side by side rather than nested,
    // so a long chain costs no depth.
    bool parseOr(Term& out) {
        Term left;
        if (!parseAnd(left))
            return false;
        if (!isWord(peek(), "OR")) {
            out = std::move(left);
            return true;
        }
        // Reset so that fields from an earlier use of out do not carry over into the new Or term.
        out = Term();
        out.kind = Term::Kind::Or;
        out.children.push_back(std::move(left));
        while (isWord(peek(), "OR")) {
            ++m_pos;
            Term right;
            if (!parseAnd(right))
                return false;
            out.children.push_back(std::move(right));
        }
        return true;
    }

    // Works the same way as parseOr, one level lower: each operand is a parenthesised group or a
    // single comparison.
    bool parseAnd(Term& out) {
        Term left;
        if (!parsePrimary(left))
            return false;
        if (!isWord(peek(), "AND")) {
            out = std::move(left);
            return true;
        }
        out = Term();
        out.kind = Term::Kind::And;
        out.children.push_back(std::move(left));
        while (isWord(peek(), "AND")) {
            ++m_pos;
            Term right;
            if (!parsePrimary(right))
                return false;
            out.children.push_back(std::move(right));
        }
        return true;
    }

    bool parsePrimary(Term& out) {
        if (peek().kind == T::LParen) {
            // Each parenthesis is one level of recursion: a stored filter of
            // thousands of them would otherwise overflow the stack.
            if (m_depth == kMaxFilterNesting) {
                m_tooDeep = true;
                m_error =
                    QStringLiteral("závorky jsou vnořeny hlouběji než do %1 úrovní").arg(kMaxFilterNesting);
                return false;
            }
            ++m_pos;
            ++m_depth;
            Term inner;
            const bool innerOk = parseOr(inner);
            // m_depth is restored even when the inner parse fails. Nothing depends on it after a
            // failure, but the counter stays balanced.
            --m_depth;
            if (!innerOk)
                return false;
            if (peek().kind != T::RParen) {
                m_error = QStringLiteral("chybí pravá závorka");
                return false;
            }
            ++m_pos;
            out = Term();
            // A Group wraps exactly one child. SqlWriter prints it in parentheses, and Compiler
            // skips it.
            out.kind = Term::Kind::Group;
            out.children.push_back(std::move(inner));
            return true;
        }
        return parseComparison(out);
    }

    bool parseComparison(Term& out) {
        const Tok col = peek();
        // A keyword in the place of a column name is refused, so "AND" cannot be used as a column
        // name even when written in brackets, because brackets also produce an Atom.
        if (col.kind != T::Atom || isWord(col, "AND") || isWord(col, "OR") || isWord(col, "LIKE")) {
            m_error = QStringLiteral("očekáván název sloupce místo „") + col.text + QStringLiteral("“");
            return false;
        }
        QString column;
        // Column names match regardless of case, and the Term keeps the shape's own spelling. If
        // two columns differ only in case, the loop keeps the last match.
        for (const QString& c : m_columns)
            if (c.compare(col.text, Qt::CaseInsensitive) == 0)
                column = c;
        if (column.isEmpty()) {
            m_error = QStringLiteral("neznámý sloupec „") + col.text + QStringLiteral("“");
            return false;
        }
        ++m_pos;
        out = Term();
        out.column = column;

        QString op;
        bool notLike = false;
        if (peek().kind == T::Op) {
            op = peek().text;
            ++m_pos;
        } else if (isWord(peek(), "LIKE")) {
            op = QStringLiteral("LIKE");
            ++m_pos;
        } else if (isWord(peek(), "NOT") && m_pos + 1 < m_toks.size() && isWord(m_toks[m_pos + 1], "LIKE")) {
            op = QStringLiteral("LIKE");
            notLike = true;
            m_pos += 2;
        } else {
            m_error = QStringLiteral("za sloupcem ") + column + QStringLiteral(" chybí porovnání");
            return false;
        }

        // The value token is consumed before its kind is checked. When it is of the wrong kind,
        // the parse fails anyway, so the extra step does no harm.
        const Tok val = peek();
        ++m_pos;
        if (op == QLatin1String("LIKE")) {
            // LIKE needs a quoted pattern. A bare word or a date after LIKE is refused.
            if (val.kind != T::Text) {
                m_error = QStringLiteral("LIKE vyžaduje text v apostrofech");
                return false;
            }
            QString pattern;
            if (!likePattern(val.text, &pattern))
                return false;
            out.kind = Term::Kind::Like;
            out.value = pattern;
            out.negate = notLike;
            return true;
        }

        out.op = op;
        switch (val.kind) {
        case T::Text:
            // Text equality ignores letter case: it is a LIKE of the escaped text.
            if (op == QLatin1String("=") || op == QLatin1String("<>")) {
                out.kind = Term::Kind::Like;
                out.value = escapeLikePattern(val.text);
                out.negate = op == QLatin1String("<>");
            } else {
                out.kind = Term::Kind::Compare;
                out.value = val.text;
            }
            return true;
        case T::Date: {
            // parseDate has already set m_error when it returns nullopt.
            const std::optional<double> d = parseDate(val.text);
            if (!d)
                return false;
            out.kind = Term::Kind::Compare;
            out.value = *d;
            return true;
        }
        case T::Atom: {
            if (isWord(val, "NULL")) {
                // NULL becomes IS NULL or IS NOT NULL. A NULL operand in a plain comparison would
                // match no rows.
                if (op != QLatin1String("=") && op != QLatin1String("<>")) {
                    m_error = QStringLiteral("s NULL lze jen = nebo <>");
                    return false;
                }
                out.kind = Term::Kind::IsNull;
                out.negate = op == QLatin1String("<>");
                return true;
            }
            if (isWord(val, "TRUE") || isWord(val, "FALSE")) {
                const bool truth = isWord(val, "TRUE");
                if (op != QLatin1String("=") && op != QLatin1String("<>")) {
                    m_error = QStringLiteral("s logickou hodnotou lze jen = nebo <>");
                    return false;
                }
                // For example, "= FALSE" gives truth false with "=" true, so wantTrue is false and
                // the term becomes "column = 0". "<> FALSE" gives wantTrue true and "column <> 0".
                const bool wantTrue = truth == (op == QLatin1String("="));
                out.kind = Term::Kind::CompareZero;
                out.op = wantTrue ? QStringLiteral("<>") : QStringLiteral("=");
                return true;
            }
            // Plain decimal numbers without an exponent. toLongLong fails for "2.5" and for whole
            // numbers beyond 64 bits, and both of those become doubles.
            static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d+)?$"));
            if (number.match(val.text).hasMatch()) {
                bool ok = false;
                const qlonglong whole = val.text.toLongLong(&ok);
                out.kind = Term::Kind::Compare;
                out.value = ok ? QVariant(whole) : QVariant(val.text.toDouble());
                return true;
            }
            // An undelimited date such as 1.2.2024 or 2024-01-05T10:30. A Czech date with a time
            // needs a space, which a bare word cannot contain, so that form needs # signs.
            if (const std::optional<double> d = parseDate(val.text)) {
                out.kind = Term::Kind::Compare;
                out.value = *d;
                return true;
            }
            m_error = QStringLiteral("neplatná hodnota „") + val.text + QStringLiteral("“");
            return false;
        }
        // The value position held a parenthesis, an operator or End.
        default:
            m_error = QStringLiteral("chybí hodnota za ") + op;
            return false;
        }
    }

    // Only one leading and one trailing * or % act as wildcards, and both are written as "*". For
    // example, '*ab[*]c%' sets lead and trail, reads the body as "ab*c", escapes it to "ab[*]c"
    // and returns "*ab[*]c*". A lone '*' gives "*".
    bool likePattern(const QString& text, QString* out) {
        QString body = text;
        bool lead = false, trail = false;
        auto isWild = [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('%'); };
        if (!body.isEmpty() && isWild(body.front())) {
            lead = true;
            body.remove(0, 1);
        }
        if (!body.isEmpty() && isWild(body.back())) {
            trail = true;
            body.chop(1);
        }
        // Inside, "[c]" is the character c itself: how a list writes a typed
        // "*", "%" or "[" that must match literally.
        QString literal;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body.at(i);
            // A '[' that is not followed by one character and a ']' is kept as a literal '['.
            // escapeLikePattern then brackets it.
            if (c == QLatin1Char('[') && i + 2 < body.size() && body.at(i + 2) == QLatin1Char(']')) {
                literal += body.at(i + 1);
                i += 2;
            } else if (isWild(c)) {
                m_error = QStringLiteral("zástupný znak * smí být jen na začátku a na konci vzoru");
                return false;
            } else {
                literal += c;
            }
        }
        *out = (lead ? QStringLiteral("*") : QString()) + escapeLikePattern(literal) +
               (trail ? QStringLiteral("*") : QString());
        return true;
    }

    std::optional<double> parseDate(const QString& text) {
        // Accepts "d.m.yyyy" with an optional "h:mm[:ss]", or ISO "yyyy-mm-dd" with an optional "
        // " or "T" time.
        static const QRegularExpression czech(QStringLiteral(
            "^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        static const QRegularExpression iso(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        QRegularExpressionMatch m = czech.match(text);
        int day = 0, month = 0, year = 0;
        if (m.hasMatch()) {
            day = m.captured(1).toInt();
            month = m.captured(2).toInt();
            year = m.captured(3).toInt();
        } else if ((m = iso.match(text)).hasMatch()) {
            year = m.captured(1).toInt();
            month = m.captured(2).toInt();
            day = m.captured(3).toInt();
        } else {
            m_error = QStringLiteral("neplatné datum „") + text + QStringLiteral("“");
            return std::nullopt;
        }
        const QDate date(year, month, day);
        // A missing time leaves its captures empty, and toInt reads them as 0, so a plain date
        // means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // QDate and QTime refuse impossible values. For example, 31.2.2024 or 25:00 get the same
        // error as malformed text.
        if (!date.isValid() || !time.isValid()) {
            m_error = QStringLiteral("neplatné datum „") + text + QStringLiteral("“");
            return std::nullopt;
        }
        // Dates are compared as OLE date numbers (a double), the same way numbers are compared.
        return toOleDate(QDateTime(date, time));
    }

    QStringList m_columns;
    std::vector<Tok> m_toks;
    // Index into m_toks of the token that peek returns.
    std::size_t m_pos = 0;
    bool m_ok = true;
    int m_depth = 0;
    bool m_tooDeep = false;
    QString m_error;
};

// The condition as SQL; values become parameters flt_1, flt_2, ... in the
// order they stand in the text.
class SqlWriter {
public:
    // Recurses left to right, so parameters are numbered in the order they appear in the text. For
    // example, "A = 1 OR B LIKE '*x'" gives "[A] = :flt_1 OR [B] LIKE :flt_2".
    QString write(const Term& t) {
        // Only leaf terms use lhs. For Or, And and Group the column is empty and lhs is not used.
        const QString lhs = QLatin1Char('[') + t.column + QLatin1Char(']');
        switch (t.kind) {
        case Term::Kind::Or:
        case Term::Kind::And: {
            const QString joint = t.kind == Term::Kind::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
            QString out;
            for (std::size_t i = 0; i < t.children.size(); ++i)
                out += (i ? joint : QString()) + write(t.children[i]);
            return out;
        }
        case Term::Kind::Group:
            return QLatin1Char('(') + write(t.children.front()) + QLatin1Char(')');
        case Term::Kind::Like:
            // NOT LIKE is written as NOT (x LIKE p). The pattern stays in the "*" dialect and is
            // passed as a parameter.
            return t.negate ? QStringLiteral("NOT (") + lhs + QStringLiteral(" LIKE ") + param(t.value) +
                                  QLatin1Char(')')
                            : lhs + QStringLiteral(" LIKE ") + param(t.value);
        case Term::Kind::IsNull:
            // IS NULL takes no parameter, so it does not use up a flt_ number.
            return lhs + (t.negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        case Term::Kind::CompareZero:
            // CompareZero writes a literal 0 and uses no parameter.
            return lhs + QLatin1Char(' ') + t.op + QStringLiteral(" 0");
        case Term::Kind::Compare:
            return lhs + QLatin1Char(' ') + t.op + QLatin1Char(' ') + param(t.value);
        }
        return {};
    }

    Params params;

private:
    // Each call uses the next number. The names only need to be unique within one condition.
    QString param(const QVariant& v) {
        const QString name = QStringLiteral("flt_") + QString::number(++m_count);
        params.set(name, v);
        return QLatin1Char(':') + name;
    }

    int m_count = 0;
};

} // namespace

// Brackets each of *, ?, # and [ so that it matches itself. For example, "50*" becomes "50[*]".
// Applying it twice would bracket the brackets again.
QString escapeLikePattern(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
            c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<FilterCondition> translateFilter(const QString& text, const QStringList& columns,
                                               QString* error) {
    Parser parser(text, columns);
    bool empty = false;
    const std::optional<Term> root = parser.run(error, &empty);
    if (!root)
        return std::nullopt;
    FilterCondition c;
    // An empty filter returns a condition with nothing set, so no WHERE clause is written.
    if (empty)
        return c;
    SqlWriter writer;
    c.sql = writer.write(*root);
    c.params = std::move(writer.params);
    return c;
}

// ----- the filter over loaded rows -----

struct RowFilter::Node {
    // Group has no Node kind. Compiler replaces a group with its single child.
    enum class Kind : std::uint8_t { And, Or, Like, IsNull, Compare };
    enum class Op : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
    // How the engine converts the operands of a comparison with the column.
    // Its declared type decides: INTEGER, REAL and NUMERIC types read text that
    // holds a number as that number, TEXT types write numbers as text, and a
    // column without a type (an expression) converts nothing.
    enum class Affinity : std::uint8_t { None, Text, Numeric };

    Kind kind = Kind::And;
    Op op = Op::Eq;
    Affinity affinity = Affinity::None;
    bool negate = false;
    // Index into the row's cells. It stays -1 only for And and Or.
    int column = -1;
    // Indexes into the same node vector. A parent is always added before its children, so the root
    // is always node 0.
    std::vector<int> children;
    // Shared, so copies of a RowFilter reuse one compiled pattern instead of building it again.
    std::shared_ptr<const LikePattern> like;
    // The value compared with, converted for the column once.
    StorageType operandType = StorageType::Null;
    std::int64_t operandInteger = 0;
    double operandReal = 0.0;
    std::string operandText;
};

namespace {

using Node = RowFilter::Node;

// One value as the engine holds it while comparing.
struct Value {
    // Mirrors a Cell, except that text and blob are held as views.
    StorageType type = StorageType::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    // Points into the row arena, into a local buffer or into a Node's operandText, so it is valid
    // only while those exist.
    std::string_view text; // Text and Blob
};

// For example, "BIGINT" gives Numeric (INT is checked first), "VARCHAR(20)" gives Text, "DOUBLE"
// and "DECIMAL" give Numeric through the fallback, and an empty type or "BLOB" gives None.
Node::Affinity affinityOf(const QString& declared) {
    // The engine's reading of a declared type, in its order of precedence.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Node::Affinity::Numeric;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return Node::Affinity::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Node::Affinity::None;
    return Node::Affinity::Numeric;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Text that holds a number, read as the engine reads it when a number column
// is compared with text: blanks around, a sign, digits with at most one
// decimal point, an exponent.  False (the value stays text) for anything else.
bool readNumber(std::string_view s, Value& out) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    std::size_t i = b;
    bool negative = false;
    // The sign is handled here, and from_chars later starts at mantissa, after the sign. The
    // integer parse below also reads only the digits.
    if (i < e && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissa = i;
    int digits = 0, wholeDigits = 0, leadingFractionZeros = 0;
    bool seenNonZero = false;
    while (i < e && isDigit(s[i])) {
        seenNonZero = seenNonZero || s[i] != '0';
        // Counts significant whole digits and skips leading zeros. These are used only to estimate
        // the magnitude when the value overflows.
        wholeDigits += seenNonZero ? 1 : 0;
        ++digits;
        ++i;
    }
    bool integral = true;
    if (i < e && s[i] == '.') {
        integral = false;
        ++i;
        while (i < e && isDigit(s[i])) {
            if (!seenNonZero && s[i] == '0')
                ++leadingFractionZeros;
            seenNonZero = seenNonZero || s[i] != '0';
            ++digits;
            ++i;
        }
    }
    long exponent = 0;
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        bool negativeExponent = false;
        if (i < e && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        int exponentDigits = 0;
        while (i < e && isDigit(s[i])) {
            // The exponent is capped at 100000, so a long run of exponent digits cannot overflow a
            // long.
            exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != e || digits == 0)
        return false;

    if (integral) {
        std::uint64_t magnitude = 0;
        const auto [end, ec] = std::from_chars(s.data() + mantissa, s.data() + e, magnitude);
        // The limit is 2^63 for negatives and 2^63−1 for positives. So "-9223372036854775808" is
        // stored as Integer INT64_MIN (0 − 2^63 wraps), and "9223372036854775808" falls through to
        // a Real.
        const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
        if (ec == std::errc() && end == s.data() + e && magnitude <= limit) {
            out.type = StorageType::Integer;
            out.integer =
                negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
            return true;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data() + mantissa, s.data() + e, value);
    // On a range error from_chars leaves value unchanged, so the result is set here. For example,
    // "1e400" has magnitude 1+400 > 0 and becomes infinity, and "0.0001e-400" has magnitude −3−400
    // and becomes 0.0.
    if (ec == std::errc::result_out_of_range) {
        // Past the range of a double: infinite when large, zero when tiny.
        const long magnitude = (wholeDigits > 0 ? wholeDigits : -leadingFractionZeros) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != s.data() + e) {
        return false;
    }
    out.type = StorageType::Real;
    out.real = negative ? -value : value;
    return true;
}

// A number as the engine writes it as text ("12", "2.5", "149.0").
std::string_view numberText(const Value& v, char (&buffer)[40]) {
    if (v.type == StorageType::Integer) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.integer);
        return {buffer, static_cast<std::size_t>(end - buffer)};
    }
    // The ! flag of SQLite's own printf keeps a ".0" on whole reals, so 149.0 becomes "149.0" and
    // not "149". The buffer easily holds 15 significant digits with an exponent.
    sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", v.real);
    return {buffer, std::strlen(buffer)};
}

bool isNumber(StorageType t) {
    return t == StorageType::Integer || t == StorageType::Real;
}

// Compares without rounding the integer to a double. A real outside the int64 range decides the
// result by its side alone. Otherwise the whole parts are compared first, and the doubles only
// when those are equal. For example, i=3 and r=3.5 give y=3 and then 3.0 < 3.5, so −1.
int intFloatCompare(std::int64_t i, double r) {
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto y = static_cast<std::int64_t>(r);
    if (i != y)
        return i < y ? -1 : 1;
    const auto s = static_cast<double>(i);
    return s < r ? -1 : s > r ? 1 : 0;
}

// The engine's order of two values that are not null: numbers by value,
// before texts, before blobs; texts and blobs by their bytes.
int compareValues(const Value& a, const Value& b) {
    if (isNumber(a.type) && isNumber(b.type)) {
        if (a.type == StorageType::Integer && b.type == StorageType::Integer)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        if (a.type == StorageType::Real && b.type == StorageType::Real)
            return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
        if (a.type == StorageType::Integer)
            return intFloatCompare(a.integer, b.real);
        // Swaps the operands of the mixed case and negates the result, so one helper covers both
        // orders.
        return -intFloatCompare(b.integer, a.real);
    }
    // Any number sorts before any text, and any text before any blob. Text is compared by raw
    // bytes, not by the CZ collation.
    const auto rank = [](StorageType t) { return isNumber(t) ? 0 : t == StorageType::Text ? 1 : 2; };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    const std::size_t n = std::min(a.text.size(), b.text.size());
    const int c = n ? std::memcmp(a.text.data(), b.text.data(), n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    // When one value is a prefix of the other, the shorter comes first, so "ab" < "abc".
    return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
}

Value valueOf(const Cell& c, const char* arena) {
    Value v;
    v.type = c.type;
    switch (c.type) {
    case StorageType::Integer:
        v.integer = c.integer;
        break;
    case StorageType::Real:
        v.real = c.real;
        break;
    case StorageType::Text:
    case StorageType::Blob:
        v.text = std::string_view(arena + c.offset, c.length);
        break;
    case StorageType::Null:
        break;
    }
    return v;
}

bool compareMatches(const Node& n, const Cell& cell, const char* arena) {
    // A null cell fails every operator, including "<>". Only IsNull terms select null cells.
    if (cell.type == StorageType::Null)
        return false;
    Value v = valueOf(cell, arena);
    char buffer[40];
    // The cell gets the same conversion by the column type that the operand got in convertOperand.
    // For example, integer 12 in a TEXT column becomes "12", so it sorts below the text '9'.
    if (n.affinity == Node::Affinity::Text && isNumber(v.type)) {
        v.text = numberText(v, buffer);
        v.type = StorageType::Text;
    } else if (n.affinity == Node::Affinity::Numeric && v.type == StorageType::Text) {
        // Text in a numeric column becomes a number if it reads as one, so " 7 " equals 7.
        // Otherwise it stays text and ranks after all numbers.
        readNumber(v.text, v);
    }
    Value operand;
    operand.type = n.operandType;
    operand.integer = n.operandInteger;
    operand.real = n.operandReal;
    operand.text = n.operandText;
    const int c = compareValues(v, operand);
    switch (n.op) {
    case Node::Op::Eq:
        return c == 0;
    case Node::Op::Ne:
        return c != 0;
    case Node::Op::Lt:
        return c < 0;
    case Node::Op::Gt:
        return c > 0;
    case Node::Op::Le:
        return c <= 0;
    case Node::Op::Ge:
        return c >= 0;
    }
    return false;
}

// A term whose value is null (a null cell) is false here: no NOT stands above
// a comparison in a filter, so an unknown never turns into a kept row.
bool evaluate(const std::vector<Node>& nodes, int index, const Cell* row, const char* arena) {
    const Node& n = nodes[static_cast<std::size_t>(index)];
    switch (n.kind) {
    case Node::Kind::And:
        for (const int child : n.children)
            if (!evaluate(nodes, child, row, arena))
                return false;
        return true;
    case Node::Kind::Or:
        for (const int child : n.children)
            if (evaluate(nodes, child, row, arena))
                return true;
        return false;
    case Node::Kind::IsNull:
        // IsNull looks only at the storage type, so an empty text is not null.
        return (row[n.column].type == StorageType::Null) != n.negate;
    case Node::Kind::Like: {
        const Cell& cell = row[n.column];
        if (cell.type == StorageType::Null)
            return false;
        const Value v = valueOf(cell, arena);
        char buffer[40];
        // Numbers are matched against their text form as written by numberText, so a real 149
        // matches the pattern "149.0". Blob bytes are matched as they are.
        return n.like->matches(isNumber(v.type) ? numberText(v, buffer) : v.text) != n.negate;
    }
    case Node::Kind::Compare:
        return compareMatches(n, row[n.column], arena);
    }
    return false;
}

class Compiler {
public:
    Compiler(std::vector<Node>& nodes, const ResultSet& shape) : m_nodes(nodes), m_shape(shape) {}

    // Returns the index of the node built for t. Its slot is reserved before the children are
    // added, so every parent precedes its children and the first call lands at index 0.
    int add(const Term& t) {
        if (t.kind == Term::Kind::Group)
            return add(t.children.front());
        const int index = static_cast<int>(m_nodes.size());
        m_nodes.emplace_back();
        // The node is built in a local and moved in at the end. A reference into m_nodes would
        // dangle once adding children reallocates the vector.
        Node n;
        switch (t.kind) {
        case Term::Kind::Or:
        case Term::Kind::And:
            n.kind = t.kind == Term::Kind::Or ? Node::Kind::Or : Node::Kind::And;
            for (const Term& child : t.children)
                n.children.push_back(add(child));
            break;
        case Term::Kind::Like:
            n.kind = Node::Kind::Like;
            n.like = std::make_shared<const LikePattern>(t.value.toString().toStdString());
            break;
        case Term::Kind::IsNull:
            n.kind = Node::Kind::IsNull;
            break;
        case Term::Kind::CompareZero:
        case Term::Kind::Compare:
            n.kind = Node::Kind::Compare;
            setOperand(n, t);
            break;
        case Term::Kind::Group:
            break;
        }
        n.negate = t.negate;
        if (!t.column.isEmpty()) {
            n.column = columnOf(t.column);
            // The column type comes from the shape. value() returns an empty type for an index it
            // does not hold, which gives Affinity None.
            n.affinity = affinityOf(m_shape.declaredTypes.value(n.column));
            // Only comparisons carry an operand. LIKE converts cells itself, and IS NULL needs no
            // conversion.
            if (n.kind == Node::Kind::Compare)
                convertOperand(n);
        }
        m_nodes[static_cast<std::size_t>(index)] = std::move(n);
        return index;
    }

private:
    int columnOf(const QString& name) const {
        // The first of equally named columns, as a name in a statement means.
        for (int c = 0; c < m_shape.columnCount(); ++c)
            if (m_shape.columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1; // not reached: the parser accepts only the shape's columns
    }

    static void setOperand(Node& n, const Term& t) {
        // Same order as Node::Op (Eq, Ne, Lt, Gt, Le, Ge), so the index found becomes the enum
        // value.
        static const QString ops[] = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                      QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        for (int i = 0; i < 6; ++i)
            if (t.op == ops[i])
                n.op = static_cast<Node::Op>(i);
        // The zero operand is the default operandInteger, 0, typed as Integer.
        if (t.kind == Term::Kind::CompareZero) {
            n.operandType = StorageType::Integer;
            return;
        }
        // LongLong comes from whole numbers and Double from fractions and dates. Everything else
        // is treated as text.
        switch (t.value.typeId()) {
        case QMetaType::LongLong:
            n.operandType = StorageType::Integer;
            n.operandInteger = t.value.toLongLong();
            break;
        case QMetaType::Double:
            n.operandType = StorageType::Real;
            n.operandReal = t.value.toDouble();
            break;
        default:
            n.operandType = StorageType::Text;
            n.operandText = t.value.toString().toStdString();
            break;
        }
    }

    // The column's conversion applied to the value once, as the engine
    // applies it to both sides of every comparison.
    static void convertOperand(Node& n) {
        Value v;
        v.type = n.operandType;
        v.integer = n.operandInteger;
        v.real = n.operandReal;
        if (n.affinity == Node::Affinity::Text && isNumber(v.type)) {
            char buffer[40];
            n.operandText = std::string(numberText(v, buffer));
            n.operandType = StorageType::Text;
        } else if (n.affinity == Node::Affinity::Numeric && v.type == StorageType::Text &&
                   readNumber(n.operandText, v)) {
            n.operandType = v.type;
            n.operandInteger = v.integer;
            n.operandReal = v.real;
            n.operandText.clear();
        }
    }

    std::vector<Node>& m_nodes;
    const ResultSet& m_shape;
};

} // namespace

// Defaulted here, where Node is a complete type.
RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;
RowFilter::RowFilter(const RowFilter&) = default;
RowFilter& RowFilter::operator=(const RowFilter&) = default;
RowFilter::RowFilter(RowFilter&&) noexcept = default;
RowFilter& RowFilter::operator=(RowFilter&&) noexcept = default;

// Refuses the same texts as translateFilter, with the same messages. An empty text compiles to a
// filter with no nodes.
std::optional<RowFilter> RowFilter::compile(const QString& text, const ResultSet& shape, QString* error) {
    Parser parser(text, shape.columns);
    bool empty = false;
    const std::optional<Term> root = parser.run(error, &empty);
    if (!root)
        return std::nullopt;
    RowFilter filter;
    if (!empty)
        Compiler(filter.m_nodes, shape).add(*root);
    return filter;
}

bool RowFilter::isEmpty() const {
    return m_nodes.empty();
}

bool RowFilter::matches(const ResultSet& rows, int row) const {
    // A filter with no nodes keeps every row.
    if (m_nodes.empty())
        return true;
    // Cells are stored row by row, each row as wide as the column list. The caller must pass a row
    // within the set.
    const Cell* cells = rows.cells.data() + static_cast<std::size_t>(row) * rows.columns.size();
    return evaluate(m_nodes, 0, cells, rows.arena.data());
}

} // namespace orv::db

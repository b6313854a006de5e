#include "core/db/Filter.h"

#include "core/db/OleDate.h"

#include <QDate>
#include <QRegularExpression>

#include <vector>

namespace orv::db {

namespace {

enum class T { LParen, RParen, Op, Text, Date, Atom, End };

struct Tok {
    T kind;
    QString text;
};

class Parser {
public:
    Parser(const QString& text, const QStringList& columns) : m_columns(columns) { m_ok = lex(text); }

    std::optional<FilterCondition> run(QString* error) {
        if (m_ok) {
            FilterCondition c;
            if (m_toks.size() == 1) // only End: empty filter
                return c;
            QString sql;
            if (parseOr(sql) && peek().kind == T::End) {
                c.sql = sql;
                c.params = m_params;
                return c;
            }
            if (m_error.isEmpty())
                m_error = QStringLiteral("nečekaný text „") + peek().text + QStringLiteral("“");
        }
        if (error)
            *error =
                (m_tooDeep ? QStringLiteral("Filtr je příliš složitý: ") : QStringLiteral("Chybný filtr: ")) +
                m_error;
        return std::nullopt;
    }

private:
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
                i = j + 1;
            } else if (c == QLatin1Char('#')) {
                const int j = s.indexOf(QLatin1Char('#'), i + 1);
                if (j < 0) {
                    m_error = QStringLiteral("neukončené datum");
                    return false;
                }
                m_toks.push_back({T::Date, s.mid(i + 1, j - i - 1).trimmed()});
                i = j + 1;
            } else if (c == QLatin1Char('[')) {
                const int j = s.indexOf(QLatin1Char(']'), i + 1);
                if (j < 0) {
                    m_error = QStringLiteral("neukončený název sloupce");
                    return false;
                }
                m_toks.push_back({T::Atom, s.mid(i + 1, j - i - 1)});
                i = j + 1;
            } else {
                int j = i;
                while (j < n && !s[j].isSpace() && s[j] != QLatin1Char('(') && s[j] != QLatin1Char(')') &&
                       s[j] != QLatin1Char('<') && s[j] != QLatin1Char('>') && s[j] != QLatin1Char('=') &&
                       s[j] != QLatin1Char('\'') && s[j] != QLatin1Char('#'))
                    ++j;
                m_toks.push_back({T::Atom, s.mid(i, j - i)});
                i = j;
            }
        }
        m_toks.push_back({T::End, QStringLiteral("konec textu")});
        return true;
    }

    const Tok& peek() const { return m_toks[m_pos]; }
    bool isWord(const Tok& t, const char* w) const {
        return t.kind == T::Atom && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    bool parseOr(QString& out) {
        QString left;
        if (!parseAnd(left))
            return false;
        out = left;
        while (isWord(peek(), "OR")) {
            ++m_pos;
            QString right;
            if (!parseAnd(right))
                return false;
            out = out + QStringLiteral(" OR ") + right;
        }
        return true;
    }

    bool parseAnd(QString& out) {
        QString left;
        if (!parsePrimary(left))
            return false;
        out = left;
        while (isWord(peek(), "AND")) {
            ++m_pos;
            QString right;
            if (!parsePrimary(right))
                return false;
            out = out + QStringLiteral(" AND ") + right;
        }
        return true;
    }

    bool parsePrimary(QString& out) {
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
            QString inner;
            const bool innerOk = parseOr(inner);
            --m_depth;
            if (!innerOk)
                return false;
            if (peek().kind != T::RParen) {
                m_error = QStringLiteral("chybí pravá závorka");
                return false;
            }
            ++m_pos;
            out = QLatin1Char('(') + inner + QLatin1Char(')');
            return true;
        }
        return parseComparison(out);
    }

    QString param(const QVariant& v) {
        const QString name = QStringLiteral("flt_") + QString::number(++m_paramCount);
        m_params.set(name, v);
        return QLatin1Char(':') + name;
    }

    bool parseComparison(QString& out) {
        const Tok col = peek();
        if (col.kind != T::Atom || isWord(col, "AND") || isWord(col, "OR") || isWord(col, "LIKE")) {
            m_error = QStringLiteral("očekáván název sloupce místo „") + col.text + QStringLiteral("“");
            return false;
        }
        QString column;
        for (const QString& c : m_columns)
            if (c.compare(col.text, Qt::CaseInsensitive) == 0)
                column = c;
        if (column.isEmpty()) {
            m_error = QStringLiteral("neznámý sloupec „") + col.text + QStringLiteral("“");
            return false;
        }
        ++m_pos;
        const QString lhs = QLatin1Char('[') + column + QLatin1Char(']');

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

        const Tok val = peek();
        ++m_pos;
        if (op == QLatin1String("LIKE")) {
            if (val.kind != T::Text) {
                m_error = QStringLiteral("LIKE vyžaduje text v apostrofech");
                return false;
            }
            QString pattern;
            if (!likePattern(val.text, &pattern))
                return false;
            out = notLike ? QStringLiteral("NOT (") + lhs + QStringLiteral(" LIKE ") + param(pattern) +
                                QLatin1Char(')')
                          : lhs + QStringLiteral(" LIKE ") + param(pattern);
            return true;
        }

        switch (val.kind) {
        case T::Text:
            if (op == QLatin1String("="))
                out = lhs + QStringLiteral(" LIKE ") + param(escapeLikePattern(val.text));
            else if (op == QLatin1String("<>"))
                out = QStringLiteral("NOT (") + lhs + QStringLiteral(" LIKE ") +
                      param(escapeLikePattern(val.text)) + QLatin1Char(')');
            else
                out = lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + param(val.text);
            return true;
        case T::Date: {
            const std::optional<double> d = parseDate(val.text);
            if (!d)
                return false;
            out = lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + param(*d);
            return true;
        }
        case T::Atom: {
            if (isWord(val, "NULL")) {
                if (op == QLatin1String("="))
                    out = lhs + QStringLiteral(" IS NULL");
                else if (op == QLatin1String("<>"))
                    out = lhs + QStringLiteral(" IS NOT NULL");
                else {
                    m_error = QStringLiteral("s NULL lze jen = nebo <>");
                    return false;
                }
                return true;
            }
            if (isWord(val, "TRUE") || isWord(val, "FALSE")) {
                const bool truth = isWord(val, "TRUE");
                if (op != QLatin1String("=") && op != QLatin1String("<>")) {
                    m_error = QStringLiteral("s logickou hodnotou lze jen = nebo <>");
                    return false;
                }
                const bool wantTrue = truth == (op == QLatin1String("="));
                out = lhs + (wantTrue ? QStringLiteral(" <> 0") : QStringLiteral(" = 0"));
                return true;
            }
            static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d+)?$"));
            if (number.match(val.text).hasMatch()) {
                bool ok = false;
                const qlonglong whole = val.text.toLongLong(&ok);
                const QVariant v = ok ? QVariant(whole) : QVariant(val.text.toDouble());
                out = lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + param(v);
                return true;
            }
            if (const std::optional<double> d = parseDate(val.text)) {
                out = lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + param(*d);
                return true;
            }
            m_error = QStringLiteral("neplatná hodnota „") + val.text + QStringLiteral("“");
            return false;
        }
        default:
            m_error = QStringLiteral("chybí hodnota za ") + op;
            return false;
        }
    }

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
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid()) {
            m_error = QStringLiteral("neplatné datum „") + text + QStringLiteral("“");
            return std::nullopt;
        }
        return toOleDate(QDateTime(date, time));
    }

    QStringList m_columns;
    std::vector<Tok> m_toks;
    std::size_t m_pos = 0;
    bool m_ok = true;
    int m_depth = 0;
    bool m_tooDeep = false;
    QString m_error;
    Params m_params;
    int m_paramCount = 0;
};

} // namespace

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
    return parser.run(error);
}

} // namespace orv::db

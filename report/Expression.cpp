/*
 * Turns the text and condition strings of a report definition into precompiled forms against a
 * data set, and formats field values the Czech way. CompiledText splits a text into literal,
 * field, constant and page segments once; evaluate then reads each field at the current row that
 * DataContext holds for its table. Aggregates such as sum() are worked out once in resolve when a
 * text or condition is compiled. Page numbers are not known at evaluation, so they come out as
 * markers that ResolvePageMarkers replaces after layout. CompiledCondition parses a small
 * or/and/not/compare language into a tree and evaluates it against the same context.
 */
#include "report/Expression.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace orv::report {

using printing::FieldType;
using printing::MemTable;

// Keeps one current row per table, each starting at row 0.
DataContext::DataContext(const printing::DataSet& data) : m_data(data), m_current(data.tables.size(), 0) {}

// Linear, case-insensitive search by name; -1 when no table matches.
int DataContext::tableIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_data.tables.size(); ++i)
        if (m_data.tables[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Rounds the magnitude, groups the integer digits by threes with spaces and uses a decimal comma.
// For example, -1234567.891 with 2 decimals becomes "-1 234 567,89".
QString FormatNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(std::abs(value) * scale) / scale;
    // A value that rounds to zero gets no minus sign: -0.004 with 2 decimals prints "0,00".
    const bool negative = value < 0 && rounded != 0;
    QString digits = QString::number(rounded, 'f', decimals);
    QString fraction;
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        fraction = QLatin1Char(',') + digits.mid(dot + 1);
        digits.truncate(dot);
    }
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + fraction.size() + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Puts a space before each digit that has a multiple of three digits after it: for
        // "1234567", before index 1 and index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + fraction;
}

// Prints at most 4 decimals and drops trailing zeros and a bare comma: 2.5 gives "2,5", 3 gives
// "3".
QString FormatQuantity(double value) {
    QString text = FormatNumber(value, 4);
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text == u"-0" ? QStringLiteral("0") : text;
}

// An explicit format wins: "n0" to "n9" give fixed decimals, "q" a quantity, "d"/"dt" a date or
// date and time, and "u" upper case. Any other format falls through to the default chosen by the
// field type.
QString FormatValue(const QVariant& value, FieldType type, const QString& format) {
    if (!format.isEmpty()) {
        if (format.size() == 2 && format.at(0) == QLatin1Char('n') && format.at(1).isDigit())
            return value.isNull() ? QString() : FormatNumber(value.toDouble(), format.at(1).digitValue());
        if (format == u"q")
            return FormatQuantity(value.toDouble());
        if (format == u"d" || format == u"dt") {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return value.typeId() == QMetaType::QString ? value.toString() : QString();
            return dt.toString(format == u"d" ? QStringLiteral("d.M.yyyy") : QStringLiteral("d.M.yyyy H:mm"));
        }
        if (format == u"u")
            return value.toString().toUpper();
    }
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
        return FormatQuantity(value.toDouble());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    case FieldType::Date:
    case FieldType::DateTime:
        // Dates without a format are printed with the date-only pattern.
        return FormatValue(value, type, QStringLiteral("d"));
    case FieldType::Picture:
        return {};
    default:
        return value.toString();
    }
}

bool HasPageMarkers(const QString& text) {
    return text.contains(kPageMarker) || text.contains(kPagesMarker);
}

QString ResolvePageMarkers(QString text, int page, int pages) {
    text.replace(kPageMarker, QString::number(page));
    text.replace(kPagesMarker, QString::number(pages));
    return text;
}

namespace {

struct Reference {
    int table = -1;
    int field = -1;
    enum class Kind { Field, Page, Pages, Constant } kind = Kind::Field;
    QVariant constant; // aggregates, worked out once: the data do not change
    QString error;
};

// "table.field", "field", "sum(table.field)", "count(table)", "#page", "#pages".
Reference resolve(QString ref, const DataContext& ctx, const QString& defaultTable) {
    Reference r;
    ref = ref.trimmed();
    if (ref.compare(QStringLiteral("#page"), Qt::CaseInsensitive) == 0) {
        r.kind = Reference::Kind::Page;
        return r;
    }
    if (ref.compare(QStringLiteral("#pages"), Qt::CaseInsensitive) == 0) {
        r.kind = Reference::Kind::Pages;
        return r;
    }
    QString aggregate;
    // An aggregate needs a name before the parenthesis (open > 0) and a closing one at the end;
    // the text between them becomes the reference.
    if (const qsizetype open = ref.indexOf(QLatin1Char('(')); open > 0 && ref.endsWith(QLatin1Char(')'))) {
        aggregate = ref.left(open).trimmed().toLower();
        ref = ref.mid(open + 1, ref.size() - open - 2).trimmed();
        if (aggregate != u"sum" && aggregate != u"count" && aggregate != u"min" && aggregate != u"max") {
            r.error = QStringLiteral("neznámá funkce %1").arg(aggregate);
            return r;
        }
    }
    QString tableName = defaultTable;
    QString fieldName = ref;
    if (const qsizetype dot = ref.indexOf(QLatin1Char('.')); dot >= 0) {
        tableName = ref.left(dot);
        fieldName = ref.mid(dot + 1);
    } else if (aggregate == u"count") {
        tableName = ref;
        fieldName.clear();
    }
    r.table = ctx.tableIndex(tableName);
    if (r.table < 0) {
        // With no table given and no default table, the reference itself is named in the message.
        r.error = QStringLiteral("chybí tabulka %1").arg(tableName.isEmpty() ? ref : tableName);
        return r;
    }
    const MemTable& t = ctx.table(r.table);
    if (aggregate == u"count") {
        r.kind = Reference::Kind::Constant;
        // count ignores any field and counts the table's visible rows.
        r.constant = static_cast<qlonglong>(t.visibleRows().size());
        return r;
    }
    r.field = t.fieldIndex(fieldName);
    if (r.field < 0) {
        // A field the data do not carry (such as a missing logo) prints empty.
        r.kind = Reference::Kind::Constant;
        return r;
    }
    if (!aggregate.isEmpty()) {
        r.kind = Reference::Kind::Constant;
        long long units = 0;
        double best = 0;
        bool first = true;
        for (int row = 0; row < t.rowCount(); ++row) {
            const double v = t.value(row, r.field).toDouble();
            // The sum is kept in whole ten-thousandths so binary rounding does not add up: 0.1 +
            // 0.2 gives 1000 + 2000 units, 0.3 exactly at 4 decimals. With no rows, sum, min and
            // max are all 0.
            units += std::llround(v * 10000.0);
            if (first || (aggregate == u"min" ? v < best : v > best))
                best = v;
            first = false;
        }
        r.constant = aggregate == u"sum" ? static_cast<double>(units) / 10000.0 : best;
        return r;
    }
    return r;
}

QVariant valueOf(const Reference& r, const DataContext& ctx) {
    switch (r.kind) {
    case Reference::Kind::Constant:
        return r.constant;
    case Reference::Kind::Page:
    case Reference::Kind::Pages:
        // Page numbers exist only after layout, so in a condition they are null.
        return {};
    case Reference::Kind::Field: {
        const MemTable& t = ctx.table(r.table);
        const int row = ctx.currentRow(r.table);
        // A current row outside the table gives null rather than reading out of range.
        return row >= 0 && row < t.rowCount() ? t.value(row, r.field) : QVariant();
    }
    }
    return {};
}

} // namespace

// Cuts the source at each "[...]"; text with no closing bracket stays literal to its end. A bad
// reference keeps its bracketed text in the output and its message in m_error, a later error
// replacing an earlier one.
CompiledText::CompiledText(const QString& source, const DataContext& ctx, const QString& defaultTable) {
    qsizetype pos = 0;
    while (pos < source.size()) {
        const qsizetype open = source.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            m_segments.push_back(literalSegment(source.mid(pos)));
            break;
        }
        const qsizetype close = source.indexOf(QLatin1Char(']'), open);
        if (close < 0) {
            m_segments.push_back(literalSegment(source.mid(pos)));
            break;
        }
        if (open > pos)
            m_segments.push_back(literalSegment(source.mid(pos, open - pos)));
        QString inner = source.mid(open + 1, close - open - 1);
        Segment s;
        // The last colon splits off the format, so "[t.f:n2]" reads field t.f with format n2; a
        // colon at position 0 is not taken as a separator.
        if (const qsizetype colon = inner.lastIndexOf(QLatin1Char(':')); colon > 0) {
            s.format = inner.mid(colon + 1).trimmed();
            inner.truncate(colon);
        }
        const Reference r = resolve(inner, ctx, defaultTable);
        if (!r.error.isEmpty()) {
            m_error = r.error;
            s.kind = Segment::Kind::Literal;
            s.literal = QLatin1Char('[') + inner + QLatin1Char(']');
        } else if (r.kind == Reference::Kind::Page) {
            s.kind = Segment::Kind::Page;
        } else if (r.kind == Reference::Kind::Pages) {
            s.kind = Segment::Kind::Pages;
        } else if (r.kind == Reference::Kind::Constant) {
            s.kind = Segment::Kind::Constant;
            const FieldType type =
                r.constant.typeId() == QMetaType::Double ? FieldType::Float : FieldType::Integer;
            s.literal = r.constant.isNull() ? QString() : FormatValue(r.constant, type, s.format);
            s.table = r.table;
        } else {
            s.kind = Segment::Kind::Field;
            s.table = r.table;
            s.field = r.field;
        }
        m_segments.push_back(std::move(s));
        pos = close + 1;
    }
}

// Page segments count as constant here; only field segments depend on the row.
bool CompiledText::isConstant() const {
    for (const Segment& s : m_segments)
        if (s.kind == Segment::Kind::Field)
            return false;
    return true;
}

QString CompiledText::evaluate(const DataContext& ctx) const {
    QString out;
    for (const Segment& s : m_segments) {
        switch (s.kind) {
        case Segment::Kind::Literal:
        case Segment::Kind::Constant:
            out += s.literal;
            break;
        case Segment::Kind::Page:
            out += kPageMarker;
            break;
        case Segment::Kind::Pages:
            out += kPagesMarker;
            break;
        case Segment::Kind::Field: {
            const MemTable& t = ctx.table(s.table);
            const int row = ctx.currentRow(s.table);
            // A table with no row at its current position contributes nothing for that field.
            if (row >= 0 && row < t.rowCount())
                out += FormatValue(t.value(row, s.field), t.fields()[static_cast<std::size_t>(s.field)].type,
                                   s.format);
            break;
        }
        }
    }
    return out;
}

// Gives the unformatted value of the first field segment, such as a picture's bytes; null when
// there is none.
QVariant CompiledText::rawValue(const DataContext& ctx) const {
    for (const Segment& s : m_segments) {
        if (s.kind == Segment::Kind::Field) {
            const MemTable& t = ctx.table(s.table);
            const int row = ctx.currentRow(s.table);
            return row >= 0 && row < t.rowCount() ? t.value(row, s.field) : QVariant();
        }
    }
    return {};
}

// ----- Conditions -----

struct CompiledCondition::Node {
    // Operand nodes hold either a resolved reference (isRef) or a literal number or string.
    enum class Op { Or, And, Not, Compare, Operand } op = Op::Operand;
    QString cmp; // "=", "<>", ...
    // Or, And: every operand of one chain side by side, so a long chain costs
    // no depth; Not: one; Compare: two.
    std::vector<std::shared_ptr<const Node>> args;
    Reference ref;
    QVariant literal;
    bool isRef = false;
};

namespace {

using Node = CompiledCondition::Node;

// Recursive descent with precedence or, then and, then not, then one comparison, then an operand.
// The first error stops further parsing and is kept in m_error.
class Parser {
public:
    Parser(const QString& s, const DataContext& ctx, const QString& table)
        : m_s(s), m_ctx(ctx), m_table(table) {}

    std::shared_ptr<const Node> parse() {
        auto n = orExpr();
        skip();
        if (m_error.isEmpty() && m_pos < m_s.size())
            m_error = QStringLiteral("nečekaný text \"%1\"").arg(m_s.mid(m_pos));
        return n;
    }
    QString m_error;

private:
    void skip() {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Matches a keyword case-insensitively only when no letter or digit follows it, so "order" is
    // not read as "or" followed by "der".
    bool word(const char* w) {
        skip();
        const QString ww = QString::fromLatin1(w);
        if (m_s.mid(m_pos, ww.size()).compare(ww, Qt::CaseInsensitive) == 0) {
            const qsizetype end = m_pos + ww.size();
            if (end >= m_s.size() || !m_s.at(end).isLetterOrNumber()) {
                m_pos = end;
                return true;
            }
        }
        return false;
    }
    // Each parenthesis and each "not" is one level of recursion here and in
    // the evaluation: a planted definition with thousands of them would
    // otherwise overflow the stack.
    bool enter() {
        if (m_depth == kMaxConditionNesting) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("závorky a \"not\" jsou vnořeny hlouběji než do %1 úrovní")
                              .arg(kMaxConditionNesting);
            return false;
        }
        ++m_depth;
        return true;
    }
    // A single operand is returned unwrapped; two or more are collected into one flat Or or And
    // node.
    std::shared_ptr<const Node> chain(Node::Op op, const char* separator,
                                      std::shared_ptr<const Node> (Parser::*operand)()) {
        auto first = (this->*operand)();
        if (!m_error.isEmpty() || !word(separator))
            return first;
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args.push_back(std::move(first));
        do
            n->args.push_back((this->*operand)());
        while (m_error.isEmpty() && word(separator));
        return n;
    }
    std::shared_ptr<const Node> orExpr() { return chain(Node::Op::Or, "or", &Parser::andExpr); }
    std::shared_ptr<const Node> andExpr() { return chain(Node::Op::And, "and", &Parser::notExpr); }
    std::shared_ptr<const Node> notExpr() {
        if (!word("not"))
            return compare();
        auto n = std::make_shared<Node>();
        n->op = Node::Op::Not;
        if (!enter())
            return n;
        n->args.push_back(notExpr());
        --m_depth;
        return n;
    }
    std::shared_ptr<const Node> compare() {
        auto l = operand();
        skip();
        // Two-character operators are tried first so that "<=" is not read as "<" followed by "=".
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            const QString o = QString::fromLatin1(op);
            if (m_s.mid(m_pos, o.size()) == o) {
                m_pos += o.size();
                auto n = std::make_shared<Node>();
                n->op = Node::Op::Compare;
                n->cmp = o;
                n->args.push_back(std::move(l));
                n->args.push_back(operand());
                return n;
            }
        }
        // Only one comparison is read, so "a = b = c" leaves "= c" for parse to report as
        // unexpected text.
        return l;
    }
    std::shared_ptr<const Node> operand() {
        skip();
        auto n = std::make_shared<Node>();
        if (m_pos >= m_s.size()) {
            m_error = QStringLiteral("podmínka je neúplná");
            return n;
        }
        const QChar c = m_s.at(m_pos);
        if (c == QLatin1Char('(')) {
            if (!enter())
                return n;
            ++m_pos;
            auto inner = orExpr();
            --m_depth;
            skip();
            if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char(')'))
                ++m_pos;
            else
                m_error = QStringLiteral("chybí \")\"");
            // A parenthesised expression adds no node of its own; its inner tree takes its place.
            return inner;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = m_s.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0) {
                m_error = QStringLiteral("chybí \"]\"");
                return n;
            }
            // The bracketed reference is resolved now, so aggregates in conditions are computed
            // once, as in texts.
            n->ref = resolve(m_s.mid(m_pos + 1, close - m_pos - 1), m_ctx, m_table);
            if (!n->ref.error.isEmpty())
                m_error = n->ref.error;
            n->isRef = true;
            m_pos = close + 1;
            return n;
        }
        if (c == QLatin1Char('\'')) {
            const qsizetype close = m_s.indexOf(QLatin1Char('\''), m_pos + 1);
            if (close < 0) {
                m_error = QStringLiteral("chybí \"'\"");
                return n;
            }
            // A quoted string runs to the next quote; there is no escape for a quote inside it.
            n->literal = m_s.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return n;
        }
        // A number is read from digits, dots and minus signs, such as "-3.5"; when that span does
        // not convert, as with "abc", the rest of the text is reported as unexpected.
        qsizetype end = m_pos;
        while (end < m_s.size() &&
               (m_s.at(end).isDigit() || m_s.at(end) == QLatin1Char('.') || m_s.at(end) == QLatin1Char('-')))
            ++end;
        bool ok = false;
        const double v = m_s.mid(m_pos, end - m_pos).toDouble(&ok);
        if (!ok) {
            m_error = QStringLiteral("nečekaný text \"%1\"").arg(m_s.mid(m_pos));
            return n;
        }
        n->literal = v;
        m_pos = end;
        return n;
    }

    const QString& m_s;
    const DataContext& m_ctx;
    const QString& m_table;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

QVariant operandValue(const Node& n, const DataContext& ctx) {
    return n.isRef ? valueOf(n.ref, ctx) : n.literal;
}

// A boolean counts as a number, so true compares as 1.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A null value is false, a number is true when non-zero, and a string or byte array is true when
// non-empty, so a string field holding "0" is true.
bool truthy(const QVariant& v) {
    if (v.isNull())
        return false;
    if (isNumeric(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QByteArray)
        return !v.toByteArray().isEmpty();
    return !v.toString().isEmpty();
}

bool eval(const Node& n, const DataContext& ctx) {
    switch (n.op) {
    case Node::Op::Or:
        // any_of and all_of stop at the first deciding operand.
        return std::any_of(n.args.begin(), n.args.end(), [&](const auto& a) { return eval(*a, ctx); });
    case Node::Op::And:
        return std::all_of(n.args.begin(), n.args.end(), [&](const auto& a) { return eval(*a, ctx); });
    case Node::Op::Not:
        return !eval(*n.args[0], ctx);
    case Node::Op::Operand:
        return truthy(operandValue(n, ctx));
    case Node::Op::Compare: {
        const QVariant a = operandValue(*n.args[0], ctx);
        const QVariant b = operandValue(*n.args[1], ctx);
        int c;
        // One numeric side makes the comparison numeric: a Double field compared with '5' compares
        // with 5, and a null side counts as 0.
        if (isNumeric(a) || isNumeric(b)) {
            const double x = a.toDouble(), y = b.toDouble();
            c = x < y ? -1 : x > y ? 1 : 0;
        } else {
            // Strings are compared trimmed and case-sensitively.
            c = QString::compare(a.toString().trimmed(), b.toString().trimmed());
        }
        if (n.cmp == u"=")
            return c == 0;
        if (n.cmp == u"<>")
            return c != 0;
        if (n.cmp == u"<")
            return c < 0;
        if (n.cmp == u">")
            return c > 0;
        if (n.cmp == u"<=")
            return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

} // namespace

CompiledCondition::CompiledCondition(const QString& source, const DataContext& ctx,
                                     const QString& defaultTable) {
    // An empty condition leaves no tree, so evaluate always gives true.
    if (source.trimmed().isEmpty())
        return;
    Parser p(source, ctx, defaultTable);
    auto root = p.parse();
    if (!p.m_error.isEmpty()) {
        // After a parse error m_root stays empty, so this condition too evaluates true while
        // m_error names the source and the fault.
        m_error = QStringLiteral("podmínka \"%1\": %2").arg(source, p.m_error);
        return;
    }
    m_root = std::move(root);
}

bool CompiledCondition::evaluate(const DataContext& ctx) const {
    return !m_root || eval(*m_root, ctx);
}

} // namespace orv::report

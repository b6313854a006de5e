#include "core/NumberText.h"

#include <cmath>

namespace orv {

namespace {

// Spaces of every kind a supplier's list or a word processor puts between thousands.
bool isSpaceChar(QChar c) {
    // Besides QChar::isSpace, this accepts the no-break space U+00A0, the narrow no-break space
    // U+202F and the figure space U+2007.
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2007);
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

ParsedNumber refused(NumberError error) {
    ParsedNumber p;
    p.error = error;
    return p;
}

// "1 234 567" with one kind of separator: the first group 1 to 3 digits, every other exactly 3.
bool readGroups(QStringView part, bool spaces, QChar separator, QString& digits) {
    qsizetype groupLength = 0;
    bool first = true;
    for (QChar c : part) {
        if (isDigit(c)) {
            digits += c;
            ++groupLength;
            continue;
        }
        const bool isSeparator = spaces ? isSpaceChar(c) : c == separator;
        if (!isSeparator)
            return false;
        // A separator at the start, or right after another one, makes groupLength 0 and is
        // refused.
        if (groupLength == 0 || groupLength > 3 || (!first && groupLength != 3))
            return false;
        first = false;
        groupLength = 0;
    }
    if (first)
        return true; // no separator at all
    return groupLength == 3;
}

QString boundText(double bound, int decimals) {
    // Whole bounds show no decimals: 999999999999 becomes "999 999 999 999". A fractional bound
    // keeps the field's decimals, so 0.5 with 4 decimals becomes "0,5000".
    return FormatNumber(bound, bound == std::trunc(bound) ? 0 : decimals, true);
}

} // namespace

ParsedNumber ParseNumber(QStringView text, const NumberRules& rules) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceChar(text[begin]))
        ++begin;
    while (end > begin && isSpaceChar(text[end - 1]))
        --end;
    QStringView body = text.mid(begin, end - begin);

    bool negative = false;
    // The Unicode minus sign U+2212 counts the same as '-'.
    if (!body.isEmpty() && (body.front() == QLatin1Char('-') || body.front() == QChar(0x2212))) {
        negative = true;
        body = body.mid(1);
        if (body.isEmpty())
            return refused(NumberError::NotANumber);
    }

    qsizetype commas = 0, points = 0, spaces = 0, lastComma = -1, lastPoint = -1;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char(',')) {
            ++commas;
            lastComma = i;
        } else if (c == QLatin1Char('.')) {
            ++points;
            lastPoint = i;
        } else if (isSpaceChar(c)) {
            ++spaces;
        } else if (!isDigit(c)) {
            return refused(NumberError::NotANumber);
        }
    }

    // Which character separates the decimals and which one the thousands.
    qsizetype decimalAt = -1;
    QChar group;
    // When both appear, the last kind is the decimal separator and must appear once. "1.234,5" has
    // its decimal at the comma and groups by '.'. "1.2,3,4" has two commas and is refused.
    if (commas && points) {
        const bool commaLast = lastComma > lastPoint;
        if ((commaLast ? commas : points) != 1)
            return refused(NumberError::NotANumber);
        decimalAt = commaLast ? lastComma : lastPoint;
        group = commaLast ? QLatin1Char('.') : QLatin1Char(',');
    } else if (commas == 1 || points == 1) {
        decimalAt = commas ? lastComma : lastPoint;
    } else if (commas > 1 || points > 1) {
        group = commas ? QLatin1Char(',') : QLatin1Char('.');
    }
    if (!group.isNull() && spaces)
        return refused(NumberError::NotANumber); // two kinds of thousands separator

    const QStringView whole = decimalAt < 0 ? body : body.first(decimalAt);
    QStringView fraction = decimalAt < 0 ? QStringView() : body.mid(decimalAt + 1);
    QString digits;
    if (!readGroups(whole, group.isNull(), group, digits))
        return refused(NumberError::NotANumber);
    for (QChar c : fraction)
        if (!isDigit(c))
            return refused(NumberError::NotANumber);
    // Empty text passes and becomes 0, and so does ",5" (0.5). A bare "-", "," or "." has no
    // digits at all and is refused.
    if (digits.isEmpty() && fraction.isEmpty() && (negative || decimalAt >= 0))
        return refused(NumberError::NotANumber); // "-", "," or "."

    // Trailing zeros lose nothing; any other extra decimal would be rounded away.
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    // Example with decimals 0: "2,000" chops to an empty fraction and gives 2. "1,500" keeps "5"
    // and is refused as TooManyDecimals.
    if (fraction.size() > rules.decimals)
        return refused(NumberError::TooManyDecimals);

    if (digits.isEmpty())
        digits = QStringLiteral("0");
    if (!fraction.isEmpty())
        digits += QLatin1Char('.') + fraction.toString();
    ParsedNumber parsed;
    parsed.value = digits.toDouble(); // QString::toDouble reads the C format whatever the locale
    // "-0" reads as 0 and skips this check, so a field with a minimum of 0 accepts it.
    if (negative && parsed.value != 0) {
        if (rules.minimum >= 0)
            return refused(NumberError::Negative);
        parsed.value = -parsed.value;
    }
    if (parsed.value < rules.minimum || parsed.value > rules.maximum)
        return refused(NumberError::OutOfRange);
    return parsed;
}

QString FormatNumber(double value, int decimals, bool grouped) {
    // Only the magnitude is formatted. The minus is added at the end and only if a shown digit is
    // non-zero, so -0.001 with 2 decimals becomes "0,00".
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    // With 0 decimals QString::number gives no '.', so the whole string is the integer part.
    const qsizetype point = decimals > 0 ? digits.indexOf(QLatin1Char('.')) : digits.size();
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    bool zero = true;
    for (qsizetype i = 0; i < point; ++i) {
        // A space goes before each digit whose remaining integer-digit count is a multiple of 3:
        // "1234567" becomes "1 234 567".
        if (grouped && i > 0 && (point - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
        zero = zero && digits.at(i) == QLatin1Char('0');
    }
    if (decimals > 0) {
        out += QLatin1Char(',');
        const QStringView fraction = QStringView(digits).mid(point + 1);
        for (QChar c : fraction)
            zero = zero && c == QLatin1Char('0');
        out += fraction;
    }
    if (value < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString NumberRefusal(const ParsedNumber& parsed, QStringView text, const NumberRules& rules) {
    const QString quoted = QStringLiteral("„") + text.trimmed().toString() + QStringLiteral("“");
    switch (parsed.error) {
    case NumberError::None:
        return {};
    case NumberError::NotANumber:
        return quoted + QStringLiteral(" není číslo. Napište číslo s desetinnou čárkou nebo tečkou, "
                                       "například 1 234,50.");
    case NumberError::TooManyDecimals:
        // A field for whole numbers gets its own message instead of a count of allowed decimals.
        if (rules.decimals == 0)
            return QStringLiteral("Do tohoto pole patří celé číslo, ") + quoted +
                   QStringLiteral(" má desetinná místa.");
        return QStringLiteral("Číslo ") + quoted +
               QStringLiteral(" má více desetinných míst, než pole uchovává (nejvýše ") +
               QString::number(rules.decimals) + QStringLiteral(").");
    case NumberError::Negative:
        return QStringLiteral("Do tohoto pole nelze zadat záporné číslo (") + quoted + QStringLiteral(").");
    case NumberError::OutOfRange:
        break;
    }
    const QString range = QStringLiteral("Zadejte číslo od ") + boundText(rules.minimum, rules.decimals) +
                          QStringLiteral(" do ") + boundText(rules.maximum, rules.decimals) +
                          QLatin1Char('.');
    // Empty text parses as 0, so it reaches OutOfRange only when 0 is outside the range, for
    // example with a minimum of 1.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Pole nesmí zůstat prázdné. ") + range;
    return QStringLiteral("Číslo ") + quoted + QStringLiteral(" je mimo povolený rozsah. ") + range;
}

} // namespace orv

#include "import/sources/Value.h"

#include <QLocale>

#include <cmath>

namespace orv::importing {

Value Value::text(QString text) {
    Value v;
    v.data_ = std::move(text);
    return v;
}

Value Value::number(double number) {
    Value v;
    v.data_ = number;
    return v;
}

Value Value::boolean(bool value) {
    Value v;
    v.data_ = value;
    return v;
}

Value Value::date(const QDate& date, const QTime& time) {
    Value v;
    v.data_ = QDateTime(date, time, Qt::UTC);
    return v;
}

Value Value::date(const QDateTime& when) {
    return date(when.date(), when.time());
}

std::optional<Value> Value::isoDate(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype sep = t.indexOf(QLatin1Char('T'));
    const QDate day = QDate::fromString(sep < 0 ? t : t.left(sep), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    if (sep < 0)
        return date(day);
    QString clock = t.mid(sep + 1);
    // A zone ("Z", "+01:00", "-0500") after the clock is not part of it.
    for (qsizetype i = 0; i < clock.size(); ++i) {
        if (clock.at(i) == QLatin1Char('Z') || clock.at(i) == QLatin1Char('+') ||
            clock.at(i) == QLatin1Char('-')) {
            clock.truncate(i);
            break;
        }
    }
    QTime time = QTime::fromString(clock, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(clock, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return date(day, time);
}

Value::Kind Value::kind() const {
    switch (data_.index()) {
    case 1:
        return Kind::Text;
    case 2:
        return Kind::Number;
    case 3:
        return Kind::Boolean;
    case 4:
        return Kind::Date;
    default:
        return Kind::Empty;
    }
}

QString Value::toText() const {
    switch (kind()) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return std::get<QString>(data_);
    case Kind::Boolean:
        return std::get<bool>(data_) ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Date: {
        const QDateTime& when = std::get<QDateTime>(data_);
        // Built from the fields: the wall clock, with no zone suffix.
        if (when.time() == QTime(0, 0))
            return when.date().toString(Qt::ISODate);
        return when.date().toString(Qt::ISODate) + QLatin1Char('T') + when.time().toString(Qt::ISODate);
    }
    case Kind::Number: {
        const double d = std::get<double>(data_);
        // Whole numbers up to 2^53 are exact in a double: print every digit
        // rather than an exponent, so long codes survive.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    }
    return {};
}

double Value::toNumber() const {
    return kind() == Kind::Number ? std::get<double>(data_) : 0.0;
}

bool Value::toBoolean() const {
    return kind() == Kind::Boolean && std::get<bool>(data_);
}

QDateTime Value::toDate() const {
    return kind() == Kind::Date ? std::get<QDateTime>(data_) : QDateTime();
}

} // namespace orv::importing

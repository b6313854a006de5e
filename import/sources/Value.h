#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace orv::importing {

// One cell of a source row, typed as the file stores it: a workbook keeps
// numbers, booleans and dates apart from text; a text file gives text only.
class Value {
public:
    enum class Kind { Empty, Text, Number, Boolean, Date };

    Value() = default;
    static Value text(QString text);
    static Value number(double number);
    static Value boolean(bool value);
    // Files store dates as wall-clock values without a zone.  They are kept
    // so (held as UTC, never converted): as a local time, a time inside the
    // hour summer time skips is no valid date-time at all.
    static Value date(const QDate& date, const QTime& time = QTime(0, 0));
    // The date and time fields of `when` as they read, whatever its zone.
    static Value date(const QDateTime& when);
    // "yyyy-mm-dd" or "yyyy-mm-ddThh:mm[:ss[.zzz]]" (a zone suffix ignored:
    // the wall clock is what was written); empty when it does not parse.
    static std::optional<Value> isoDate(const QString& text);

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }

    // The cell as text: numbers in plain digits with a decimal point and no
    // exponent where the value is whole (a bar code stored as a number reads
    // 8590000000012), booleans as "1"/"0", dates as ISO 8601.
    QString toText() const;
    // The number of a Number cell, else 0.
    double toNumber() const;
    bool toBoolean() const;
    QDateTime toDate() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, QString, double, bool, QDateTime> data_;
};

} // namespace orv::importing

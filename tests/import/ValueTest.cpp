#include "import/sources/Value.h"

#include <gtest/gtest.h>

#include <ctime>

using orv::importing::Value;

TEST(Value, AsTextKeepsEveryDigitOfCodesAndNoTrailingNoise) {
    struct Case {
        Value value;
        QString text;
    };
    const Case cases[] = {
        {Value(), QString()},
        {Value::text(QStringLiteral(" A-100 ")), QStringLiteral(" A-100 ")},
        {Value::number(8590000000012.0), QStringLiteral("8590000000012")},
        {Value::number(-42.0), QStringLiteral("-42")},
        {Value::number(12.5), QStringLiteral("12.5")},
        {Value::number(0.1 + 0.2), QStringLiteral("0.30000000000000004")},
        {Value::number(1e20), QStringLiteral("1e+20")},
        {Value::boolean(true), QStringLiteral("1")},
        {Value::boolean(false), QStringLiteral("0")},
        {Value::date(QDateTime(QDate(2026, 12, 13), QTime(0, 0))), QStringLiteral("2026-12-13")},
        {Value::date(QDateTime(QDate(2026, 12, 13), QTime(8, 30))), QStringLiteral("2026-12-13T08:30:00")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.toText(), c.text) << c.text.toStdString();
}

TEST(Value, KindsStayApart) {
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_FALSE(Value::text(QString()).isEmpty());
    EXPECT_EQ(Value::number(1).kind(), Value::Kind::Number);
    EXPECT_NE(Value::number(1), Value::text(QStringLiteral("1")));
    EXPECT_EQ(Value::text(QStringLiteral("5")).toNumber(), 0.0);
}

// Files keep wall-clock dates without a zone.  In Prague 29 March 2026 has
// no 02:30 (summer time starts at 02:00): as a local time that cell is no
// valid date-time, and it read as empty text.
TEST(Value, DatesKeepTheWallClockWrittenInTheFile) {
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Europe/Prague");
    tzset();
    EXPECT_EQ(Value::date(QDateTime(QDate(2026, 3, 29), QTime(2, 30))).toText(),
              QStringLiteral("2026-03-29T02:30:00"));
    EXPECT_TRUE(Value::date(QDate(2026, 3, 29), QTime(2, 30)).toDate().isValid());
    struct Case {
        const char* iso;
        const char* text; // nullptr: does not parse
    };
    const Case cases[] = {
        {"2026-03-29T02:30:00", "2026-03-29T02:30:00"},
        {"2026-03-29T02:30:00.000Z", "2026-03-29T02:30:00"},
        {"2026-10-25T02:30:00+01:00", "2026-10-25T02:30:00"},
        {"2026-03-29", "2026-03-29"},
        {" 2026-12-13T08:30 ", "2026-12-13T08:30:00"},
        {"2026-02-30", nullptr},
        {"2026-03-29T25:00:00", nullptr},
        {"dnes", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Value> v = Value::isoDate(QString::fromLatin1(c.iso));
        ASSERT_EQ(v.has_value(), c.text != nullptr) << c.iso;
        if (v) {
            EXPECT_EQ(v->toText(), QString::fromLatin1(c.text)) << c.iso;
        }
    }
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

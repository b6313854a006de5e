#include "import/sources/Value.h"

#include <gtest/gtest.h>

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

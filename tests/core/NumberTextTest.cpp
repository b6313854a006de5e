// Reading and showing numbers the way Czech users type and paste them.
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orv;

namespace {

// The first field is the number of decimals the field keeps, as the TooManyDecimals cases and the
// "nejvýše 4" refusal show. The next two are the lowest and highest allowed values. Price refuses
// negatives because its lower bound is 0, and places accepts only whole numbers from 3 to 5.
const NumberRules price{4, 0, 999999999999.0, true};
const NumberRules signedPrice{4, -999999999999.0, 999999999999.0, true};
const NumberRules percent{2, 0, 100, false};
const NumberRules places{0, 3, 5, false};

struct ParseCase {
    const char16_t* text;
    const NumberRules* rules;
    // A case with a value must parse to exactly that value. A case without one must fail with the
    // given error, which defaults to None and so must be set for every refusal.
    std::optional<double> value; // nullopt: refused
    NumberError error = NumberError::None;
};

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsOrRefuses) {
    const ParseCase& c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    const ParsedNumber p = ParseNumber(QStringView(c.text), *c.rules);
    if (c.value) {
        // On an unexpected refusal, the error code is printed as a number so the reason is
        // visible.
        EXPECT_TRUE(p.ok()) << static_cast<int>(p.error);
        EXPECT_EQ(p.value, *c.value); // exact: the nearest double to the decimal text
    } else {
        EXPECT_EQ(p.error, c.error);
    }
}

// A single separator is read as the decimal mark, so "1.234" is 1.234. The separator is taken as
// thousands grouping when it repeats, as in "1.234.567", or when the other separator follows it,
// as in "1.234,50". Spaces of any kind group only in threes, and only before the decimal mark.
// Leading and trailing blanks are trimmed, so an empty or blank text reads as 0 and is then
// checked against the range. "-0" is not Negative, and the Unicode minus sign is accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(
        // decimal comma or point
        ParseCase{u"95,7", &price, 95.7}, ParseCase{u"95.7", &price, 95.7}, ParseCase{u"0,1", &price, 0.1},
        ParseCase{u",5", &price, 0.5}, ParseCase{u"5,", &price, 5.0}, ParseCase{u"1.234", &price, 1.234},
        ParseCase{u"1234.50", &price, 1234.5}, ParseCase{u"  42  ", &price, 42.0},
        ParseCase{u"", &price, 0.0}, ParseCase{u"\u00a0", &price, 0.0},
        // thousands: spaces of every kind, or the other separator
        ParseCase{u"1 234,5", &price, 1234.5}, ParseCase{u"1\u00a0234,5", &price, 1234.5},
        ParseCase{u"1\u202f234\u202f567,25", &price, 1234567.25}, ParseCase{u"1 234.50", &price, 1234.5},
        ParseCase{u"1.234,50", &price, 1234.5}, ParseCase{u"1,234.50", &price, 1234.5},
        ParseCase{u"1.234.567", &price, 1234567.0}, ParseCase{u"1,234,567.5", &price, 1234567.5},
        ParseCase{u"12 345 678", &price, 12345678.0},
        // separators that do not group by three, or two decimal separators
        ParseCase{u"12 34", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1 2345", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1234 567,5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1  234", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1,23.4", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1.2.3", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1.234,5,6", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1,5.234,1", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1 234.567,5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"0,12 5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u" 234", &price, 234.0},
        // not numbers at all
        ParseCase{u"12a", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"1e5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"+5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"5,-", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"- 5", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u",", &price, std::nullopt, NumberError::NotANumber},
        ParseCase{u"-", &signedPrice, std::nullopt, NumberError::NotANumber},
        ParseCase{u"12 Kč", &price, std::nullopt, NumberError::NotANumber},
        // decimals the field does not keep are refused, zeros beyond them are not
        ParseCase{u"95,12345", &price, std::nullopt, NumberError::TooManyDecimals},
        ParseCase{u"95,12340", &price, 95.1234},
        ParseCase{u"21,005", &percent, std::nullopt, NumberError::TooManyDecimals},
        ParseCase{u"4,5", &places, std::nullopt, NumberError::TooManyDecimals},
        ParseCase{u"4,0", &places, 4.0},
        // sign and limits
        ParseCase{u"-5", &price, std::nullopt, NumberError::Negative}, ParseCase{u"-0", &price, 0.0},
        ParseCase{u"-5", &signedPrice, -5.0}, ParseCase{u"\u22121 234,5", &signedPrice, -1234.5},
        ParseCase{u"100,01", &percent, std::nullopt, NumberError::OutOfRange},
        ParseCase{u"100", &percent, 100.0},
        ParseCase{u"1 000 000 000 000", &price, std::nullopt, NumberError::OutOfRange},
        ParseCase{u"", &places, std::nullopt, NumberError::OutOfRange},
        ParseCase{u"2", &places, std::nullopt, NumberError::OutOfRange}));

TEST(FormatNumberTest, CzechFormWithTheFieldsDecimals) {
    // Output uses a decimal comma, always pads to the requested decimals, and puts a space between
    // groups of three digits.
    EXPECT_EQ(FormatNumber(95.7, 4), QStringLiteral("95,7000"));
    EXPECT_EQ(FormatNumber(1234.5, 4), QStringLiteral("1 234,5000"));
    EXPECT_EQ(FormatNumber(1234567.891, 2), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(FormatNumber(-1234.5, 2), QStringLiteral("-1 234,50"));
    EXPECT_EQ(FormatNumber(123456, 0), QStringLiteral("123 456"));
    // Passing false as the third argument turns grouping off.
    EXPECT_EQ(FormatNumber(123456, 0, false), QStringLiteral("123456"));
    EXPECT_EQ(FormatNumber(21, 2, false), QStringLiteral("21,00"));
    // The value rounds to zero at four decimals, and the sign is dropped rather than showing
    // "-0,0000".
    EXPECT_EQ(FormatNumber(-0.00001, 4), QStringLiteral("0,0000"));
    // Rounding can carry into a new digit group: 999.99999 rounds to 1000.0000 and so gains the "1
    // 000" grouping.
    EXPECT_EQ(FormatNumber(999.99999, 4), QStringLiteral("1 000,0000"));
}

TEST(FormatNumberTest, WhatIsShownReadsBackToTheSameValue) {
    // These values cover a small fraction, the largest price allowed and the smallest step at four
    // decimals. Each must survive formatting and parsing with bit-for-bit equality, so whatever
    // the program shows the user can be typed back unchanged.
    for (double v : {0.1, 95.7, 1234.5678, 999999999999.0, 0.0001}) {
        const ParsedNumber p = ParseNumber(FormatNumber(v, 4), price);
        ASSERT_TRUE(p.ok()) << v;
        EXPECT_EQ(p.value, v);
    }
}

TEST(NumberRefusalTest, SaysWhyInCzech) {
    auto refusal = [](const char16_t* text, const NumberRules& rules) {
        // NumberRefusal gets the parse result, the original text and the rules, so it can quote
        // the input and cite the field's decimals and bounds.
        return NumberRefusal(ParseNumber(QStringView(text), rules), QStringView(text), rules);
    };
    EXPECT_EQ(refusal(u"12a", price), QStringLiteral("„12a“ není číslo. Napište číslo s desetinnou čárkou "
                                                     "nebo tečkou, například 1 234,50."));
    EXPECT_EQ(refusal(u"95,12345", price),
              QStringLiteral("Číslo „95,12345“ má více desetinných míst, než pole uchovává (nejvýše 4)."));
    EXPECT_EQ(refusal(u"4,5", places),
              QStringLiteral("Do tohoto pole patří celé číslo, „4,5“ má desetinná místa."));
    // The input is quoted trimmed, so " -5 " appears as „-5“.
    EXPECT_EQ(refusal(u" -5 ", price), QStringLiteral("Do tohoto pole nelze zadat záporné číslo („-5“)."));
    EXPECT_EQ(refusal(u"150", percent),
              QStringLiteral("Číslo „150“ je mimo povolený rozsah. Zadejte číslo od 0 do 100."));
    // An empty entry in a field whose range excludes 0 gets a message about the field not being
    // left empty, rather than about the range.
    EXPECT_EQ(refusal(u"", places), QStringLiteral("Pole nesmí zůstat prázdné. Zadejte číslo od 3 do 5."));
    EXPECT_TRUE(refusal(u"1 234,5", price).isEmpty());
}

} // namespace

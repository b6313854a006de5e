#pragma once

#include <QString>
#include <QStringView>

namespace orv {

// What a number field keeps: its decimals and the values it accepts.  A field whose minimum is
// not below zero takes no minus sign.
struct NumberRules {
    int decimals = 4;
    double minimum = 0;
    double maximum = 999999999999.0;
    bool grouped = true; // the field shows thousands separated
};

enum class NumberError { None, NotANumber, TooManyDecimals, Negative, OutOfRange };

struct ParsedNumber {
    double value = 0;
    NumberError error = NumberError::None;
    bool ok() const { return error == NumberError::None; }
};

// Reads a number as people type or paste it: a decimal comma or point; spaces, non-breaking
// spaces (U+00A0, U+202F) or the other separator between thousands; a leading minus; spaces
// around.  With both a comma and a point the last one is the decimal separator and the other
// must group digits by three; one separator used more than once groups thousands.  A lone
// separator is always the decimal one.  Empty text is 0.  Decimals beyond the field's are
// refused unless they are zeros, so nothing typed is rounded away.
ParsedNumber ParseNumber(QStringView text, const NumberRules& rules);

// The Czech form the program shows: decimal comma, a space between thousands when grouped,
// exactly `decimals` decimals; never "-0".
QString FormatNumber(double value, int decimals, bool grouped = true);

// The Czech message that tells the user why `text` was refused.
QString NumberRefusal(const ParsedNumber& parsed, QStringView text, const NumberRules& rules);

} // namespace orv

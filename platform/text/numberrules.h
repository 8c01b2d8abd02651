// The number rules the program is written in terms of: how a box's text is read as a number,
// how numbers round, and how a number is written as text (with the locale's decimal separator:
// numberText reads QLocale(), so tests pin it with QLocale::setDefault).
#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

namespace platform {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);
// Rounds to `decimals` places, halves to even (on the decimal value as written).
double roundHalfEven(double value, int decimals);

// Reads the leading number of a text the way the classic BASIC Val does: leading blanks, tabs
// and line feeds skipped and blanks inside the number ignored, an optional sign, digits with
// at most one ".", an optional exponent (E or D), or a "&H" / "&O" prefix for hex and octal;
// stops at the first character that does not fit and gives 0 when there is no number. The
// decimal point is always ".", whatever the locale.
double vbVal(const QString& text);

// The number a box's text stands for, as every numeric option box is read: its leading number
// (vbVal; 0 when it has none), rounded with halves to even, held within [low, high]. Each
// caller names its own bounds, the range the value is taken into.
qint64 boxNumber(const QString& text, qint64 low, qint64 high);
// The same within the whole range of the type the value is taken into.
template <class Number>
Number boxNumberAs(const QString& text) {
    return static_cast<Number>(
        boxNumber(text, std::numeric_limits<Number>::min(), std::numeric_limits<Number>::max()));
}

// A number as text: whole values as plain digits with a leading "-" when negative, others with
// up to 15 significant digits, no grouping, no exponent for ordinary magnitudes, trailing zeros
// dropped, and the locale's decimal separator.
QString numberText(double value);

}  // namespace platform

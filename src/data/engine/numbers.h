#pragma once

#include <QString>

// The number text in which amounts are shown: general format, at most 15 significant digits,
// no thousands separators, no trailing zeros, scientific only below 1E-5 or from 1E15 on.
QString FloatToStr(double value);

// Reads a number text; any other text, the empty one included, raises EConvertError
// (ConvertErrors::notANumber).
double StrToFloat(const QString& text);
// The same reading without raising: false (value untouched) for a text that is no number.
bool TryStrToFloat(const QString& text, double& value);

// Amounts are kept within the number text's fixed range: finite and below 1E15 in
// magnitude, so that any sum of them stays a number the statistics can show and read back.
inline constexpr double MaxAmountMagnitude = 1e15;
bool IsStorableAmount(double value);
// The refusal of an amount outside that range, with the text the user gave; the same words
// wherever an amount is entered.
QString AmountOutOfRangeText(const QString& text);

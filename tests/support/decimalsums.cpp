/*
 * Turns a double into a whole number of 10^-8 by way of its shortest decimal text, and turns a sum
 * of such units back into a double. Adding works on integers, so it brings no binary rounding;
 * that happens once, in value(), from which shown() and shownValue() start.
 */
#include "support/decimalsums.h"

#include "data/engine/numbers.h"

#include <QByteArray>
#include <QtGlobal>
#include <charconv>
#include <cmath>
#include <cstdlib>

__int128 TDecimalSum::unitsOf(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e21) qFatal("no decimal text for %g", amount);
    // Shortest digits, always in the scientific form: the plain one writes every binary digit
    // of a large double.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific);
    const QByteArray digitsAndExponent(text, int(written.ptr - text));
    const qsizetype e = digitsAndExponent.indexOf('e');
    QByteArray mantissa = digitsAndExponent.left(e);
    const bool negative = mantissa.startsWith('-');
    if (negative) mantissa.remove(0, 1);
    int exponent = digitsAndExponent.mid(e + 1).toInt();
    if (const qsizetype point = mantissa.indexOf('.'); point >= 0) {
        // 12.5 is written 1.25e+01: without the point it is 125 with exponent -1, and seven more
        // factors of ten make 1250000000 units.
        exponent -= int(mantissa.size() - point - 1);
        mantissa.remove(point, 1);
    }
    __int128 units = 0;
    for (const char digit : mantissa) units = units * 10 + (digit - '0');
    // Digits past the eighth decimal may go only if they are zeros: 1e-9 ends in 1 and stops the
    // test.
    for (; exponent < -kDecimals; ++exponent) {
        if (units % 10 != 0) qFatal("%.17g has more than %d decimals", amount, kDecimals);
        units /= 10;
    }
    for (int shift = exponent + kDecimals; shift > 0; --shift) units *= 10;
    return negative ? -units : units;
}

double TDecimalSum::value() const {
    const bool negative = units_ < 0;
    QByteArray text;
    // The isEmpty() test gives a sum of zero its one digit.
    for (__int128 rest = negative ? -units_ : units_; rest != 0 || text.isEmpty(); rest /= 10)
        text.prepend(char('0' + int(rest % 10)));
    return std::strtod(((negative ? "-" : "") + text + "e-" + QByteArray::number(kDecimals)).constData(), nullptr);
}

QString TDecimalSum::shown() const { return FloatToStr(value()); }

double TDecimalSum::shownValue() const { return StrToFloat(shown()); }

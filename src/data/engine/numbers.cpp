#include "data/engine/numbers.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/engine/errors.h"

namespace {

// Splits a value rounded to 15 significant digits into its digit string (no trailing zeros)
// and its decimal exponent, so that value = 0.d1d2d3... * 10^exponent.
void roundedDigits(double value, QByteArray& digits, int& exponent) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));  // d.dddddddddddddde±XX
    const char* e = std::strchr(buffer, 'e');
    exponent = std::atoi(e + 1) + 1;
    digits.clear();
    for (const char* p = buffer; p < e; ++p)
        if (*p != '.') digits.append(*p);
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    // Just below the largest double, rounding up to 15 digits would write a number too large
    // to read back; the digits rounded down are as close.
    if (exponent == 309 && digits == "179769313486232") digits = "179769313486231";
}

}  // namespace

QString FloatToStr(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");

    QByteArray digits;
    int exponent = 0;
    roundedDigits(value, digits, exponent);
    QByteArray text;
    if (value < 0) text.append('-');

    // The notation follows the value's magnitude, not its rounded digits: a value just
    // below 1E-5 that rounds up to 0.00001 is still written in scientific notation, and
    // one just below 1E15 that rounds up to 1E15 in fixed notation.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-5) {
        // Scientific: d[.ddd]E[-]x
        text.append(digits.at(0));
        if (digits.size() > 1) {
            text.append('.');
            text.append(digits.mid(1));
        }
        text.append('E');
        text.append(QByteArray::number(exponent - 1));
    } else if (exponent <= 0) {
        text.append("0.");
        text.append(QByteArray(-exponent, '0'));
        text.append(digits);
    } else if (digits.size() <= exponent) {
        text.append(digits);
        text.append(QByteArray(exponent - digits.size(), '0'));
    } else {
        text.append(digits.left(exponent));
        text.append('.');
        text.append(digits.mid(exponent));
    }
    return QString::fromLatin1(text);
}

bool TryStrToFloat(const QString& text, double& value) {
    const QString trimmed = text.trimmed();
    // Plain decimal or scientific notation with '.' as separator; nothing locale-dependent.
    static const auto isNumberChar = [](QChar c) {
        return c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
    };
    if (trimmed.isEmpty() || !std::all_of(trimmed.begin(), trimmed.end(), isNumberChar)) return false;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok) value = number;
    return ok;
}

double StrToFloat(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw ConvertErrors::notANumber(text);
    return value;
}

bool IsStorableAmount(double value) {
    return std::isfinite(value) && std::fabs(value) < MaxAmountMagnitude;
}

QString AmountOutOfRangeText(const QString& text) {
    return QCoreApplication::translate("Numbers",
                                       "金额 '%1' 超出范围：金额必须是绝对值小于 1E15 的数")
        .arg(text);
}

#include "data/exactsum.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace {

constexpr int kDecimals = 20;

__int128 toUnits(double amount) {
    if (!std::isfinite(amount)) return 0;
    // Shortest text that reads back as the same double, without an exponent.
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    fraction = fraction.left(kDecimals).leftJustified(kDecimals, QLatin1Char('0'));
    __int128 units = 0;
    for (QChar digit : whole + fraction) units = units * 10 + (digit.unicode() - '0');
    return negative ? -units : units;
}

}  // namespace

void TExactSum::add(double amount) { units_ += toUnits(amount); }

void TExactSum::add(const TExactSum& other) { units_ += other.units_; }

double TExactSum::value() const {
    __int128 magnitude = units_ < 0 ? -units_ : units_;
    QString digits;
    do {
        digits.prepend(QChar(char16_t('0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude > 0);
    digits = digits.rightJustified(kDecimals + 1, QLatin1Char('0'));
    const QString text = (units_ < 0 ? QStringLiteral("-") : QString()) + digits.left(digits.size() - kDecimals) +
                         QLatin1Char('.') + digits.right(kDecimals);
    return text.toDouble();
}

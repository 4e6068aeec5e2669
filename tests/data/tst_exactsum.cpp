#include "data/ledger/exactsum.h"
#include "data/engine/numbers.h"
#include "support/decimalsums.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

double sumOf(const QList<double>& amounts) {
    TExactSum sum;
    for (const double amount : amounts) sum.add(amount);
    return sum.value();
}

// The decimal digits * 10^-decimals as the double nearest to it, read from its text.
double nearest(__int128 digits, int decimals) {
    const bool negative = digits < 0;
    QByteArray text;
    // The isEmpty test makes zero yield one digit, "0", rather than an empty text.
    for (__int128 rest = negative ? -digits : digits; rest != 0 || text.isEmpty(); rest /= 10)
        text.prepend(char('0' + int(rest % 10)));
    // The text holds an integer and an exponent, so strtod rounds just once and meets no
    // locale-dependent decimal point: -1234 with 2 decimals becomes "-1234e-2", read as -12.34.
    return std::strtod(((negative ? "-" : "") + text + "e-" + QByteArray::number(decimals)).constData(), nullptr);
}

}  // namespace

class TstExactSum : public QObject {
    Q_OBJECT

private slots:
    void sums_data();
    void sums();
    void nonFiniteAmounts();
    void randomAmountsAgainstIntegers_data();
    void randomAmountsAgainstIntegers();
    void partialSumsAddUp();
    void largeAmountsAgainstDecimals_data();
    void largeAmountsAgainstDecimals();
};

void TstExactSum::sums_data() {
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << QList<double>{} << "0";
    QTest::newRow("0.1 + 0.2") << QList<double>{0.1, 0.2} << "0.3";
    QTest::newRow("ten times 0.1 less 1") << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, -1} << "0";
    QTest::newRow("0.07 counts as 0.07") << QList<double>{0.07, 0.07, 0.07} << "0.21";
    // Large amounts with a small result: a compensated float sum still shows noise here.
    QTest::newRow("large amounts, small result") << QList<double>{123456789012.34, -123456794032.76} << "-5020.42";
    QTest::newRow("six-figure sums") << QList<double>{9730624.19, 9730624.189, 9730624.19, -0.0000001} << "29191872.5689999";
    QTest::newRow("seven figures and cents") << QList<double>{3289908.5441, 29609176.8969} << "32899085.441";
    QTest::newRow("more than four decimals") << QList<double>{0.00001, 0.00002, 1.123456} << "1.123486";
    // Neighbouring doubles near 1e20 are 16384 apart, so plain addition would lose the 1 and end
    // at 0.
    QTest::newRow("beyond the scaled range") << QList<double>{1e20, 1, -1e20} << "1";
    QTest::newRow("tiny beside large") << QList<double>{1e-300, 0.5, -1e-300} << "0.5";
    QTest::newRow("largest storable amounts") << QList<double>{999999999999999, 999999999999999, -999999999999998} << "1E15";
    QTest::newRow("negative zero") << QList<double>{-0.0} << "0";
    QTest::newRow("below zero") << QList<double>{-0.5, -0.25, 0.125} << "-0.625";
    // A negative sum of small amounts, then a larger amount above it.
    QTest::newRow("small below zero, then one") << QList<double>{0.000001, -0.000002, 1} << "0.999999";
    QTest::newRow("small below zero, then large") << QList<double>{-0.000001, 1e20} << "1E20";
}

void TstExactSum::sums() {
    QFETCH(QList<double>, amounts);
    QFETCH(QString, shown);
    QCOMPARE(FloatToStr(sumOf(amounts)), shown);
}

void TstExactSum::nonFiniteAmounts() {
    const double inf = std::numeric_limits<double>::infinity();
    // The infinity comes last here and first in the next check, so the result must not depend on
    // its position.
    QCOMPARE(sumOf({1.5, inf}), inf);
    QCOMPARE(sumOf({-inf, 2}), -inf);
    QVERIFY(std::isnan(sumOf({inf, -inf})));
    QVERIFY(std::isnan(sumOf({std::nan(""), 1})));
}

// Amounts k * 10^-d of every size and up to eight decimals, so both the scaled integers and
// the exact fallback are used, against the same sum taken in integers.
void TstExactSum::randomAmountsAgainstIntegers_data() {
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<qint64>("maxDigits");
    QTest::newRow("cents, up to six figures") << 2 << qint64(100000000);
    QTest::newRow("four decimals, large") << 4 << qint64(1000000000000000);
    QTest::newRow("up to eight decimals") << 8 << qint64(1000000000000);
    QTest::newRow("beyond the scaled range") << 0 << qint64(999999999999999);
}

void TstExactSum::randomAmountsAgainstIntegers() {
    QFETCH(int, maxDecimals);
    QFETCH(qint64, maxDigits);
    // The fixed seed gives every row the same random sequence on each run, so a failing round can
    // be repeated.
    std::mt19937_64 random(23);
    for (int round = 0; round < 200; ++round) {
        TExactSum sum;
        __int128 expected = 0;  // in units of 10^-8
        for (int i = 0; i < 50; ++i) {
            const int decimals = int(random() % (maxDecimals + 1));
            qint64 digits = qint64(random() % quint64(maxDigits));
            if (random() % 2) digits = -digits;
            __int128 units = digits;
            // Brings the digits to the common unit: 1234 with 2 decimals is multiplied by ten six
            // times, giving 1234000000 units, or 12.34. Fifty amounts near 10^15 reach about 5 *
            // 10^24 units, which needs the 128-bit type.
            for (int d = decimals; d < 8; ++d) units *= 10;
            expected += units;
            sum.add(nearest(digits, decimals));
        }
        QCOMPARE(sum.value(), nearest(expected, 8));
    }
}

void TstExactSum::partialSumsAddUp() {
    // Both 1e18 and -1e18 sit at even positions, so they cancel inside first, leaving 123456.889
    // there and 41.7000501 in second.
    const QList<double> amounts = {0.1, 1e-7, 123456.789, -0.3, 1e18, 42, -1e18, 0.00005};
    TExactSum whole;
    TExactSum first;
    TExactSum second;
    for (int i = 0; i < amounts.size(); ++i) {
        whole.add(amounts.at(i));
        (i % 2 ? second : first).add(amounts.at(i));
    }
    first.add(second);
    QCOMPARE(first.value(), whole.value());
    QCOMPARE(FloatToStr(whole.value()), QString("123498.5890501"));
}

// Thousands of amounts near the largest the ledger stores, whose sums pass 2^53, 2^63 and more:
// the sum, and the same amounts spread over a table of sums, against the decimal measure.
void TstExactSum::largeAmountsAgainstDecimals_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fixedAmount");  // 0: random amounts
    QTest::addColumn<int>("smallShare");      // one in this many amounts is an ordinary one; 0: none
    QTest::addColumn<bool>("bothSigns");
    QTest::newRow("9,400 of 991234567890123.4") << 9400 << 991234567890123.4 << 0 << false;
    QTest::newRow("12,000 near 1e15, past 2^63 in 10^-4") << 12000 << 0.0 << 0 << false;
    QTest::newRow("5,000 near 1e15, both signs") << 5000 << 0.0 << 0 << true;
    QTest::newRow("near 1e15 among cents") << 6000 << 0.0 << 2 << true;
}

void TstExactSum::largeAmountsAgainstDecimals() {
    QFETCH(int, count);
    QFETCH(double, fixedAmount);
    QFETCH(int, smallShare);
    QFETCH(bool, bothSigns);
    std::mt19937_64 random(count);
    TExactSum sum;
    TExactSumTable table;
    table.grow(3);
    TDecimalSum expected;
    for (int i = 0; i < count; ++i) {
        double amount = fixedAmount;
        if (amount == 0) {
            const bool small = smallShare && random() % smallShare == 0;
            // Cents, or amounts of up to two decimals from 9e14 to just below 1e15.
            const int decimals = small ? 2 : int(random() % 3);
            const qint64 scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
            const qint64 digits = small ? qint64(random() % 100000)
                                        : 900000000000000 * scale + qint64(random() % quint64(99999999999999 * scale));
            amount = nearest(digits, decimals);
        }
        if (bothSigns && random() % 2) amount = -amount;
        QVERIFY(std::fabs(amount) < 1e15);
        sum.add(amount);
        table.add(size_t(i % 3), TExactSum::Amount(amount));
        expected.add(amount);
    }
    QCOMPARE(sum.value(), expected.value());
    TExactSum fromTable;
    for (size_t at = 0; at < table.size(); ++at) fromTable.add(table.at(at));
    QCOMPARE(fromTable.value(), expected.value());
    QCOMPARE(FloatToStr(sum.value()), expected.shown());
    // A sum taken in again, as the difference of two totals or a balance added to others is:
    // as its shortest text, not as every digit of its binary value.
    const double total = sum.value();
    TDecimalSum difference;
    difference.add(total);
    difference.subtract(-total / 3);
    QCOMPARE(ExactDifference(total, -total / 3), difference.value());
}

QTEST_GUILESS_MAIN(TstExactSum)
#include "tst_exactsum.moc"

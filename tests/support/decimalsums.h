#pragma once

#include <QString>

// The measure every money figure is held to: the exact decimal sum of amounts, each taken as
// the shortest text that reads back as the same double (the digits a decimal library would be
// given by the amount's repr), added as whole numbers of 10^-8 and rounded to a double once.
// Written apart from the program's sums, in plain integer arithmetic, so the two can disagree.
class TDecimalSum {
public:
    static constexpr int kDecimals = 8;

    void add(double amount) { units_ += unitsOf(amount); }
    void subtract(double amount) { units_ -= unitsOf(amount); }
    void add(const TDecimalSum& other) { units_ += other.units_; }
    // The sum, correctly rounded to a double.
    double value() const;
    // The sum as the program shows it (the number-text rule), and read back from that text.
    QString shown() const;
    double shownValue() const;

    // An amount's shortest text in units of 10^-8; fails the test for an amount with more
    // decimals than that or of 10^21 and more.
    static __int128 unitsOf(double amount);

private:
    __int128 units_ = 0;
};

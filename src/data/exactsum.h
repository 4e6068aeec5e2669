#pragma once

// The exact decimal sum of amounts, each taken as its shortest round-trip decimal text, so
// that a total of stored amounts shows no binary rounding noise; value() converts the exact
// sum to a double once.
class TExactSum {
public:
    void add(double amount);
    void add(const TExactSum& other);
    double value() const;

private:
    // The sum in units of 1E-20: amounts below 1E15 keep every digit of their shortest text
    // down to that unit, and the range holds more than a million of them at their largest.
    __int128 units_ = 0;
};

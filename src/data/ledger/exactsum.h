#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The exact decimal sum of amounts. Each amount counts as its shortest round-trip decimal
// text (0.07 counts as 0.07, not as the double nearest to it), and the sum is turned into a
// double once, in value(), so no rounding noise of the additions ever shows.
//
// Amounts with at most four decimals and below 2^52 / 10^4 in magnitude, which is every
// ordinary amount of money, are added as scaled integers; any other finite amount goes to an
// arbitrary-precision decimal accumulator. Either way the result is the same exact sum.
class TExactSum {
public:
    void add(double amount);
    void add(const TExactSum& other);
    // The exact sum, correctly rounded to a double. An infinite amount makes the sum infinite,
    // infinities of both signs or a NaN make it NaN.
    double value() const;

    // An amount read once and added to several sums: the check for the scaled form is done
    // once per amount, not once per addition.
    class Amount {
    public:
        explicit Amount(double amount);

    private:
        friend class TExactSum;
        friend class TExactSumTable;
        double amount_;
        __int128 scaled_ = 0;
        bool isScaled_ = false;
    };
    // Amounts in scaled form added up elsewhere (in units of 10^-4, see the class comment).
    void addScaled(std::int64_t units) { scaled_ += units; }
    void add(const Amount& amount) {
        if (amount.isScaled_)
            scaled_ += amount.scaled_;
        else
            addSlow(amount.amount_);
    }

private:
    friend class TExactSumTable;
    void addSlow(double amount);
    void addDigits(__int128 digits, int exponent);
    void normalize(std::size_t from);

    // The sum of the amounts in scaled form, in units of 10^-4.
    __int128 scaled_ = 0;
    // The sum of the other finite amounts: limbs in base 10^9, least significant first, worth
    // limbs_[i] * 10^(9 * (i + lowLimb_)). Every limb but the top one lies in [0, 10^9); the
    // top one carries the sign.
    std::vector<std::int64_t> limbs_;
    int lowLimb_ = 0;
    // Infinite and NaN amounts, added as doubles: they have no decimal text to add exactly.
    double nonFinite_ = 0;
};

// Many exact sums side by side, for a pass that adds each record to one of thousands of
// them: a TExactSum is a cache line of its own, a scaled count here is 16 bytes, so the sums
// a pass touches stay in the processor's cache. A sum that meets an amount of another form
// gets a TExactSum beside its count.
class TExactSumTable {
public:
    std::size_t size() const { return scaled_.size(); }
    // Appends count sums of zero.
    void grow(std::size_t count) { scaled_.resize(scaled_.size() + count, 0); }
    void add(std::size_t at, const TExactSum::Amount& amount) {
        if (amount.isScaled_)
            scaled_[at] += amount.scaled_;
        else
            others_[at].addSlow(amount.amount_);
    }
    TExactSum at(std::size_t at) const;

private:
    std::vector<__int128> scaled_;
    std::map<std::size_t, TExactSum> others_;
};

// minuend - subtrahend, each taken as its shortest text, exactly, then rounded once.
inline double ExactDifference(double minuend, double subtrahend) {
    TExactSum difference;
    difference.add(minuend);
    difference.add(-subtrahend);
    return difference.value();
}

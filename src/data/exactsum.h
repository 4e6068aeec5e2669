#pragma once

#include <cstdint>
#include <vector>

// The exact decimal sum of amounts, each taken as its shortest round-trip decimal text, so
// that a total never shows the rounding noise of adding doubles. value() converts the exact
// sum to a double once.
class TExactSum {
public:
    void add(double amount);
    void add(const TExactSum& other);
    double value() const;

private:
    // Digits of the decimal significands added at each decimal exponent. A significand has at
    // most 17 digits, so a bucket takes more than 10^20 additions before it could overflow.
    struct Bucket {
        int exponent;
        __int128 significands;
    };
    void addAt(int exponent, __int128 significands);
    std::vector<Bucket> buckets_;
};

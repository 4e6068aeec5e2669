#include "data/ledger/exactsum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double kScale = 1e4;
constexpr int kScaleDigits = 4;
constexpr std::int64_t kLimbBase = 1000000000;
constexpr int kLimbDigits = 9;

// Below 2^52 scaled units a double's spacing is finer than one unit, so at most one number
// with four decimals rounds to it: when n / 10^4 does, that is the amount's shortest text.
constexpr double kScaledLimit = 4503599627370496.0;  // 2^52

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor < 0) --quotient;
    return quotient;
}

int floorDiv(int value, int divisor) {
    int quotient = value / divisor;
    if (value % divisor < 0) --quotient;
    return quotient;
}

// The shortest round-trip text of a finite non-zero amount as signed digits and exponent:
// amount's text = digits * 10^exponent. The scientific form is asked for: the plain one writes
// a large amount in fixed notation with every digit of its binary value ("2134092778424849920"
// for 2.13409277842485e18), which is not the amount's shortest text. In scientific form there are
// at most 17 digits, which an int64 holds.
void shortestDigits(double amount, std::int64_t& digits, int& exponent) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific);
    const char* at = text;
    const char* const end = written.ptr;
    const bool negative = *at == '-';
    if (negative) ++at;
    digits = 0;
    exponent = 0;
    bool afterPoint = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + (*at - '0');
        if (afterPoint) --exponent;
    }
    // to_chars writes no terminating zero, so the exponent is read within the text only.
    if (at < end) {
        const char* from = at + 1;
        if (from < end && *from == '+') ++from;
        int writtenExponent = 0;
        std::from_chars(from, end, writtenExponent);
        exponent += writtenExponent;
    }
    if (negative) digits = -digits;
}

}  // namespace

TExactSum::Amount::Amount(double amount) : amount_(amount) {
    // Rounded by a cast rather than a library call: this runs once per record of a pass. A
    // wrong guess only fails the check below and takes the exact path.
    const double scaled = amount * kScale;
    if (!(std::fabs(scaled) < kScaledLimit)) return;
    const auto units = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
    if (double(units) / kScale == amount) {
        scaled_ = units;
        isScaled_ = true;
    }
}

void TExactSum::add(double amount) { add(Amount(amount)); }

void TExactSum::add(const TExactSum& other) {
    scaled_ += other.scaled_;
    if (!std::isfinite(other.nonFinite_)) nonFinite_ += other.nonFinite_;
    for (size_t i = 0; i < other.limbs_.size(); ++i)
        addDigits(other.limbs_[i], kLimbDigits * (other.lowLimb_ + int(i)));
}

TExactSum TExactSumTable::at(size_t at) const {
    const auto other = others_.find(at);
    TExactSum sum = other == others_.end() ? TExactSum() : other->second;
    sum.scaled_ += scaled_[at];
    return sum;
}

void TExactSum::addSlow(double amount) {
    if (!std::isfinite(amount)) {
        nonFinite_ += amount;
        return;
    }
    if (amount == 0) return;
    std::int64_t digits = 0;
    int exponent = 0;
    shortestDigits(amount, digits, exponent);
    addDigits(digits, exponent);
}

// Adds digits * 10^exponent; |digits| * 10^8 must fit in 128 bits.
void TExactSum::addDigits(__int128 digits, int exponent) {
    if (digits == 0) return;
    const int limb = floorDiv(exponent, kLimbDigits);
    for (int shift = exponent - limb * kLimbDigits; shift > 0; --shift) digits *= 10;
    if (limbs_.empty()) {
        lowLimb_ = limb;
    } else if (limb < lowLimb_) {
        limbs_.insert(limbs_.begin(), size_t(lowLimb_ - limb), 0);
        lowLimb_ = limb;
    }
    // The old top limb, which may be negative, is no longer the top once the sum grows.
    const size_t first = std::min(size_t(limb - lowLimb_), limbs_.empty() ? size_t(0) : limbs_.size() - 1);
    for (size_t at = size_t(limb - lowLimb_); digits != 0; ++at) {
        if (at >= limbs_.size()) limbs_.resize(at + 1, 0);
        limbs_[at] += static_cast<std::int64_t>(digits % kLimbBase);
        digits /= kLimbBase;
    }
    normalize(first);
}

void TExactSum::normalize(size_t from) {
    for (size_t at = from; at + 1 < limbs_.size(); ++at) {
        const std::int64_t carry = floorDiv(limbs_[at], kLimbBase);
        limbs_[at] -= carry * kLimbBase;
        limbs_[at + 1] += carry;
    }
    while (!limbs_.empty() && (limbs_.back() >= kLimbBase || limbs_.back() <= -kLimbBase)) {
        const std::int64_t carry = floorDiv(limbs_.back(), kLimbBase);
        limbs_.back() -= carry * kLimbBase;
        limbs_.push_back(carry);
    }
}

double TExactSum::value() const {
    if (!std::isfinite(nonFinite_)) return nonFinite_;
    // The usual case: only scaled amounts, whose sum a double holds exactly, and one division
    // by an exact power of ten rounds it correctly.
    if (limbs_.empty() && scaled_ < (__int128(1) << 53) && scaled_ > -(__int128(1) << 53))
        return double(static_cast<std::int64_t>(scaled_)) / kScale;

    TExactSum total = *this;
    total.scaled_ = 0;
    constexpr std::int64_t scale = 10000;
    total.addDigits(scaled_ % scale, -kScaleDigits);
    total.addDigits(scaled_ / scale, 0);
    while (!total.limbs_.empty() && total.limbs_.back() == 0) total.limbs_.pop_back();
    if (total.limbs_.empty()) return 0;

    const bool negative = total.limbs_.back() < 0;
    if (negative) {
        for (std::int64_t& limb : total.limbs_) limb = -limb;
        total.normalize(0);
        while (total.limbs_.back() == 0) total.limbs_.pop_back();
    }
    // The digits as text, read by strtod, which rounds a decimal text of any length correctly.
    std::string text = negative ? "-" : "";
    text += std::to_string(total.limbs_.back());
    for (size_t i = total.limbs_.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(total.limbs_[i]);
        text.append(size_t(kLimbDigits) - limb.size(), '0');
        text += limb;
    }
    text += 'e';
    text += std::to_string(kLimbDigits * total.lowLimb_);
    return std::strtod(text.c_str(), nullptr);
}

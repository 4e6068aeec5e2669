/*
 * Adds doubles exactly in decimal. Each amount is split into a whole significand and a power of
 * ten, and significands of equal exponent are added up in one 128-bit bucket, so adding does not
 * round. value() scales the buckets to the lowest exponent, totals positive and negative ones
 * apart in limbs, subtracts the smaller total from the larger and parses the resulting text, which
 * is the one place where rounding happens.
 */
#include "data/exactsum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Little-endian limbs of base 10^9: enough for the exact sum across every exponent in use.
using Limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t kLimbBase = 1000000000;

// zeros must not be negative; value() ensures it by measuring every exponent from the lowest one.
void addScaled(Limbs& total, unsigned __int128 magnitude, int zeros) {
    // magnitude * 10^zeros, limb by limb, added in place.
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    digits.append(std::size_t(zeros), '0');
    std::size_t limb = 0;
    std::uint64_t carry = 0;
    // Takes nine digits at a time from the end of the text and runs on past the digits while a
    // carry is left: 1 added to a lone limb of 999999999 leaves 0 there and pushes a new limb of
    // 1.
    for (std::size_t end = digits.size(); end > 0 || carry; ++limb) {
        std::uint32_t part = 0;
        if (end > 0) {
            const std::size_t begin = end >= 9 ? end - 9 : 0;
            part = std::uint32_t(std::stoul(digits.substr(begin, end - begin)));
            end = begin;
        }
        if (total.size() <= limb) total.push_back(0);
        const std::uint64_t sum = std::uint64_t(total[limb]) + part + carry;
        total[limb] = std::uint32_t(sum % kLimbBase);
        carry = sum / kLimbBase;
    }
}

// a - b for a >= b.
Limbs subtract(const Limbs& a, const Limbs& b) {
    // The result has the length of a, so limbs of b beyond that are not read; with a >= b they
    // could only be zero.
    Limbs result(a);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        std::int64_t digit = std::int64_t(result[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = digit < 0;
        // A limb that goes below zero borrows from the next: {0, 1} - {1} gives {999999999, 0}.
        if (digit < 0) digit += kLimbBase;
        result[i] = std::uint32_t(digit);
    }
    return result;
}

bool less(const Limbs& a, const Limbs& b) {
    // Goes from the most significant limb down, and a limb that one side lacks counts as zero.
    std::size_t n = std::max(a.size(), b.size());
    while (n-- > 0) {
        const std::uint32_t x = n < a.size() ? a[n] : 0, y = n < b.size() ? b[n] : 0;
        if (x != y) return x < y;
    }
    return false;
}

std::string decimalText(const Limbs& limbs) {
    std::string text;
    for (std::uint32_t limb : limbs) {
        std::string part = std::to_string(limb);
        // Every limb is padded to nine digits, or inner zeros would be lost: {5, 1} must read
        // 1000000005, not 15. The zeros this puts in front are cut off below.
        part.insert(part.begin(), 9 - part.size(), '0');
        text.insert(0, part);
    }
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

}  // namespace

void TExactSum::add(double amount) {
    // A NaN or an infinity leaves the sum as it was.
    if (amount == 0 || !std::isfinite(amount)) return;
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific);
    if (error != std::errc()) return;
    // d.ddddde±x: the significand's digits and the exponent of its last digit.
    const std::string_view written(text, std::size_t(end - text));
    const std::size_t e = written.find('e');
    __int128 significand = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    // 12.5 is written 1.25e+01, which gives significand 125 with two fraction digits, so exponent
    // 1 - 2 = -1. A minus sign is passed over here and put back when the significand is added.
    for (char c : written.substr(0, e)) {
        if (c == '.') inFraction = true;
        else if (c >= '0' && c <= '9') {
            significand = significand * 10 + (c - '0');
            fractionDigits += inFraction;
        }
    }
    const int exponent = std::atoi(std::string(written.substr(e + 1)).c_str()) - fractionDigits;
    addAt(exponent, amount < 0 ? -significand : significand);
}

void TExactSum::add(const TExactSum& other) {
    // A sum may be added to itself: every exponent is found, so the vector being walked does not
    // grow.
    for (const Bucket& bucket : other.buckets_) addAt(bucket.exponent, bucket.significands);
}

void TExactSum::addAt(int exponent, __int128 significands) {
    for (Bucket& bucket : buckets_)
        if (bucket.exponent == exponent) {
            bucket.significands += significands;
            return;
        }
    buckets_.push_back({exponent, significands});
}

double TExactSum::value() const {
    if (buckets_.empty()) return 0;
    // The lowest exponent becomes the common unit: 12.5 and -0.25 are 125 at -1 and -25 at -2, so
    // the totals are 1250 and 25, and the text is 1225e-2.
    const int lowest = std::min_element(buckets_.begin(), buckets_.end(), [](const Bucket& a, const Bucket& b) {
                           return a.exponent < b.exponent;
                       })->exponent;
    Limbs positive, negative;
    for (const Bucket& bucket : buckets_) {
        if (bucket.significands == 0) continue;
        const bool below = bucket.significands < 0;
        // One is added before negating and again after, because the most negative 128-bit value
        // has no positive counterpart.
        const unsigned __int128 magnitude =
            below ? (unsigned __int128)(-(bucket.significands + 1)) + 1 : (unsigned __int128)bucket.significands;
        addScaled(below ? negative : positive, magnitude, bucket.exponent - lowest);
    }
    const bool below = less(positive, negative);
    const std::string digits = decimalText(below ? subtract(negative, positive) : subtract(positive, negative));
    const std::string text = (below ? "-" : "") + digits + "e" + std::to_string(lowest);
    // The text has no decimal point, so the locale's separator does not matter.
    return std::strtod(text.c_str(), nullptr);
}

// The number text: any input text is either read as a number or refused with EConvertError,
// and every finite double written by FloatToStr reads back within 15 significant digits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "data/engine/errors.h"
#include "data/engine/numbers.h"

namespace {

void checkRoundTrip(double value) {
    if (!std::isfinite(value)) return;
    const QString text = FloatToStr(value);
    const double back = StrToFloat(text);  // our own text must always read back
    const double scale = std::fabs(value);
    // 15 significant digits: the text is at most half a unit of its 15th digit from the
    // value, and the double read back from it at most one step of doubles from the text.
    const double step = std::fabs(back) * std::numeric_limits<double>::epsilon();
    if (std::fabs(back - value) > scale * 5e-15 + step) std::abort();
}

void checkAnyText(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const double value = StrToFloat(text);
        checkRoundTrip(value);
    } catch (const EConvertError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        checkRoundTrip(value);
    }
    checkAnyText(data, size);
    return 0;
}

// QIF files from other programs: any bytes are read or refused, never crash; what is read
// has a date and finite amounts, and a refusal says why and keeps nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bills/qif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (QifDateOrder order : {QifDateOrder::Automatic, QifDateOrder::DayFirst}) {
        const QifReadResult result = readQif(bytes, order);
        if (!result.ok()) {
            if (result.message.isEmpty() || !result.transactions.isEmpty()) std::abort();
            continue;
        }
        for (const QifTransaction& t : result.transactions) {
            if (!t.date.isValid() || !std::isfinite(t.amount)) std::abort();
            for (const QifSplit& split : t.splits)
                if (!std::isfinite(split.amount)) std::abort();
        }
    }
    return 0;
}

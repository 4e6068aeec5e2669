// OFX statements as banks send them: any bytes are read or refused, never crash; what is
// read has a date, a finite amount not below zero and a key for the duplicate check.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bills/ofx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OfxReadResult result = readOfx(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!result.ok) {
        if (result.message.isEmpty() || !result.rows.isEmpty()) std::abort();
        return 0;
    }
    for (const BillRow& row : result.rows)
        if (!row.date.isValid() || !std::isfinite(row.amount) || row.amount < 0 || row.orderNo.isEmpty()) std::abort();
    return 0;
}

// Bill files as they arrive from outside: any bytes are read or refused, never crash, and a
// bill that is read gives rows the import can store (a date, a finite amount not below
// zero, a key for the duplicate check).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "bills/billreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    BillReadOptions options;
    options.password = QStringLiteral("135790");
    const BillReadResult result = readBill(bytes, options);
    // Read again through a sink, as the command line reads: the same outcome, and where the
    // bill is read, the same rows, none left in the result.
    QList<BillRow> taken;
    options.rowSink = {{}, [&taken](BillRow&& row) { taken << std::move(row); }};
    const BillReadResult sunk = readBill(bytes, options);
    if (sunk.status != result.status || !sunk.rows.isEmpty()) std::abort();
    if (result.ok() && taken.size() != result.rows.size()) std::abort();
    for (qsizetype i = 0; result.ok() && i < taken.size(); ++i)
        if (taken.at(i).orderNo != result.rows.at(i).orderNo || taken.at(i).line != result.rows.at(i).line) std::abort();
    if (!result.ok()) {
        if (result.message.isEmpty() || !result.rows.isEmpty()) std::abort();
        return 0;
    }
    for (const BillRow& row : result.rows)
        if (!row.date.isValid() || !std::isfinite(row.amount) || row.amount < 0 || row.orderNo.isEmpty()) std::abort();
    return 0;
}

// QIF files from other programs: any bytes are read or refused, never crash; what is read
// has a date and finite amounts, and a refusal says why and keeps nothing. The rows made of it
// are storable; a bank movement names its account, and a mirror
// the line of a movement read before it.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QSet>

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
        QSet<int> movementLines;
        for (const BillRow& row : qifBillRows(result)) {
            if (!row.date.isValid() || !std::isfinite(row.amount) || row.amount < 0 || row.orderNo.isEmpty()) std::abort();
            if (row.nature != BillRow::Nature::BankMovement) continue;
            if (row.bankAccount.isEmpty()) std::abort();
            if (row.mirrorOf != 0 && !movementLines.contains(row.mirrorOf)) std::abort();
            movementLines.insert(row.line);
        }
    }
    return 0;
}

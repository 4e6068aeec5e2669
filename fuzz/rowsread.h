// What every reader of another program's file must give for any bytes: a refusal that says
// why and keeps no row, or rows the import can store (a date, a finite amount not below
// zero, a key for the duplicate check).
#pragma once

#include <cmath>
#include <cstdlib>

template <class Read>
void checkRowsRead(const Read& read) {
    if (!read.ok) {
        if (read.message.isEmpty() || !read.rows.isEmpty()) std::abort();
        return;
    }
    for (const auto& row : read.rows)
        if (!row.date.isValid() || !std::isfinite(row.amount) || row.amount < 0 || row.orderNo.isEmpty()) std::abort();
}

// GnuCash books from outside, plain or compressed: any bytes are read or refused, never
// crash (rowsread.h).
#include <cstdint>

#include "bills/gnucashbook.h"
#include "rowsread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkRowsRead(readGnuCashBook(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}

// OFX statements as banks send them: any bytes are read or refused, never crash (rowsread.h).
#include <cstdint>

#include "bills/ofx.h"
#include "rowsread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkRowsRead(readOfx(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}

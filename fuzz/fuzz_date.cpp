// The date text as the editors take it: read as yyyy-MM-dd or refused with EConvertError;
// a date that is read writes back to a text that reads as the same date.
#include <cstdint>
#include <cstdlib>

#include "data/engine/datetext.h"
#include "data/engine/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QDate date = StrToDate(text);
        if (!date.isValid()) std::abort();
        const QString written = date.toString(QStringLiteral("yyyy-MM-dd"));
        if (written.size() != 10 || StrToDate(written) != date) std::abort();
    } catch (const EConvertError&) {
    }
    return 0;
}

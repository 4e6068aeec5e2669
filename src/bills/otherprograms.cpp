#include "bills/otherprograms.h"

#include "bills/gnucashbook.h"
#include "bills/homebankfile.h"
#include "bills/ofx.h"

BillReadResult billResultOf(BillFormat format, const RowsRead& read) {
    BillReadResult result;
    result.format = format;
    result.status = read.ok ? BillReadResult::Status::Ok : BillReadResult::Status::Refused;
    result.message = read.message;
    result.rows = read.rows;
    return result;
}

std::optional<BillReadResult> readOtherProgramFile(const QByteArray& bytes, const BillReadOptions& options) {
    if (looksLikeQif(bytes)) {
        const QifReadResult qif = readQif(bytes, options.dateOrder);
        // Rows wanted one by one go from the transactions straight to the sink.
        const bool sendRows = qif.ok() && options.rowSink;
        BillReadResult result = billResultOf(
            BillFormat::Qif, !qif.ok() ? RowsRead::refused(qif.message) : RowsRead{true, {}, sendRows ? QList<BillRow>() : qifBillRows(qif)});
        if (sendRows) qifBillRows(qif, options.rowSink);
        if (qif.status == QifReadResult::Status::NeedsDateOrder) result.status = BillReadResult::Status::NeedsDateOrder;
        result.warnings = qif.warnings;
        return result;
    }
    if (looksLikeOfx(bytes)) return billResultOf(BillFormat::Ofx, readOfx(bytes));
    if (looksLikeHomeBankFile(bytes)) return billResultOf(BillFormat::HomeBank, readHomeBankFile(bytes));
    if (looksLikeGnuCashBook(bytes)) return billResultOf(BillFormat::GnuCash, readGnuCashBook(bytes));
    return std::nullopt;
}

/*
 * Tells by content which program wrote a file and passes it to that program's reader; the first
 * test that matches decides. The OFX, HomeBank and GnuCash readers return RowsRead, which
 * billResultOf wraps, while QIF is handled apart for its sink, warnings and date order.
 */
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
        BillReadResult result = billResultOf(BillFormat::Qif, qif.ok() ? RowsRead{true, {}, {}} : RowsRead::refused(qif.message));
        // Rows wanted one by one go from the transactions straight to the sink.
        if (qif.ok() && options.rowSink) qifBillRows(qif, options.rowSink);
        else if (qif.ok()) result.rows = qifBillRows(qif);
        // billResultOf knows only Ok and Refused, so the open question of the date order has to
        // replace Refused afterwards, with the message kept.
        if (qif.status == QifReadResult::Status::NeedsDateOrder) result.status = BillReadResult::Status::NeedsDateOrder;
        result.warnings = qif.warnings;
        return result;
    }
    if (looksLikeOfx(bytes)) return billResultOf(BillFormat::Ofx, readOfx(bytes));
    if (looksLikeHomeBankFile(bytes)) return billResultOf(BillFormat::HomeBank, readHomeBankFile(bytes));
    if (looksLikeGnuCashBook(bytes)) return billResultOf(BillFormat::GnuCash, readGnuCashBook(bytes));
    return std::nullopt;
}

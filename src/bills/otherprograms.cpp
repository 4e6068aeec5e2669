#include "bills/otherprograms.h"

#include "bills/gnucashbook.h"
#include "bills/homebankfile.h"
#include "bills/ofx.h"

BillReadResult billResultOf(BillFormat format, bool ok, const QString& message, const QList<BillRow>& rows) {
    BillReadResult result;
    result.format = format;
    result.status = ok ? BillReadResult::Status::Ok : BillReadResult::Status::Refused;
    result.message = message;
    if (ok) result.rows = rows;
    return result;
}

std::optional<BillReadResult> readOtherProgramFile(const QByteArray& bytes, const BillReadOptions& options) {
    if (looksLikeQif(bytes)) {
        const QifReadResult qif = readQif(bytes, options.dateOrder);
        BillReadResult result = billResultOf(BillFormat::Qif, qif.ok(), qif.message, qif.ok() ? qifBillRows(qif.transactions) : QList<BillRow>());
        if (qif.status == QifReadResult::Status::NeedsDateOrder) result.status = BillReadResult::Status::NeedsDateOrder;
        result.warnings = qif.warnings;
        return result;
    }
    if (looksLikeOfx(bytes)) {
        const OfxReadResult ofx = readOfx(bytes);
        return billResultOf(BillFormat::Ofx, ofx.ok, ofx.message, ofx.rows);
    }
    if (looksLikeHomeBankFile(bytes)) {
        const HomeBankReadResult homeBank = readHomeBankFile(bytes);
        return billResultOf(BillFormat::HomeBank, homeBank.ok, homeBank.message, homeBank.rows);
    }
    if (looksLikeGnuCashBook(bytes)) {
        const GnuCashReadResult book = readGnuCashBook(bytes);
        return billResultOf(BillFormat::GnuCash, book.ok, book.message, book.rows);
    }
    return std::nullopt;
}

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One transaction of a bill, in the words every layout is mapped to. The reader says what a
// row is (nature, refund links); what the ledger does with it is decided by the import rules.
struct BillRow {
    // Payout and Income move money out of or into the family; Neutral moves it between the
    // family's own accounts; NeverPaid was closed before any money moved; Refund gives back
    // (part of) an earlier payment; BankMovement puts money into or takes it out of one of the
    // family's bank accounts (a transfer read from another program's file).
    enum class Nature { Payout, Income, Neutral, NeverPaid, Refund, BankMovement };
    // What the wallet says happened to a payment since: its refund row carries the amount.
    enum class RefundState { None, Partial, Full };

    int line = 0;             // 1-based line of the file (row of the sheet) it starts on
    QDate date;
    QString time;             // hh:mm:ss as read, empty where the bill has none
    Nature nature = Nature::Payout;
    double amount = 0;        // as the bill shows it, never negative
    QString counterpart;
    QString product;
    QString category;         // the wallet's own category or transaction type
    QString status;
    QString orderNo;          // unique within its source; synthesised where the bill has none
    bool orderFromBill = true;  // false: orderNo was made from date, time, amount and counterpart
    QString merchantOrderNo;
    QString refundOf;         // for a refund: the order number of the payment, where known
    RefundState refundState = RefundState::None;
    double refundedAmount = 0;  // what the wallet says was refunded of this payment, where it says
    QString note;             // the bill's own remark
    // A bank movement: the account as the file names it, whether the money went into it, and,
    // for the same transfer read again from the other account's side, the line of the row
    // that already books it (0: none).
    QString bankAccount;
    bool intoBank = false;
    int mirrorOf = 0;
};

// Takes the rows of a file as they are read, in the file's order: first how many there will
// be (a guide to the room to keep), then each row.
struct BillRowSink {
    std::function<void(qsizetype rows)> expect;
    std::function<void(BillRow&& row)> take;

    explicit operator bool() const { return bool(take); }
};

// What a reader of another program's file gives: every row, or why it refused the file (and
// then no row at all).
struct RowsRead {
    bool ok = false;
    QString message;  // why it was refused, in the user's words
    QList<BillRow> rows;

    static RowsRead refused(const QString& message) { return {false, message, {}}; }
};

// A layout the reader recognises, with the source its order numbers are unique within.
enum class BillFormat {
    Unknown,
    AlipayApp,      // 交易明细, 2023 on: preamble, then the data
    AlipayClassic,  // 2021-2023: marker, header, data, export info at the end
    AlipayWeb,      // 支付宝交易记录明细查询
    WeChatCsv,
    WeChatXlsx,
    MerchantsBank,  // a bank's debit-card CSV with '#' metadata lines
    ColumnProfile,  // any table read through a saved column mapping
    // Files of other household programs, read when a household moves its years over.
    Qif,
    Ofx,
    HomeBank,
    GnuCash,         // a book saved as XML
    GnuCashSqlite,   // a book saved as SQLite
    MoneyManagerEx,
};

// The source named in the ledger's import records: two layouts of one wallet share it, so
// the same payment exported twice in different layouts is still recognised.
QString billSource(BillFormat format);
// Whether the format's rows carry categories of the user's own, kept in another household
// program (QIF, HomeBank, GnuCash, Money Manager Ex), which are mapped to items once per
// program. An OFX statement's category is the bank's transaction type (DEBIT), a wallet's its own.
bool bringsOwnCategories(BillFormat format);
// The program a source of files with the user's own categories stands for, as the user knows it
// (GnuCash); the source itself for any other.
QString otherProgramName(const QString& source);
// The name shown to the user, e.g. "支付宝交易明细（2023 年起）".
QString billFormatName(BillFormat format);
// The name an import log keeps, in no one language: the Chinese one.
QString billFormatStoredName(BillFormat format);
// The name shown for one an import log kept, in the user's language.
QString billFormatShownName(const QString& stored);

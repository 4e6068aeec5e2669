/*
 * Turns the bytes of an exported bill into BillRow records, or into a refusal with a message for
 * the user. readBill tells the kind of file from its content; an archive leads back into readBill
 * with its inner file, while text and sheets become a stream of table records. scanTable runs
 * through that stream to find header, footer, declared count and date layout, then mapTable has
 * RowMapper run through it again to build the rows. One unreadable row, or a count other than the
 * declared one, refuses the whole file.
 */
#include "bills/billreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include "bills/csvtable.h"
#include "bills/otherprograms.h"
#include "bills/xlsxsheet.h"
#include "bills/ziparchive.h"

namespace {

// What a column means, whatever a layout calls it.
enum class Role {
    Date, Time, Direction, Amount, Income, Payout, Balance, Counterpart, Product, Category,
    Status, Order, MerchantOrder, Note, Refunded, FundState
};

// One known header: matchLayout wants firstColumn in the first cell and each name in columns
// somewhere in the record. Other columns may stand between them.
struct Layout {
    BillFormat format;
    QString firstColumn;  // the header's first cell, where two layouts share their columns
    QList<QPair<Role, QString>> columns;
};

// scanTable tries these in order and takes the first match. AlipayApp and WeChatCsv both start
// with 交易时间 and are told apart by their other names, such as 交易分类 against 交易类型. WeChatXlsx has no
// entry, since scanTable derives it from WeChatCsv when the table came from a sheet.
const QList<Layout>& knownLayouts() {
    static const QList<Layout> layouts = {
        {BillFormat::AlipayApp, QStringLiteral("交易时间"),
         {{Role::Date, QStringLiteral("交易时间")}, {Role::Category, QStringLiteral("交易分类")},
          {Role::Counterpart, QStringLiteral("交易对方")}, {Role::Product, QStringLiteral("商品说明")},
          {Role::Direction, QStringLiteral("收/支")}, {Role::Amount, QStringLiteral("金额")},
          {Role::Status, QStringLiteral("交易状态")}, {Role::Order, QStringLiteral("交易订单号")},
          {Role::MerchantOrder, QStringLiteral("商家订单号")}, {Role::Note, QStringLiteral("备注")}}},
        {BillFormat::AlipayClassic, QStringLiteral("收/支"),
         {{Role::Direction, QStringLiteral("收/支")}, {Role::Counterpart, QStringLiteral("交易对方")},
          {Role::Product, QStringLiteral("商品说明")}, {Role::Amount, QStringLiteral("金额")},
          {Role::Status, QStringLiteral("交易状态")}, {Role::Category, QStringLiteral("交易分类")},
          {Role::Order, QStringLiteral("交易订单号")}, {Role::MerchantOrder, QStringLiteral("商家订单号")},
          {Role::Date, QStringLiteral("交易时间")}}},
        {BillFormat::AlipayWeb, QStringLiteral("交易号"),
         {{Role::Order, QStringLiteral("交易号")}, {Role::MerchantOrder, QStringLiteral("商户订单号")},
          {Role::Date, QStringLiteral("交易创建时间")}, {Role::Category, QStringLiteral("类型")},
          {Role::Counterpart, QStringLiteral("交易对方")}, {Role::Product, QStringLiteral("商品名称")},
          {Role::Amount, QStringLiteral("金额（元）")}, {Role::Direction, QStringLiteral("收/支")},
          {Role::Status, QStringLiteral("交易状态")}, {Role::Refunded, QStringLiteral("成功退款（元）")},
          {Role::Note, QStringLiteral("备注")}, {Role::FundState, QStringLiteral("资金状态")}}},
        {BillFormat::WeChatCsv, QStringLiteral("交易时间"),
         {{Role::Date, QStringLiteral("交易时间")}, {Role::Category, QStringLiteral("交易类型")},
          {Role::Counterpart, QStringLiteral("交易对方")}, {Role::Product, QStringLiteral("商品")},
          {Role::Direction, QStringLiteral("收/支")}, {Role::Amount, QStringLiteral("金额(元)")},
          {Role::Status, QStringLiteral("当前状态")}, {Role::Order, QStringLiteral("交易单号")},
          {Role::MerchantOrder, QStringLiteral("商户单号")}, {Role::Note, QStringLiteral("备注")}}},
        {BillFormat::MerchantsBank, QStringLiteral("交易日期"),
         {{Role::Date, QStringLiteral("交易日期")}, {Role::Time, QStringLiteral("交易时间")},
          {Role::Income, QStringLiteral("收入")}, {Role::Payout, QStringLiteral("支出")},
          {Role::Balance, QStringLiteral("余额")}, {Role::Category, QStringLiteral("交易类型")},
          {Role::Counterpart, QStringLiteral("交易备注")}}},
    };
    return layouts;
}

// Where each role's column is in the header found.
class Columns {
public:
    void set(Role role, int index) { index_.insert(int(role), index); }
    bool has(Role role) const { return index_.contains(int(role)); }
    // The rightmost column in use, -1 when there is none. RowMapper compares it with a row's cell
    // count to notice a row that was cut off.
    int maxIndex() const {
        int max = -1;
        for (int index : index_) max = qMax(max, index);
        return max;
    }
    // The cell, with the wallets' "/" for "nothing" read as empty.
    QString cell(const TableRecord& record, Role role) const {
        const int index = index_.value(int(role), -1);
        // A role the layout lacks and a row that ends too early both read as empty, so callers can
        // ask for any role without checking first.
        if (index < 0 || index >= record.cells.size()) return {};
        const QString& text = record.cells.at(index);
        return text == QLatin1String("/") ? QString() : text;
    }

private:
    QHash<int, int> index_;
};

// Maps each header name to its position. Where a name occurs twice the first position wins, so a
// repeated caption further right does not move a column.
QHash<QString, int> headerIndex(const TableRecord& record) {
    QHash<QString, int> index;
    for (int i = 0; i < record.cells.size(); ++i)
        if (!index.contains(record.cells.at(i))) index.insert(record.cells.at(i), i);
    return index;
}

// Fills columns while it compares, so after a false return they may hold part of a layout; the
// caller passes fresh Columns for each attempt.
bool matchLayout(const TableRecord& record, const Layout& layout, Columns& columns) {
    if (record.cells.isEmpty() || record.cells.first() != layout.firstColumn) return false;
    const QHash<QString, int> index = headerIndex(record);
    for (const auto& [role, name] : layout.columns) {
        if (!index.contains(name)) return false;
        columns.set(role, index.value(name));
    }
    return true;
}

// Reads "¥1,234.50" as 1234.5 and "+8元" as 8; a minus sign is kept for the caller to interpret.
// Empty text gives false and leaves value as it was.
bool readAmount(QString text, double& value) {
    text.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(QLatin1Char(',')).remove(QStringLiteral("元"));
    text = trimmedCell(text);
    if (text.startsWith(QLatin1Char('+'))) text.remove(0, 1);
    if (text.isEmpty()) return false;
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the system's settings are.
    value = QLocale::c().toDouble(text, &ok);
    return ok && qIsFinite(value);
}

// The wallets close their data with a dashed line, banks with '#' summary lines.
bool isFooterLine(const TableRecord& record) {
    // Only the first cell counts, so a dashed text or a '#' in a later column does not end the
    // data.
    return !record.cells.isEmpty() && (record.cells.first().startsWith(QLatin1String("---")) ||
                                       record.cells.first().startsWith(QLatin1Char('#')));
}

// "共12笔记录" in a preamble or footer: how many rows the wallet wrote; -1 where the record
// does not say.
int declaredCount(const TableRecord& record) {
    static const QRegularExpression count(QStringLiteral("共\\s*(\\d+)\\s*笔记录"));
    for (const QString& cell : record.cells) {
        const QRegularExpressionMatch match = count.match(cell);
        if (match.hasMatch()) return match.captured(1).toInt();
    }
    return -1;
}

// The common way to turn a file down: no rows, and a message meant for the user. readZip uses it
// for password problems too and then replaces the status.
BillReadResult refused(const QString& message) {
    BillReadResult result;
    result.status = BillReadResult::Status::Refused;
    result.message = message;
    return result;
}

QString unknownFileMessage() {
    return QCoreApplication::translate(
        "BillReader",
        "无法识别此文件：其中没有支付宝、微信支付或银行交易明细的表头。请导出支付宝的“交易明细”、"
        "微信支付的“账单明细”或银行的交易明细（CSV），或建立一个列映射方案来读取它。");
}

// Files people take for bills. The bookkeeping export of the wallet's 记账本 holds what the
// user typed there, without order numbers, so it can neither be checked against the bill
// nor imported twice safely.
QString foreignFileMessage(const QList<TableRecord>& records) {
    // Matches the number of records scanTable keeps in opening; a shorter file is searched whole.
    const qsizetype look = qMin<qsizetype>(records.size(), 40);
    for (qsizetype i = 0; i < look; ++i)
        for (const QString& cell : records.at(i).cells)
            if (cell.contains(QStringLiteral("记账本")))
                return QCoreApplication::translate(
                    "BillReader",
                    "这是支付宝“记账本”的导出，是手记的账目而不是交易账单，没有交易订单号，无法核对"
                    "和去重。"
                    "请在支付宝“我的 → 账单”右上角“…”中选择“开具交易流水证明”（用于个人对账），"
                    "导入邮件中的交易明细文件。");
    return unknownFileMessage();
}

// The wallets' refund markers and their moves between the family's own money.
bool isNeutralMove(const QString& product, const QString& category, const QString& status) {
    // These count only at the start of the product, while the words below count anywhere in it.
    static const QStringList prefixes = {QStringLiteral("充值-"), QStringLiteral("提现-")};
    static const QStringList words = {QStringLiteral("余额宝"), QStringLiteral("转入零钱通"), QStringLiteral("零钱通"),
                                      QStringLiteral("理财通")};
    if (status == QStringLiteral("还款成功")) return true;
    if (category == QStringLiteral("投资理财")) return true;
    for (const QString& prefix : prefixes)
        if (product.startsWith(prefix)) return true;
    for (const QString& word : words)
        if (product.contains(word)) return true;
    // Both words are needed: a product that names 花呗 without 还款 is not taken for a repayment.
    return product.contains(QStringLiteral("花呗")) && product.contains(QStringLiteral("还款"));
}

// Sets the nature of an Alipay row and, for payouts, its refund state. The tests run from the most
// specific to the most general: refund, closed without payment, neutral move, then income or
// payout. The row's product, category, status, order number and amount must be filled in before.
void classifyAlipay(BillRow& row, const QString& direction, const QString& fundState, double refunded) {
    const bool refund = row.category == QStringLiteral("退款") || row.product.startsWith(QStringLiteral("退款")) ||
                        row.status == QStringLiteral("退款成功");
    if (refund) {
        row.nature = BillRow::Nature::Refund;
        // The part before the first '_' is the order being refunded: "1001_7" gives "1001".
        // Without a '_' refundOf stays unset.
        if (row.orderNo.contains(QLatin1Char('_'))) row.refundOf = row.orderNo.section(QLatin1Char('_'), 0, 0);
        return;
    }
    // An empty direction counts too, which includes a cell holding only "/", as Columns::cell
    // turns that into empty text.
    const bool movesNoMoney = direction.isEmpty() || direction == QStringLiteral("不计收支") ||
                              direction == QStringLiteral("其他") || fundState == QStringLiteral("资金转移");
    // 交易关闭 alone is not enough: a closed trade that still has the direction 支出 goes on to the
    // tests below and can become a payout with a refund.
    if (row.status == QStringLiteral("交易关闭") && movesNoMoney) {
        row.nature = BillRow::Nature::NeverPaid;
    } else if (movesNoMoney || isNeutralMove(row.product, row.category, row.status)) {
        row.nature = BillRow::Nature::Neutral;
    } else {
        // Any direction other than 收入 that gets this far counts as a payout.
        row.nature = direction == QStringLiteral("收入") ? BillRow::Nature::Income : BillRow::Nature::Payout;
    }
    if (row.nature == BillRow::Nature::Payout && refunded > 0) {
        row.refundedAmount = refunded;
        // The half cent absorbs binary rounding. For an amount of 20.00, a refund of 20.00 is
        // Full, while 5.00 gives 5.005 and is Partial.
        row.refundState = refunded + 0.005 >= row.amount ? BillRow::RefundState::Full : BillRow::RefundState::Partial;
    }
}

// The WeChat counterpart of classifyAlipay; here refunds of a payout have to be read from the
// status text, as this layout has no column for them. The row's amount must be set before, since a
// full refund copies it.
void classifyWeChat(BillRow& row, const QString& direction) {
    // Both conditions are needed: a category that mentions 退款 on a row that is not income is no
    // refund received.
    if (direction == QStringLiteral("收入") && row.category.contains(QStringLiteral("退款"))) {
        row.nature = BillRow::Nature::Refund;
        return;
    }
    // Comes before the look at failed payments, so a move between own accounts stays neutral
    // whatever its status says.
    if (direction.isEmpty() || isNeutralMove(row.product, row.category, row.status)) {
        row.nature = BillRow::Nature::Neutral;
        return;
    }
    if (row.status.contains(QStringLiteral("失败")) || row.status.contains(QStringLiteral("已退还")) ||
        row.status == QStringLiteral("已关闭")) {
        row.nature = BillRow::Nature::NeverPaid;
        return;
    }
    row.nature = direction == QStringLiteral("收入") ? BillRow::Nature::Income : BillRow::Nature::Payout;
    if (row.nature != BillRow::Nature::Payout) return;
    // Has to be tested before the plain 退款 below, which 全额退款 contains as well; the other way round
    // each full refund would be called partial.
    if (row.status.contains(QStringLiteral("全额退款"))) {
        row.refundState = BillRow::RefundState::Full;
        row.refundedAmount = row.amount;
    } else if (row.status.contains(QStringLiteral("退款"))) {
        row.refundState = BillRow::RefundState::Partial;
        // Takes the first number in the status, with or without a currency sign: "已退款(￥1,234.50)"
        // captures "1,234.50", which readAmount turns into 1234.5.
        static const QRegularExpression amount(QStringLiteral("[\\x{00A5}\\x{FFE5}]?\\s*([0-9][0-9,]*(?:\\.[0-9]+)?)"));
        const QRegularExpressionMatch match = amount.match(row.status);
        double refunded = 0;
        // Without a readable number the row stays Partial and refundedAmount keeps its default.
        if (match.hasMatch() && readAmount(match.captured(1), refunded)) row.refundedAmount = refunded;
    }
}

// A table's records in order, each handed to take until it returns false; the same records
// again at every call, so that a large file is read in passes rather than held.
using TableRecords = std::function<void(const std::function<bool(const TableRecord&)>& take)>;

TableRecords recordsOf(const QList<TableRecord>& list) {
    // Holds the list by reference, so the list must outlive the returned function and each pass
    // made with it.
    return [&list](const std::function<bool(const TableRecord&)>& take) {
        for (const TableRecord& record : list)
            if (!take(record)) return;
    };
}

// What a first pass over a table finds: where its header is and what it means, where the data
// ends, what the preamble and footer declare, and which date layouts read every row.
struct TableScan {
    // Stays Unknown until a header is matched, except with a column profile, where scanTable sets
    // it at the start.
    BillFormat format = BillFormat::Unknown;
    Columns columns;
    // Counts records from 0, not lines of the file, which can differ from record.line.
    // RowMapper::map counts the same way, so both passes must see the same records.
    qsizetype headerAt = -1;
    qsizetype dataEnd = -1;  // the first footer record; -1: the data runs to the end
    // Records between header and footer; a row sink is told this number before the first row.
    qsizetype dataRows = 0;
    // Of several counts the first one found is kept, here and in the footer.
    int declaredBefore = -1;  // 共N笔记录 before the header
    int declaredAfter = -1;   // and in the footer
    QList<TableRecord> opening;  // the first records, to tell what a file without a bill header is
    // Gets the date cells of the data rows only, so dates in the preamble or footer do not disturb
    // the vote.
    DateLayoutVote dates;
};

// The header is the first record after those the profile skips that names every column wanted.
bool matchProfile(const TableRecord& record, const QList<QPair<Role, QString>>& wanted, Columns& columns) {
    // Collects into a local Columns and hands it over only when complete, since a missing name
    // would otherwise leave position 0 for its role.
    const QHash<QString, int> index = headerIndex(record);
    Columns found;
    bool complete = true;
    for (const auto& [role, name] : wanted) {
        // An empty name means the profile does not use this column, so Columns::has later answers
        // false for the role.
        if (name.isEmpty()) continue;
        complete = complete && index.contains(name);
        found.set(role, index.value(name));
    }
    if (complete) columns = found;
    return complete;
}

// Pairs each role with the name the profile gives it, empty names included; matchProfile and the
// error text in mapTable skip those.
QList<QPair<Role, QString>> profileColumns(const ColumnProfile& profile) {
    return {{Role::Date, profile.dateColumn},     {Role::Time, profile.timeColumn},
            {Role::Amount, profile.amountColumn}, {Role::Income, profile.incomeColumn},
            {Role::Payout, profile.payoutColumn}, {Role::Counterpart, profile.counterpartColumn},
            {Role::Note, profile.noteColumn},     {Role::Order, profile.orderColumn}};
}

// The first pass. Each record goes through one of three stages: before the header, data, and from
// the first footer line on. The callback returns true throughout, so the pass reaches the end of
// the table; readText relies on that to notice an open quote in the last line.
TableScan scanTable(const TableRecords& records, bool fromSheet, const BillReadOptions& options) {
    TableScan scan;
    const ColumnProfile* profile = options.profile;
    const QList<QPair<Role, QString>> wanted = profile ? profileColumns(*profile) : QList<QPair<Role, QString>>();
    if (profile) scan.format = BillFormat::ColumnProfile;
    // When the profile fixes the date layout, RowMapper does not ask for the vote, so the rows
    // need not be tried in each layout.
    const bool voteOnDates = !(profile && profile->hasDateLayout);
    qsizetype at = -1;
    records([&](const TableRecord& record) {
        ++at;
        if (at < 40) scan.opening << record;
        if (scan.headerAt < 0) {
            if (profile) {
                if (record.line > profile->skipLines && matchProfile(record, wanted, scan.columns)) scan.headerAt = at;
            } else if (at < 200) {
                for (const Layout& layout : knownLayouts()) {
                    // Fresh for each layout, because a failed match may leave some columns set.
                    Columns found;
                    if (matchLayout(record, layout, found)) {
                        scan.columns = found;
                        scan.headerAt = at;
                        // The sheet and the CSV share their header, so only the source tells them
                        // apart. The difference matters later, as RowMapper accepts short rows for
                        // WeChatXlsx.
                        scan.format = layout.format == BillFormat::WeChatCsv && fromSheet ? BillFormat::WeChatXlsx : layout.format;
                        break;
                    }
                }
            }
            // The header itself is not searched for a count, because headerAt is already set when
            // it gets here.
            if (scan.headerAt < 0 && scan.declaredBefore < 0) scan.declaredBefore = declaredCount(record);
            return true;
        }
        // Once dataEnd is set this stays false, so a line after the footer is not counted as data
        // even if it looks like a row.
        if (scan.dataEnd < 0 && !isFooterLine(record)) {
            ++scan.dataRows;
            if (voteOnDates) scan.dates.add(scan.columns.cell(record, Role::Date));
            return true;
        }
        if (scan.dataEnd < 0) scan.dataEnd = at;
        if (scan.declaredAfter < 0) scan.declaredAfter = declaredCount(record);
        return true;
    });
    return scan;
}

// Reads the data rows under a header found in a table.
class RowMapper {
public:
    // Keeps only a reference to the sink, which therefore has to live as long as the mapper;
    // mapTable passes the one inside its options.
    RowMapper(BillFormat format, Columns columns, const BillRowSink& sink)
        : format_(format), columns_(std::move(columns)), sink_(sink) {}

    // Maps the data records of the scan into rows, each to the sink where there is one, else
    // into result.rows; false with result refused on a bad row.
    bool map(const TableRecords& records, const TableScan& scan, BillReadResult& result, bool fromSheet) {
        // Comes first, so a file refused for its dates has not yet given the sink anything.
        if (!chooseDateLayout(scan, result, fromSheet)) return false;
        if (sink_.expect) sink_.expect(scan.dataRows);
        qsizetype at = -1;
        bool mapped = true;
        records([&](const TableRecord& record) {
            ++at;
            if (at <= scan.headerAt) return true;
            // Returning false ends the pass at the footer; mapped is still true then, so this is
            // not mistaken for a bad row.
            if (scan.dataEnd >= 0 && at >= scan.dataEnd) return false;
            // A bad row stops the pass at once. Rows already handed to a sink are not called back,
            // so the sink's owner must look at the final status before keeping them.
            mapped = mapOne(record, result);
            return mapped;
        });
        if (!mapped) return false;
        // One warning for the file, however many order numbers were affected.
        if (sawMangled_)
            result.warnings << QCoreApplication::translate(
                "BillReader",
                "文件中的订单号已被电子表格程序改写成科学计数法，无法凭订单号识别重复，"
                "改按日期、时间、金额和交易对方识别。");
        return true;
    }

    // The rows mapped, whether kept in the result or handed on.
    qsizetype rowsMapped() const { return rowsMapped_; }

    // Set by mapTable before map when a profile fixes the layout. While it is false,
    // chooseDateLayout fills in dateLayout from the vote.
    bool hasDateLayout = false;
    DateLayout dateLayout = DateLayout::Dashed;

private:
    // Returns false so that a caller can refuse and leave in one statement. The rows read so far
    // are dropped, as a refused bill must not look like a short one.
    static bool fail(BillReadResult& result, const QString& message) {
        result.status = BillReadResult::Status::Refused;
        result.message = message;
        result.rows.clear();
        return false;
    }

    bool mapOne(const TableRecord& record, BillReadResult& result) {
        // If the rightmost column in use is at position 9, a row needs at least 10 cells; with 9
        // its last value is missing and the file counts as cut off.
        if (record.cells.size() <= columns_.maxIndex() && !lastCellsMayBeEmpty(record))
            return fail(result, QCoreApplication::translate(
                                    "BillReader",
                                    "文件不完整：第 %1 行只有 %2 "
                                    "列。账单可能在下载或复制时被截断，请重新导出。")
                                    .arg(record.line)
                                    .arg(record.cells.size()));
        BillRow row;
        row.line = record.line;
        if (!mapRecord(record, row, result)) return false;
        // Must follow mapRecord, because the substitute key is made of the date, time, amount and
        // counterpart set there.
        keyWithoutOrderNumber(row);
        // Counted here for both ways out, as result.rows stays empty when a sink takes the rows;
        // mapTable compares this number with the declared one.
        ++rowsMapped_;
        if (sink_) sink_.take(std::move(row));
        else result.rows << std::move(row);
        return true;
    }

    // A cut-off xlsx row simply ends: its trailing empty cells are not written.
    bool lastCellsMayBeEmpty(const TableRecord& record) const {
        // Such a row passes from seven cells on, and Columns::cell gives empty text for the
        // missing ones. With six or fewer it is refused as incomplete.
        return format_ == BillFormat::WeChatXlsx && record.cells.size() > 6;
    }

    // Settles on the one layout that reads all date cells of the file. Choosing row by row could
    // read the same column in two different ways.
    bool chooseDateLayout(const TableScan& scan, BillReadResult& result, bool fromSheet) {
        if (hasDateLayout) return true;
        const QList<DateLayout> layouts = scan.dates.layoutsReadingAll();
        // None and several are both refused, with different messages. Without any filled date cell
        // no layout was confirmed, so that ends as none.
        if (layouts.size() != 1) {
            return fail(
                result,
                layouts.isEmpty()
                    ? QCoreApplication::translate(
                          "BillReader",
                          "无法识别文件中的日期：没有一种日期格式能读出每一行的日期。")
                    : QCoreApplication::translate(
                          "BillReader",
                          "文件中的日期可以按几种格式理解，请在列映射方案中选定日期格式。"));
        }
        dateLayout = layouts.first();
        const DateLayout expected = format_ == BillFormat::MerchantsBank ? DateLayout::Compact : DateLayout::Dashed;
        // In a sheet a serial number is the normal form of a date cell, so it is no sign of a file
        // saved again.
        const bool sheetDate = fromSheet && dateLayout == DateLayout::Serial;
        // A profile describes a file of unknown origin, so there is no expected layout to compare
        // with. For the known formats this only warns and reading goes on.
        if (format_ != BillFormat::ColumnProfile && dateLayout != expected && !sheetDate)
            result.warnings
                << QCoreApplication::translate(
                       "BillReader",
                       "这个文件似乎被电子表格程序打开并另存过（日期写成了 %1 的样子）。"
                       "已尽量读取，请在预览中核对日期、金额和订单号。")
                       .arg(dateLayoutName(dateLayout));
        return true;
    }

    bool mapRecord(const TableRecord& record, BillRow& row, BillReadResult& result) {
        const auto cell = [&](Role role) { return columns_.cell(record, role); };
        DateTimeText when;
        // The vote passed over empty date cells, but here an empty one refuses the file, as a row
        // needs a date.
        if (!readDateText(cell(Role::Date), dateLayout, when))
            return fail(result,
                        QCoreApplication::translate("BillReader", "第 %1 行的日期“%2”无法读取。")
                            .arg(record.line)
                            .arg(cell(Role::Date)));
        row.date = when.date;
        // A separate time column takes precedence over a time in the date cell, even where its own
        // text cannot be read; the time is then empty and the row is still accepted.
        row.time = texts_.shared(columns_.has(Role::Time) ? readTimeText(cell(Role::Time)) : when.time);
        row.counterpart = texts_.shared(cell(Role::Counterpart));
        row.product = texts_.shared(cell(Role::Product));
        row.category = texts_.shared(cell(Role::Category));
        row.status = texts_.shared(cell(Role::Status));
        // Order numbers differ from row to row, so sharing them would save nothing.
        row.orderNo = cell(Role::Order);
        row.merchantOrderNo = cell(Role::MerchantOrder);
        row.note = texts_.shared(cell(Role::Note));
        // Bank bills, and profiles without an amount column, have income and payout side by side.
        // The branch comes after the fields above because mapTwoAmountColumns uses the date, time
        // and order number.
        if (format_ == BillFormat::MerchantsBank || (format_ == BillFormat::ColumnProfile && !columns_.has(Role::Amount)))
            return mapTwoAmountColumns(record, row, result);
        double amount = 0;
        if (!readAmount(cell(Role::Amount), amount))
            return fail(result,
                        QCoreApplication::translate("BillReader", "第 %1 行的金额“%2”无法读取。")
                            .arg(record.line)
                            .arg(cell(Role::Amount)));
        // Amounts in rows are never negative; the direction is held by the nature alone.
        row.amount = qAbs(amount);
        if (format_ == BillFormat::ColumnProfile) {
            // With a profile the sign decides: -12.50 becomes a payout of 12.50, while 12.50 and
            // also 0 become income.
            row.nature = amount < 0 ? BillRow::Nature::Payout : BillRow::Nature::Income;
        } else if (format_ == BillFormat::WeChatCsv || format_ == BillFormat::WeChatXlsx) {
            classifyWeChat(row, cell(Role::Direction));
        } else {
            double refunded = 0;
            // Only the AlipayWeb layout has this column and FundState. For the other Alipay
            // layouts the cell is empty and refunded stays 0, which classifyAlipay takes as no
            // refund.
            readAmount(cell(Role::Refunded), refunded);
            classifyAlipay(row, cell(Role::Direction), cell(Role::FundState), refunded);
        }
        return true;
    }

    bool mapTwoAmountColumns(const TableRecord& record, BillRow& row, BillReadResult& result) {
        double income = 0;
        double payout = 0;
        // A zero counts as no amount, since a bank may fill the unused column with 0.00: "0.00"
        // beside "35.00" is a payout of 35.00.
        const bool hasIncome = readAmount(columns_.cell(record, Role::Income), income) && income != 0;
        const bool hasPayout = readAmount(columns_.cell(record, Role::Payout), payout) && payout != 0;
        // Equal means both or neither, and in both cases the direction of the money cannot be
        // told.
        if (hasIncome == hasPayout)
            return fail(result, QCoreApplication::translate(
                                    "BillReader", "第 %1 行的收入和支出列应当恰好有一个金额。")
                                    .arg(record.line));
        row.nature = hasIncome ? BillRow::Nature::Income : BillRow::Nature::Payout;
        row.amount = qAbs(hasIncome ? income : payout);
        // The balance after each payment tells apart two equal payments in the same second. A
        // payout of 35.00 gives a key such as "2023-01-05 09:30:15 -35.00 1200.00". As orderNo is
        // then filled, keyWithoutOrderNumber leaves it alone.
        if (row.orderNo.isEmpty() && columns_.has(Role::Balance))
            row.orderNo = QStringLiteral("%1 %2 %3 %4").arg(row.date.toString(Qt::ISODate), row.time,
                                                            QString::number(hasIncome ? row.amount : -row.amount, 'f', 2),
                                                            columns_.cell(record, Role::Balance));
        return true;
    }

    // Where a bill has no order numbers, or a spreadsheet turned them into numbers such as
    // 2.02302E+27, date, time, amount and counterpart key a row, counted within the file so
    // that two equal payments in one second stay two.
    void keyWithoutOrderNumber(BillRow& row) {
        // Matches a whole text such as "2.02302E+27". Digits were lost in it, so different orders
        // can end up with the same text and it cannot serve as a key.
        static const QRegularExpression mangled(QStringLiteral("^\\d(\\.\\d+)?E\\+\\d+$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Cleared without a substitute, as the merchant's number does not key the row.
        if (mangled.match(row.merchantOrderNo).hasMatch()) row.merchantOrderNo.clear();
        const bool isMangled = mangled.match(row.orderNo).hasMatch();
        sawMangled_ = sawMangled_ || isMangled;
        // A number that came through intact is kept as it is.
        if (!row.orderNo.isEmpty() && !isMangled) return;
        const QString key = QStringLiteral("%1 %2 %3 %4").arg(row.date.toString(Qt::ISODate), row.time,
                                                               QString::number(row.amount, 'f', 2), row.counterpart);
        // The first row with a key keeps it bare, the second gets " #2", the third " #3". The
        // numbering follows the order of the rows, so reading the same file again gives the same
        // keys.
        const int count = ++keysSeen_[key];
        row.orderNo = count == 1 ? key : key + QStringLiteral(" #%1").arg(count);
        row.orderFromBill = false;
        // refundOf was derived from the order number, so it goes with it.
        if (isMangled) row.refundOf.clear();
    }

    BillFormat format_;
    Columns columns_;
    const BillRowSink& sink_;
    // The texts a bill repeats from row to row are kept once, shared by the rows.
    SharedTexts texts_;
    // How often each substitute key came up; it starts empty for each table, as a mapper serves
    // one table.
    QHash<QString, int> keysSeen_;
    bool sawMangled_ = false;
    qsizetype rowsMapped_ = 0;
};

// A table read in two passes: one to find its header, data and footer, one to map its rows.
BillReadResult mapTable(const TableRecords& records, const TableScan& scan, bool fromSheet, const BillReadOptions& options) {
    BillReadResult result;
    result.format = scan.format;
    // With a profile the message names the columns looked for; without one it is chosen from the
    // opening records, to say what the file seems to be.
    if (scan.headerAt < 0) {
        if (!options.profile) return refused(foreignFileMessage(scan.opening));
        QStringList names;
        for (const auto& pair : profileColumns(*options.profile))
            if (!pair.second.isEmpty()) names << QCoreApplication::translate("BillReader", "“%1”").arg(pair.second);
        return refused(QCoreApplication::translate("BillReader", "列映射方案“%1”要的列 %2 在文件中找不到同时含有它们的表头。")
                           .arg(options.profile->name, names.join(QCoreApplication::translate("BillReader", "、"))));
    }
    // The mapper refers to options.rowSink itself, so options must stay in place until map is
    // done.
    RowMapper mapper(result.format, scan.columns, options.rowSink);
    if (options.profile && options.profile->hasDateLayout) {
        mapper.hasDateLayout = true;
        mapper.dateLayout = options.profile->dateLayout;
    }
    // result already carries the refusal and its message here.
    if (!mapper.map(records, scan, result, fromSheet)) return result;
    // The preamble's count is preferred and the footer's used only without it; -1 in both skips
    // the check.
    const int declared = scan.declaredBefore >= 0 ? scan.declaredBefore : scan.declaredAfter;
    // If the bill declares 12 and 11 rows were mapped, something is missing and the bill is
    // refused. With a sink all 11 rows have been handed on by then, so only the final status tells
    // that they are incomplete.
    if (declared >= 0 && declared != mapper.rowsMapped())
        return refused(QCoreApplication::translate(
                           "BillReader",
                           "文件不完整：账单写明共 %1 笔记录，只读到 %2 笔。请重新导出或下载账单。")
                           .arg(declared)
                           .arg(mapper.rowsMapped()));
    result.status = BillReadResult::Status::Ok;
    return result;
}

// For tables already held in memory, as sheets are; both passes run over the same list before the
// call returns.
BillReadResult readTable(const QList<TableRecord>& list, bool fromSheet, const BillReadOptions& options) {
    const TableRecords records = recordsOf(list);
    return mapTable(records, scanTable(records, fromSheet, options), fromSheet, options);
}

// The wallets write the Alipay layouts in GBK and WeChat's in UTF-8; the other one means
// that something re-encoded the file on its way.
void warnOfReencoding(BillReadResult& result, const DecodedText& decoded) {
    const bool alipay = billSource(result.format) == QLatin1String("alipay");
    const bool wechat = result.format == BillFormat::WeChatCsv;
    // GB18030 contains GBK, so a GBK file decoded as GB18030 counts as untouched. Bank bills match
    // neither half and get no warning.
    if ((alipay && decoded.encoding != TextEncoding::Gb18030) || (wechat && decoded.encoding != TextEncoding::Utf8))
        result.warnings << QCoreApplication::translate(
                               "BillReader",
                               "这个文件的编码（%1）不是%2导出时用的编码，似乎被其他程序另存过。"
                               "已尽量读取，请在预览中核对。")
                               .arg(textEncodingName(decoded.encoding),
                                    alipay ? QCoreApplication::translate("BillReader", "支付宝")
                                           : QCoreApplication::translate("BillReader", "微信支付"));
}

BillReadResult readText(const QByteArray& bytes, const BillReadOptions& options) {
    // An encoding chosen in the options wins over the profile's, which applies only while the
    // options say Automatic.
    const TextEncoding wanted = options.profile && options.encoding == TextEncoding::Automatic
                                    ? options.profile->encoding : options.encoding;
    DecodedText decoded = decodeText(bytes, wanted);
    // Checked before valid, so that a file ending within a character is reported as incomplete and
    // not as a wrong choice of encoding.
    if (decoded.cutShort)
        return refused(QCoreApplication::translate(
            "BillReader",
            "文件不完整：最后一个字在中途断开。账单可能在下载或复制时被截断，请重新导出。"));
    if (!decoded.valid)
        return refused(
            QCoreApplication::translate("BillReader", "无法按 %1 编码读取此文件，请换一种编码。")
                .arg(textEncodingName(decoded.encoding)));
    // The text is read again a block at a time in each pass, rather than held beside the rows.
    decoded.text = QString();
    bool unterminatedQuote = false;
    // Each call decodes the bytes from the start with a new CsvReader, which gives scanTable and
    // mapTable the same records. When take returns false, the reader's feed passes that on to
    // decodeInBlocks.
    const TableRecords records = [&](const std::function<bool(const TableRecord&)>& take) {
        CsvReader reader([&take](TableRecord&& record) { return take(record); });
        decodeInBlocks(bytes, decoded, [&reader](QStringView text) { return reader.feed(text); });
        reader.finish();
        unterminatedQuote = reader.unterminatedQuote();
    };
    const TableScan scan = scanTable(records, false, options);
    // Must be tested between the passes: the scan has read to the end, no row has reached a sink
    // yet, and the second pass may stop at the footer and set the flag anew.
    if (unterminatedQuote)
        return refused(QCoreApplication::translate(
            "BillReader",
            "文件不完整：最后一行在引号中途结束。账单可能在下载或复制时被截断，请重新导出。"));
    BillReadResult result = mapTable(records, scan, false, options);
    // Set for refused tables as well, so the caller can still see which encoding was used.
    result.encoding = decoded.encoding;
    if (result.ok() && !options.profile) warnOfReencoding(result, decoded);
    return result;
}

BillReadResult readZip(const QByteArray& bytes, const BillReadOptions& options) {
    const ZipArchive archive(bytes);
    if (!archive.isOpen())
        return refused(
            QCoreApplication::translate("BillReader", "压缩文件已损坏或不完整，无法打开。"));
    // An xlsx file is itself a zip archive, and this entry tells it from an archive that contains
    // a bill.
    if (archive.contains(QStringLiteral("xl/workbook.xml"))) {
        const XlsxTable sheet = readFirstSheet(archive);
        if (!sheet.readable)
            return refused(QCoreApplication::translate(
                "BillReader", "Excel 文件已损坏或不完整，无法读取其中的表格。"));
        return readTable(sheet.records, true, options);
    }
    QString inner;
    // The first CSV or xlsx entry in the archive's order is taken; others are not looked at.
    for (const QString& name : archive.names())
        if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
            inner = name;
            break;
        }
    if (inner.isEmpty())
        return refused(
            QCoreApplication::translate("BillReader", "压缩文件中没有 CSV 或 Excel 格式的账单。"));
    QByteArray content;
    BillReadResult result;
    switch (archive.read(inner, content, options.password)) {
    case ZipArchive::Status::Ok: break;
    case ZipArchive::Status::NeedsPassword:
        result = refused(QCoreApplication::translate(
            "BillReader",
            "账单压缩包有密码，请输入解压密码（支付宝、微信在导出时告诉您的密码）。"));
        // A status of its own, so that readBillFile knows a password would help, which it would
        // not for a damaged archive.
        result.status = BillReadResult::Status::NeedsPassword;
        return result;
    case ZipArchive::Status::WrongPassword:
        result = refused(QCoreApplication::translate("BillReader", "解压密码不对，请再输入一次。"));
        result.status = BillReadResult::Status::WrongPassword;
        return result;
    case ZipArchive::Status::Unsupported:
        return refused(QCoreApplication::translate("BillReader", "压缩包使用了无法解开的加密或压缩方式。"));
    case ZipArchive::Status::Damaged:
        return refused(QCoreApplication::translate("BillReader", "压缩文件已损坏或不完整，无法解开。"));
    }
    BillReadOptions inside = options;
    // The password belonged to the outer archive and is not tried on anything inside.
    inside.password.clear();
    // Goes through readBill because the inner file may be CSV text or an xlsx, which comes back
    // here as a zip. The row sink travels along in the options.
    result = readBill(content, inside);
    result.innerName = inner;
    return result;
}

}  // namespace

// A profile needs the date and some way to get an amount: one signed column, or income and payout
// together. Only one of the two would leave half the rows without an amount.
bool ColumnProfile::isComplete() const {
    return !dateColumn.isEmpty() && (!amountColumn.isEmpty() || (!incomeColumn.isEmpty() && !payoutColumn.isEmpty()));
}

QString ColumnProfile::toJson() const {
    // The encoding, like dateLayout below, is stored as its enum number, so reordering either enum
    // would change the meaning of saved profiles. The name is not stored here; fromJson gets it
    // separately.
    QJsonObject object{{QStringLiteral("skipLines"), skipLines},
                       {QStringLiteral("encoding"), int(encoding)},
                       {QStringLiteral("date"), dateColumn},
                       {QStringLiteral("time"), timeColumn},
                       {QStringLiteral("amount"), amountColumn},
                       {QStringLiteral("income"), incomeColumn},
                       {QStringLiteral("payout"), payoutColumn},
                       {QStringLiteral("counterpart"), counterpartColumn},
                       {QStringLiteral("note"), noteColumn},
                       {QStringLiteral("order"), orderColumn}};
    // Left out when no layout is fixed; fromJson takes the missing key to mean that the rows
    // decide.
    if (hasDateLayout) object.insert(QStringLiteral("dateLayout"), int(dateLayout));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ColumnProfile ColumnProfile::fromJson(const QString& name, const QString& json) {
    // Text that is no JSON object gives an empty object, and so a profile without columns, for
    // which isComplete is false.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    ColumnProfile profile;
    profile.name = name;
    profile.skipLines = object.value(QStringLiteral("skipLines")).toInt();
    const int encoding = object.value(QStringLiteral("encoding")).toInt();
    // A number outside the enum falls back to Automatic. The check relies on Utf16BE being the
    // last value.
    profile.encoding = encoding >= 0 && encoding <= int(TextEncoding::Utf16BE) ? TextEncoding(encoding) : TextEncoding::Automatic;
    profile.dateColumn = object.value(QStringLiteral("date")).toString();
    profile.timeColumn = object.value(QStringLiteral("time")).toString();
    profile.amountColumn = object.value(QStringLiteral("amount")).toString();
    profile.incomeColumn = object.value(QStringLiteral("income")).toString();
    profile.payoutColumn = object.value(QStringLiteral("payout")).toString();
    profile.counterpartColumn = object.value(QStringLiteral("counterpart")).toString();
    profile.noteColumn = object.value(QStringLiteral("note")).toString();
    profile.orderColumn = object.value(QStringLiteral("order")).toString();
    if (object.contains(QStringLiteral("dateLayout"))) {
        const int layout = object.value(QStringLiteral("dateLayout")).toInt();
        // An unknown number leaves the layout open, so it is found from the rows as if none had
        // been stored. Serial has to stay the last DateLayout for this check.
        profile.hasDateLayout = layout >= 0 && layout <= int(DateLayout::Serial);
        if (profile.hasDateLayout) profile.dateLayout = DateLayout(layout);
    }
    return profile;
}

// Gives the rows of readOtherProgramFile the same way out as those of a table: the count first,
// then each row in order. Without a sink, or for a refused result, nothing changes.
void passRowsOn(BillReadResult& result, const BillReadOptions& options) {
    if (!options.rowSink || !result.ok() || result.rows.isEmpty()) return;
    if (options.rowSink.expect) options.rowSink.expect(result.rows.size());
    for (BillRow& row : result.rows) options.rowSink.take(std::move(row));
    // The rows were moved from and are only empty shells now.
    result.rows = {};
}

// Goes by the first bytes and the content, not by a file name. Text comes last because it has no
// mark of its own: whatever nothing else recognises is tried as CSV.
BillReadResult readBill(const QByteArray& bytes, const BillReadOptions& options) {
    if (bytes.isEmpty()) return refused(QCoreApplication::translate("BillReader", "文件是空的。"));
    if (bytes.startsWith("%PDF"))
        return refused(QCoreApplication::translate(
            "BillReader",
            "这是 PDF 文件，无法导入。请在网上银行或钱包中导出 CSV 或 Excel 格式的交易明细。"));
    if (ZipArchive::looksLikeZip(bytes)) return readZip(bytes, options);
    // An empty optional means the bytes are of no other known program. A refusal from there is
    // returned too, and the text reader is not tried.
    if (std::optional<BillReadResult> other = readOtherProgramFile(bytes, options)) {
        passRowsOn(*other, options);
        return *other;
    }
    return readText(bytes, options);
}

BillReadResult readBillFile(const QString& path, const BillReadOptions& options) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QCoreApplication::translate("BillReader", "无法打开文件“%1”：%2")
                           .arg(path, file.errorString()));
    return readBill(file.readAll(), options);
}

// Reads once with the password given, if any, then asks up to tries times and reads the file again
// after each answer. options is a copy, so the passwords entered do not reach the caller's own
// options.
BillReadResult readBillFile(const QString& path, BillReadOptions options, const PasswordPrompt& askPassword, int tries) {
    BillReadResult result = readBillFile(path, options);
    bool triedOne = false;
    // Looks at result by reference, so it sees the outcome of the latest attempt.
    const auto needsPassword = [&result] {
        return result.status == BillReadResult::Status::NeedsPassword || result.status == BillReadResult::Status::WrongPassword;
    };
    for (int asked = 0; asked < tries && needsPassword(); ++asked) {
        // The prompt shows the message of the last attempt: first that a password is needed, after
        // a failure that it was wrong.
        options.password = askPassword ? askPassword(result.message) : QString();
        // An empty answer, or no prompt function at all, ends the asking and leaves the last
        // status in place.
        if (options.password.isEmpty()) break;
        triedOne = true;
        result = readBillFile(path, options);
    }
    // The last word on a bill left closed says what happened, and asks for nothing more.
    if (result.status == BillReadResult::Status::WrongPassword || (triedOne && result.status == BillReadResult::Status::NeedsPassword))
        result.message = QCoreApplication::translate("BillReader", "解压密码不对，账单没有打开。");
    else if (result.status == BillReadResult::Status::NeedsPassword)
        result.message = QCoreApplication::translate("BillReader", "账单压缩包有密码，没有输入密码，账单没有打开。");
    return result;
}

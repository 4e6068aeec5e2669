#include "data/bills/billimport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "data/bills/missingnames.h"
#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/ledger/exactsum.h"
#include "data/engine/numbers.h"
#include "data/trash/trash.h"

namespace {

const QString& ledgerTable(ImportLedger ledger) {
    static const QString payout = QStringLiteral("payout");
    static const QString income = QStringLiteral("income");
    static const QString bank = QStringLiteral("bank");
    return ledger == ImportLedger::Income ? income : ledger == ImportLedger::Bank ? bank : payout;
}

ImportLedger ledgerFromCode(const QString& code) {
    return code == QLatin1String("income")   ? ImportLedger::Income
           : code == QLatin1String("payout") ? ImportLedger::Payout
           : code == QLatin1String("bank")   ? ImportLedger::Bank
                                              : ImportLedger::None;
}

// A prepared statement run many times with new values.
class Statement {
public:
    Statement(TConnection* connection, const QString& sql) : connection_(connection), query_(connection->database()) {
        if (!query_.prepare(sql)) throw connection_->engineError(query_.lastError());
    }
    QSqlQuery& run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values.at(i));
        if (!query_.exec()) throw connection_->engineError(query_.lastError());
        return query_;
    }

private:
    TConnection* connection_;
    QSqlQuery query_;
};

// The counterpart leaves the note where it became the row's person.
QString noteOf(const BillRow& row, bool withCounterpart = true) {
    QStringList parts;
    if (withCounterpart && !row.counterpart.isEmpty()) parts << row.counterpart;
    if (!row.product.isEmpty() && row.product != row.counterpart) parts << row.product;
    if (!row.note.isEmpty()) parts << row.note;
    return parts.join(QLatin1Char(' ')).left(200);
}

qint64 cents(double amount) { return qRound64(amount * 100.0); }

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The wallet's categories and the item names a household gives the same thing.
const QHash<QString, QStringList>& categoryWords() {
    static const QHash<QString, QStringList> words = {
        {QStringLiteral("餐饮美食"), {QStringLiteral("餐饮"), QStringLiteral("伙食"), QStringLiteral("饮食"), QStringLiteral("吃饭")}},
        {QStringLiteral("交通出行"), {QStringLiteral("交通"), QStringLiteral("出行"), QStringLiteral("车费")}},
        {QStringLiteral("日用百货"), {QStringLiteral("日用"), QStringLiteral("日用品"), QStringLiteral("生活用品")}},
        {QStringLiteral("服饰装扮"), {QStringLiteral("服装"), QStringLiteral("衣服"), QStringLiteral("服饰")}},
        {QStringLiteral("医疗健康"), {QStringLiteral("医疗"), QStringLiteral("医药"), QStringLiteral("看病")}},
        {QStringLiteral("教育培训"), {QStringLiteral("教育"), QStringLiteral("学习"), QStringLiteral("培训")}},
        {QStringLiteral("住房物业"), {QStringLiteral("住房"), QStringLiteral("房租"), QStringLiteral("物业")}},
        {QStringLiteral("充值缴费"), {QStringLiteral("水电"), QStringLiteral("话费"), QStringLiteral("缴费")}},
        {QStringLiteral("文化休闲"), {QStringLiteral("娱乐"), QStringLiteral("休闲")}},
        {QStringLiteral("转账红包"), {QStringLiteral("红包"), QStringLiteral("人情"), QStringLiteral("礼金")}},
        {QStringLiteral("微信红包"), {QStringLiteral("红包"), QStringLiteral("人情"), QStringLiteral("礼金")}},
        {QStringLiteral("代发工资"), {QStringLiteral("工资")}},
    };
    return words;
}

bool isRestName(const QString& item) {
    return item.startsWith(QStringLiteral("其他")) || item.startsWith(QStringLiteral("其它"));
}

// The item the rest go under until the user names one: 其他 or 其它 itself where the list has
// it, else the first whose name starts with either (其他支出), else the list's first.
QString restItemOf(const QStringList& items) {
    for (const QString& name : {QStringLiteral("其他"), QStringLiteral("其它")})
        if (items.contains(name)) return name;
    for (const QString& item : items)
        if (isRestName(item)) return item;
    return items.value(0);
}

QString ruleFieldText(ItemRule::Field field) {
    switch (field) {
    case ItemRule::Field::Counterpart: return QCoreApplication::translate("BillImport", "交易对方");
    case ItemRule::Field::Product: return QCoreApplication::translate("BillImport", "商品");
    case ItemRule::Field::Category: return QCoreApplication::translate("BillImport", "分类");
    }
    return {};
}

QString ruleText(const ItemRule& rule) {
    return QCoreApplication::translate("BillImport", "%1含“%2”").arg(ruleFieldText(rule.field), rule.keyword);
}

// Bound as '' rather than NULL.
QString notNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The card a bank movement of an account is stored under. The bank ledger and its list name a
// card "<bank>-<number>": a name of that form stays as it is, any other is bank and number both.
constexpr int kCardLength = 50;  // the bank ledger's kahao column
QString cardText(const QString& account) {
    return account.contains(QLatin1Char('-')) ? account : account + QLatin1Char('-') + account;
}

// The person a payee of another program's file names: a family member, or with fromPayee any
// payee that fits the person column; else none.
QString personOfPayee(const BillRow& bill, const QStringList& family, bool fromPayee) {
    constexpr int kPersonLength = 10;  // the ledgers' renyuan column
    const QString payee = bill.counterpart.trimmed();
    if (payee.isEmpty() || !(family.contains(payee) || (fromPayee && payee.size() <= kPersonLength))) return {};
    return payee;
}

void setItem(PlannedRow& row, const ItemChoice& choice) {
    row.xiangmu = choice.item;
    row.basis = choice.basis;
    row.basisDetail = choice.detail;
}

// The category of another program's row as its item, where the chooser found no item for it:
// held (hidden) under that name, or proposed as new where it fits the item column.
void takeCategoryAsItem(PlannedRow& row, const QSet<QString>& listed) {
    constexpr int kItemLength = 50;  // the lists' and ledgers' xiangmu column
    const QString& category = row.bill.category;
    if ((row.basis != ItemBasis::Rest && row.basis != ItemBasis::None) || category.isEmpty() || category.size() > kItemLength)
        return;
    setItem(row, {category, listed.contains(category) ? ItemBasis::Category : ItemBasis::NewItem, category});
}

}  // namespace

QString itemBasisText(const PlannedRow& row) {
    switch (row.basis) {
    case ItemBasis::None: return {};
    case ItemBasis::Rule: return QCoreApplication::translate("BillImport", "规则：%1").arg(row.basisDetail);
    case ItemBasis::LastChoice: return QCoreApplication::translate("BillImport", "上次为“%1”选的项目").arg(row.basisDetail);
    case ItemBasis::Counterpart: return QCoreApplication::translate("BillImport", "交易对方“%1”含项目名").arg(row.basisDetail);
    case ItemBasis::Category: return QCoreApplication::translate("BillImport", "账单分类“%1”").arg(row.basisDetail);
    case ItemBasis::Rest:
        return row.ledger == ImportLedger::Income ? QCoreApplication::translate("BillImport", "其余收入归入")
                                                  : QCoreApplication::translate("BillImport", "其余支出归入");
    case ItemBasis::Payment: return QCoreApplication::translate("BillImport", "原支出的项目");
    case ItemBasis::Hand:
        return row.basisDetail.isEmpty() ? QCoreApplication::translate("BillImport", "手工选择")
                                         : QCoreApplication::translate("BillImport", "同类别“%1”的手工选择").arg(row.basisDetail);
    case ItemBasis::SourceCategory: return QCoreApplication::translate("BillImport", "以前的选择：类别“%1”").arg(row.basisDetail);
    case ItemBasis::NewItem: return QCoreApplication::translate("BillImport", "新项目：账单分类“%1”").arg(row.basisDetail);
    }
    return {};
}

QString importDecisionText(ImportDecision decision) {
    switch (decision) {
    case ImportDecision::Import: return QCoreApplication::translate("BillImport", "导入");
    case ImportDecision::Duplicate: return QCoreApplication::translate("BillImport", "重复");
    case ImportDecision::Suspect: return QCoreApplication::translate("BillImport", "疑似重复");
    case ImportDecision::Skip: return QCoreApplication::translate("BillImport", "跳过");
    }
    return {};
}

QString importDecisionCode(ImportDecision decision) {
    switch (decision) {
    case ImportDecision::Import: return QStringLiteral("import");
    case ImportDecision::Duplicate: return QStringLiteral("duplicate");
    case ImportDecision::Suspect: return QStringLiteral("suspect");
    case ImportDecision::Skip: return QStringLiteral("skip");
    }
    return {};
}

QString importLedgerText(ImportLedger ledger) {
    switch (ledger) {
    case ImportLedger::Payout: return QCoreApplication::translate("BillImport", "支出");
    case ImportLedger::Income: return QCoreApplication::translate("BillImport", "收入");
    case ImportLedger::Bank: return QCoreApplication::translate("BillImport", "银行");
    case ImportLedger::None: break;
    }
    return {};
}

QString importLedgerCode(ImportLedger ledger) {
    return ledger == ImportLedger::None ? QStringLiteral("-") : ledgerTable(ledger);
}

QString importDepositItem() { return QStringLiteral("存入"); }
QString importWithdrawalItem() { return QStringLiteral("取出"); }

int ImportPlan::willImportCount() const {
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const PlannedRow& row) { return row.willImport(); }));
}

bool ImportPlan::needsPerson() const {
    return std::any_of(rows.cbegin(), rows.cend(), [](const PlannedRow& row) { return row.willImport() && row.renyuan.isEmpty(); });
}

double ImportPlan::total(ImportLedger ledger, const QString& xiangmu) const {
    TExactSum sum;
    for (const PlannedRow& row : rows)
        if (row.willImport() && row.ledger == ledger && (xiangmu.isEmpty() || row.xiangmu == xiangmu)) sum.add(row.amount);
    return sum.value();
}

int ImportPlan::count(ImportLedger ledger) const {
    return int(std::count_if(rows.cbegin(), rows.cend(), [ledger](const PlannedRow& row) { return row.willImport() && row.ledger == ledger; }));
}

// ---------------------------------------------------------------------------------------
// Items

ItemChooser::ItemChooser(QList<ItemRule> rules, QHash<QString, QString> lastChoices, QStringList payoutItems,
                         QStringList incomeItems)
    : rules_(std::move(rules)), lastChoices_(std::move(lastChoices)), payoutItems_(std::move(payoutItems)),
      incomeItems_(std::move(incomeItems)) {
    std::stable_sort(rules_.begin(), rules_.end(),
                     [](const ItemRule& a, const ItemRule& b) { return a.priority < b.priority; });
    fallbackPayout_ = restItemOf(payoutItems_);
    fallbackIncome_ = restItemOf(incomeItems_);
}

void ItemChooser::setFallback(ImportLedger ledger, const QString& xiangmu) {
    (ledger == ImportLedger::Income ? fallbackIncome_ : fallbackPayout_) = xiangmu;
}

QString ItemChooser::fallback(ImportLedger ledger) const {
    return ledger == ImportLedger::Income ? fallbackIncome_ : fallbackPayout_;
}

const QStringList& ItemChooser::items(ImportLedger ledger) const {
    return ledger == ImportLedger::Income ? incomeItems_ : payoutItems_;
}

QString ItemChooser::choiceKey(ImportLedger ledger, const QString& counterpart) {
    return importLedgerCode(ledger) + QLatin1Char('\n') + counterpart;
}

ItemChoice ItemChooser::decide(const BillRow& row, ImportLedger ledger) const {
    ItemChoice choice = byRules(row, ledger);
    if (!choice.item.isEmpty()) return choice;
    // The user's own category in the program the file came from, mapped by the user before: a
    // surer word than the counterpart, whose last item may have been chosen for another of its
    // wares (a supermarket's groceries and its towels), in a bill of any source.
    if (!row.category.isEmpty()) {
        const QString remembered = categoryChoices_.value(choiceKey(ledger, row.category));
        if (hasItem(ledger, remembered)) return {remembered, ItemBasis::SourceCategory, row.category};
    }
    if (!row.counterpart.isEmpty()) {
        const QString last = lastChoices_.value(choiceKey(ledger, row.counterpart));
        if (hasItem(ledger, last)) return {last, ItemBasis::LastChoice, row.counterpart};
        const QString named = byCounterpart(row.counterpart, ledger);
        if (!named.isEmpty()) return {named, ItemBasis::Counterpart, row.counterpart};
    }
    const QString category = byCategory(row.category, ledger);
    if (!category.isEmpty()) return {category, ItemBasis::Category, row.category};
    return {fallback(ledger), ItemBasis::Rest, {}};
}

ItemChoice ItemChooser::byRules(const BillRow& row, ImportLedger ledger) const {
    for (const ItemRule& rule : rules_) {
        if (rule.ledger != ledger) continue;
        const QString& text = rule.field == ItemRule::Field::Counterpart ? row.counterpart
                              : rule.field == ItemRule::Field::Product   ? row.product
                                                                         : row.category;
        if (text.contains(rule.keyword, Qt::CaseInsensitive))
            return {rule.xiangmu, ItemBasis::Rule, ruleText(rule)};
    }
    return {};
}

// An item the counterpart names, as "房租分摊" names 房租: the longest such name wins, and the
// items for the rest never do, since every counterpart is "other" to something.
QString ItemChooser::byCounterpart(const QString& counterpart, ImportLedger ledger) const {
    QString best;
    for (const QString& item : items(ledger))
        if (item.size() >= 2 && item.size() > best.size() && !isRestName(item) && counterpart.contains(item, Qt::CaseInsensitive))
            best = item;
    return best;
}

QString ItemChooser::byCategory(const QString& category, ImportLedger ledger) const {
    if (category.isEmpty()) return {};
    const QStringList& list = items(ledger);
    if (list.contains(category)) return category;
    for (const QString& word : categoryWords().value(category))
        if (list.contains(word)) return word;
    // A similar name: one holds the other, or they share the category's first two characters.
    // An item that is itself another program's path (Food:Dinner) is only ever the same path: it
    // shares its start with every sibling.
    for (const QString& item : list)
        if (item.size() >= 2 && !item.contains(QLatin1Char(':')) && (category.contains(item) || item.contains(category.left(2))))
            return item;
    return {};
}

// ---------------------------------------------------------------------------------------
// Planning

BillImporter::BillImporter(TConnection* connection) : connection_(connection) {}

QStringList BillImporter::familyMembers() const {
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT xm FROM family_Option ORDER BY rowid"));
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

QStringList BillImporter::items(ImportLedger ledger) const {
    const QString table = ledger == ImportLedger::Income ? QStringLiteral("Income_Option") : QStringLiteral("Payout_Option");
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT xiangmu FROM %1 WHERE display = 1 ORDER BY rowid").arg(table));
    QStringList names;
    while (query.next())
        if (!names.contains(query.value(0).toString())) names << query.value(0).toString();
    return names;
}

ItemChooser BillImporter::chooser(BillFormat format) const {
    QHash<QString, QString> last;
    QMap<ImportLedger, QString> rest;
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT ledger, counterpart, xiangmu FROM import_choice"));
    while (query.next()) {
        const ImportLedger ledger = ledgerFromCode(query.value(0).toString());
        if (query.value(1).toString().isEmpty())
            rest.insert(ledger, query.value(2).toString());
        else
            last.insert(ItemChooser::choiceKey(ledger, query.value(1).toString()), query.value(2).toString());
    }
    ItemChooser chooser(rules(), last, items(ImportLedger::Payout), items(ImportLedger::Income));
    for (ImportLedger ledger : {ImportLedger::Payout, ImportLedger::Income})
        if (chooser.hasItem(ledger, rest.value(ledger))) chooser.setFallback(ledger, rest.value(ledger));
    if (bringsOwnCategories(format)) {
        QHash<QString, QString> categories;
        QSqlQuery remembered = ExecuteStatement(
            connection_, QStringLiteral("SELECT ledger, category, xiangmu FROM import_category_choice WHERE source = ?"),
            {billSource(format)});
        while (remembered.next())
            categories.insert(ItemChooser::choiceKey(ledgerFromCode(remembered.value(0).toString()), remembered.value(1).toString()),
                              remembered.value(2).toString());
        chooser.setCategoryChoices(std::move(categories));
    }
    return chooser;
}

namespace {

// What the planner knows of the file's program beyond the chooser.
struct PlanningContext {
    // A wallet's counterpart is the other party; another program's payee may be the household's own.
    bool payeesArePersons = false;
    QStringList family;
    bool personFromPayee = false;
    // Another program's categories are the household's own items: where none of the lists holds
    // one, it is proposed as a new item (the hidden items count as held).
    bool householdsOwn = false;
    QSet<QString> payoutItems;
    QSet<QString> incomeItems;
};

// Makes the plan's row of a bill row: its ledger, first decision, person, item and note. The
// texts that many rows of a bill repeat (notes, what decided an item, why a row is skipped) are
// kept once and shared by those rows.
class RowPlanner {
public:
    RowPlanner(const ItemChooser& chooser, const PlanningContext& context)
        : chooser_(chooser),
          context_(context),
          neutral_(QCoreApplication::translate("BillImport", "中性交易：自家账户之间的转移")),
          neverPaid_(QCoreApplication::translate("BillImport", "交易关闭，未付款")),
          ownRefund_(QCoreApplication::translate("BillImport", "退款，冲减支出")) {}

    // Fills in the row from its bill.
    void operator()(PlannedRow& row) {
        const BillRow& bill = row.bill;
        row.amount = bill.amount;
        if (context_.payeesArePersons)
            row.renyuan = texts_.shared(personOfPayee(bill, context_.family, context_.personFromPayee));
        // A payee who is the row's person says nothing of the item, nor belongs in the note.
        row.beizhu = texts_.shared(noteOf(bill, row.renyuan.isEmpty()));
        // Another program's refund names no payment: it stands as a negative payout of its category.
        const bool refundOfItsOwn = bill.nature == BillRow::Nature::Refund && context_.householdsOwn;
        switch (refundOfItsOwn ? BillRow::Nature::Payout : bill.nature) {
        case BillRow::Nature::Payout:
        case BillRow::Nature::Income: {
            row.ledger = bill.nature == BillRow::Nature::Income ? ImportLedger::Income : ImportLedger::Payout;
            row.decision = ImportDecision::Import;
            if (refundOfItsOwn) {
                row.amount = -bill.amount;
                row.reason = ownRefund_;
            }
            ItemChoice choice;
            if (row.renyuan.isEmpty()) {
                choice = chooser_.decide(bill, row.ledger);
            } else {
                BillRow seen = bill;
                seen.counterpart.clear();
                choice = chooser_.decide(seen, row.ledger);
            }
            choice.detail = texts_.shared(choice.detail);
            setItem(row, choice);
            if (context_.householdsOwn)
                takeCategoryAsItem(row, row.ledger == ImportLedger::Income ? context_.incomeItems : context_.payoutItems);
            break;
        }
        case BillRow::Nature::Neutral:
            row.reason = neutral_;
            break;
        case BillRow::Nature::NeverPaid:
            row.reason = neverPaid_;
            break;
        case BillRow::Nature::Refund:
            row.ledger = ImportLedger::Payout;
            break;
        case BillRow::Nature::BankMovement:
            if (bill.mirrorOf > 0) {
                row.reason = QCoreApplication::translate("BillImport", "同一笔转账的另一侧，已按第 %1 行记入银行账").arg(bill.mirrorOf);
                break;
            }
            row.kahao = cardText(bill.bankAccount);
            if (row.kahao.size() > kCardLength) {
                row.reason = QCoreApplication::translate("BillImport", "账户名称“%1”超过 %2 个字").arg(bill.bankAccount).arg(kCardLength);
                break;
            }
            row.ledger = ImportLedger::Bank;
            row.decision = ImportDecision::Import;
            row.xiangmu = bill.intoBank ? importDepositItem() : importWithdrawalItem();
            row.beizhu = bill.note.left(200);
            break;
        }
    }

private:
    const ItemChooser& chooser_;
    const PlanningContext& context_;
    const QString neutral_;
    const QString neverPaid_;
    const QString ownRefund_;
    SharedTexts texts_;
};

// A plan of no rows yet, with the items the rest go under.
ImportPlan emptyPlan(const QString& file, BillFormat format, const ItemChooser& chooser) {
    ImportPlan plan;
    plan.file = file;
    plan.format = format;
    plan.payoutRest = chooser.fallback(ImportLedger::Payout);
    plan.incomeRest = chooser.fallback(ImportLedger::Income);
    return plan;
}

}  // namespace

BillRowSink plannedRowSink(QList<PlannedRow>& rows) {
    return {[&rows](qsizetype count) { rows.reserve(rows.size() + count); },
            [&rows](BillRow&& bill) {
                PlannedRow row;
                row.bill = std::move(bill);
                rows << std::move(row);
            }};
}

ImportPlan BillImporter::plan(const QString& file, const BillReadResult& read, const ItemChooser& chooser,
                              bool personFromPayee) const {
    QList<PlannedRow> rows;
    rows.reserve(read.rows.size());
    for (const BillRow& bill : read.rows) {
        PlannedRow row;
        row.bill = bill;
        rows << std::move(row);
    }
    return plan(file, read.format, std::move(rows), chooser, personFromPayee);
}

ImportPlan BillImporter::plan(const QString& file, BillFormat format, QList<PlannedRow>&& rows, const ItemChooser& chooser,
                              bool personFromPayee) const {
    // One read per row and ledger below: one read lock for all of them.
    TReadTransaction reads(connection_);
    ImportPlan plan = emptyPlan(file, format, chooser);
    plan.rows = std::move(rows);
    PlanningContext context;
    context.payeesArePersons = payeesMayBePersons(format);
    if (context.payeesArePersons) context.family = familyMembers();
    context.personFromPayee = personFromPayee;
    context.householdsOwn = bringsOwnCategories(format);
    if (context.householdsOwn) {
        context.payoutItems = listedNames(connection_, MissingName::Kind::PayoutItem);
        context.incomeItems = listedNames(connection_, MissingName::Kind::IncomeItem);
    }
    RowPlanner planRow(chooser, context);
    for (PlannedRow& row : plan.rows) planRow(row);
    decideRows(plan);
    return plan;
}

void BillImporter::decideRows(ImportPlan& plan) const {
    settleRefunds(plan);
    markDuplicates(plan);
    for (ImportLedger ledger : {ImportLedger::Payout, ImportLedger::Income, ImportLedger::Bank}) markSuspects(plan, ledger);
}

// A refund cancels its payment: a full refund takes the pair out, a partial one is booked
// as a negative payout under the payment's item, so the month comes out as really spent.
void BillImporter::settleRefunds(ImportPlan& plan) const {
    if (bringsOwnCategories(plan.format)) return;  // their refunds stand alone, as planned
    // Only the payments some refund of the bill may name are looked up: a large bill of few
    // refunds keeps no index of all its payments.
    QSet<QString> namedOrders;
    QSet<QString> namedMerchants;
    for (const PlannedRow& row : plan.rows) {
        if (row.bill.nature != BillRow::Nature::Refund) continue;
        if (!row.bill.refundOf.isEmpty()) namedOrders.insert(row.bill.refundOf);
        if (!row.bill.merchantOrderNo.isEmpty()) namedMerchants.insert(row.bill.merchantOrderNo);
    }
    QHash<QString, int> byOrder;
    QHash<QString, int> byMerchant;
    for (int i = 0; i < plan.rows.size(); ++i) {
        const BillRow& bill = plan.rows.at(i).bill;
        if (bill.nature != BillRow::Nature::Payout) continue;
        if (namedOrders.contains(bill.orderNo)) byOrder.insert(bill.orderNo, i);
        if (!bill.merchantOrderNo.isEmpty() && namedMerchants.contains(bill.merchantOrderNo)) byMerchant.insert(bill.merchantOrderNo, i);
    }
    const QString source = billSource(plan.format);
    QHash<int, QList<int>> refundsOf;
    for (int i = 0; i < plan.rows.size(); ++i) {
        const BillRow& refund = plan.rows.at(i).bill;
        if (refund.nature != BillRow::Nature::Refund) continue;
        int payment = refund.refundOf.isEmpty() ? -1 : byOrder.value(refund.refundOf, -1);
        if (payment < 0 && !refund.merchantOrderNo.isEmpty()) payment = byMerchant.value(refund.merchantOrderNo, -1);
        if (payment >= 0)
            refundsOf[payment] << i;
        else
            settleRefundOfEarlierImport(plan.rows[i], source);
    }
    for (int i = 0; i < plan.rows.size(); ++i) {
        PlannedRow& payment = plan.rows[i];
        if (payment.bill.nature != BillRow::Nature::Payout) continue;
        const QList<int> refunds = refundsOf.value(i);
        TExactSum refunded;
        for (int r : refunds) refunded.add(plan.rows.at(r).bill.amount);
        const bool full = payment.bill.refundState == BillRow::RefundState::Full ||
                          (!refunds.isEmpty() && cents(refunded.value()) >= cents(payment.bill.amount));
        if (full) {
            payment.decision = ImportDecision::Skip;
            payment.reason = QCoreApplication::translate("BillImport", "已全额退款");
            for (int r : refunds) {
                plan.rows[r].decision = ImportDecision::Skip;
                plan.rows[r].reason = QCoreApplication::translate("BillImport", "全额退款，与原支出一同跳过");
            }
        } else if (!refunds.isEmpty()) {
            for (int r : refunds) {
                PlannedRow& refund = plan.rows[r];
                refund.decision = ImportDecision::Import;
                refund.amount = -refund.bill.amount;
                setItem(refund, {payment.xiangmu, ItemBasis::Payment, {}});
                refund.reason = QCoreApplication::translate("BillImport", "部分退款，冲减原支出");
            }
        } else if (payment.bill.refundedAmount > 0 && plan.format == BillFormat::AlipayWeb) {
            // The web export writes a refund into its payment's row rather than a row of its own;
            // elsewhere the refund's own row, in this bill or a later one, books it.
            payment.amount = double(cents(payment.bill.amount) - cents(payment.bill.refundedAmount)) / 100.0;
            payment.reason = QCoreApplication::translate("BillImport", "已扣除退款 %1")
                                 .arg(FloatToStr(payment.bill.refundedAmount));
        }
    }
}

// The payment was imported from an earlier bill: the refund, full or partial, is booked
// against it, since the earlier record already counts the money as spent.
void BillImporter::settleRefundOfEarlierImport(PlannedRow& refund, const QString& source) const {
    const BillRow& bill = refund.bill;
    QSqlQuery query = !bill.refundOf.isEmpty()
                          ? ExecuteStatement(connection_, QStringLiteral("SELECT xiangmu FROM import_row WHERE source = ? AND order_no = ? AND ledger = 'payout'"),
                                    {source, bill.refundOf})
                          : ExecuteStatement(connection_, QStringLiteral("SELECT xiangmu FROM import_row WHERE source = ? AND merchant_no = ? AND ledger = 'payout' "
                                                                "AND jine > 0 ORDER BY riqi DESC LIMIT 1"),
                                    {source, bill.merchantOrderNo.isEmpty() ? QVariant() : QVariant(bill.merchantOrderNo)});
    if (query.next()) {
        refund.decision = ImportDecision::Import;
        refund.amount = -bill.amount;
        setItem(refund, {query.value(0).toString(), ItemBasis::Payment, {}});
        refund.reason = QCoreApplication::translate("BillImport", "退款，冲减之前导入的支出");
    } else {
        refund.decision = ImportDecision::Skip;
        refund.ledger = ImportLedger::None;
        refund.reason = QCoreApplication::translate("BillImport", "退款，原支出不在此账单中，也未导入过");
    }
}

// Rows imported before, by their order numbers; then rows of a re-saved bill, whose order
// numbers a spreadsheet destroyed, by what is left of them.
void BillImporter::markDuplicates(ImportPlan& plan) const {
    Statement find(connection_, QStringLiteral("SELECT l.imported_at FROM import_row r JOIN import_log l ON l.Id = r.import_id "
                                               "WHERE r.source = ? AND r.order_no = ?"));
    const QString source = billSource(plan.format);
    QSet<QString> matched;
    QHash<QString, QString> reasons;  // by the earlier import's time: the rows it explains share one text
    for (PlannedRow& row : plan.rows) {
        if (row.ledger == ImportLedger::None || row.decision == ImportDecision::Skip) continue;
        QSqlQuery& query = find.run({source, row.bill.orderNo});
        if (query.next()) {
            row.decision = ImportDecision::Duplicate;
            const QString importedAt = query.value(0).toString();
            auto reason = reasons.find(importedAt);
            if (reason == reasons.end())
                reason = reasons.insert(importedAt, QCoreApplication::translate("BillImport", "已于 %1 导入").arg(importedAt));
            row.reason = *reason;
            matched.insert(row.bill.orderNo);
        }
        query.finish();
    }
    markResavedDuplicates(plan, matched);
}

namespace {

// A row stored by an earlier import, as a re-saved copy of its bill is compared with it.
struct StoredRow {
    QString orderNo;
    QString time;         // hh:mm:ss, or empty where the bill had none
    QString counterpart;  // null for rows imported before the counterpart was kept
    QString beizhu;
    bool orderKnown = true;
    QString importedAt;
    bool taken = false;
};

QString minuteOf(const QString& time) { return time.left(5); }

// The first and last date of the rows that count; invalid dates where none does.
template <class Counts>
std::pair<QDate, QDate> datesOf(const ImportPlan& plan, Counts counts) {
    QDate first;
    QDate last;
    for (const PlannedRow& row : plan.rows) {
        if (!counts(row)) continue;
        if (!first.isValid() || row.bill.date < first) first = row.bill.date;
        if (!last.isValid() || row.bill.date > last) last = row.bill.date;
    }
    return {first, last};
}

// One payment, whatever became of the copy: the same counterpart, and the same minute where
// both have a time (a re-save drops the seconds), else the same day.
bool sameTransaction(const PlannedRow& row, const StoredRow& stored) {
    const bool sameCounterpart = stored.counterpart.isNull() ? stored.beizhu == row.beizhu
                                                             : stored.counterpart == row.bill.counterpart;
    if (!sameCounterpart) return false;
    return row.bill.time.isEmpty() || stored.time.isEmpty() || minuteOf(row.bill.time) == minuteOf(stored.time);
}

}  // namespace

// A row without a usable order number is compared with every earlier import's rows of its
// source; a row with one, with the earlier rows that had none (the re-saved copy came first).
// Each earlier row explains one row at most, so two equal rides in one minute stay two.
void BillImporter::markResavedDuplicates(ImportPlan& plan, const QSet<QString>& matchedOrders) const {
    const auto [first, last] = datesOf(plan, [](const PlannedRow& row) {
        return row.canImport() && row.decision != ImportDecision::Skip;
    });
    if (!first.isValid()) return;
    // By day, ledger and amount in cents.
    QHash<QString, QList<StoredRow>> stored;
    const auto keyOf = [](const QString& day, const QString& ledger, qint64 amount) {
        return day + QLatin1Char(' ') + ledger + QLatin1Char(' ') + QString::number(amount);
    };
    QSqlQuery query = ExecuteStatement(
        connection_,
        // A row that knows no counterpart (imported by an earlier version, or brought back from
        // the trash, which keeps only its key) tells a key the reader made by its shape.
        QStringLiteral("SELECT r.riqi, r.ledger, r.jine, r.order_no, r.shijian, r.counterpart, r.beizhu, "
                       "CASE WHEN r.counterpart IS NULL AND r.source <> 'cmb' "
                       "AND r.order_no GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] *' THEN 0 ELSE r.order_known END, "
                       "l.imported_at FROM import_row r JOIN import_log l ON l.Id = r.import_id "
                       "WHERE r.source = ? AND r.riqi BETWEEN ? AND ? ORDER BY r.rowid"),
        {billSource(plan.format), first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
    while (query.next()) {
        const QString orderNo = query.value(3).toString();
        if (matchedOrders.contains(orderNo)) continue;  // already explains a row of this bill
        stored[keyOf(query.value(0).toString(), query.value(1).toString(), cents(query.value(2).toDouble()))].append(
            {orderNo, query.value(4).toString(), query.value(5).toString(), query.value(6).toString(),
             query.value(7).toInt() != 0, query.value(8).toString()});
    }
    if (stored.isEmpty()) return;
    for (PlannedRow& row : plan.rows) {
        if (!row.canImport() || row.decision == ImportDecision::Skip) continue;
        auto found = stored.find(keyOf(row.bill.date.toString(Qt::ISODate), ledgerTable(row.ledger), cents(row.amount)));
        if (found == stored.end()) continue;
        for (StoredRow& earlier : found.value()) {
            if (earlier.taken || (row.bill.orderFromBill && earlier.orderKnown) || !sameTransaction(row, earlier)) continue;
            earlier.taken = true;
            row.decision = ImportDecision::Duplicate;
            row.reason = QCoreApplication::translate("BillImport", "已于 %1 导入（按日期、时间、金额和交易对方认出）")
                             .arg(earlier.importedAt);
            break;
        }
    }
}

// A row that matches a record typed by hand (same ledger and amount, a day apart at most)
// is probably that record: shown, not ticked. Each such record explains one row, the one
// closest in date: a record of the same day is paired before any a day off.
void BillImporter::markSuspects(ImportPlan& plan, ImportLedger ledger) const {
    const auto [first, last] = datesOf(plan, [ledger](const PlannedRow& row) { return row.willImport() && row.ledger == ledger; });
    if (!first.isValid()) return;
    const QString& table = ledgerTable(ledger);
    QSqlQuery query = ExecuteStatement(connection_,
                              QStringLiteral("SELECT riqi, jine FROM %1 t WHERE riqi BETWEEN ? AND ? AND jine IS NOT NULL "
                                             "AND NOT EXISTS (SELECT 1 FROM import_row r WHERE r.ledger = ? AND r.record_id = t.Id)")
                                  .arg(table),
                              {first.addDays(-1).toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate), table});
    QHash<qint64, QList<QDate>> handTyped;  // by amount in cents
    while (query.next())
        handTyped[cents(query.value(1).toDouble())] << QDate::fromString(query.value(0).toString(), Qt::ISODate);
    if (handTyped.isEmpty()) return;
    for (int apart = 0; apart <= 1; ++apart)
        for (PlannedRow& row : plan.rows) {
            if (!row.willImport() || row.ledger != ledger) continue;
            auto found = handTyped.find(cents(row.amount));
            if (found == handTyped.end()) continue;
            QList<QDate>& dates = found.value();
            for (int i = 0; i < dates.size(); ++i)
                if (qAbs(dates.at(i).daysTo(row.bill.date)) == apart) {
                    row.decision = ImportDecision::Suspect;
                    row.reason = QCoreApplication::translate("BillImport", "与手工记录相似：%1 %2")
                                     .arg(dates.at(i).toString(Qt::ISODate), FloatToStr(row.amount));
                    dates.removeAt(i);
                    break;
                }
        }
}

// ---------------------------------------------------------------------------------------
// Storing and undoing

qint64 BillImporter::store(const ImportPlan& plan, const QString& renyuan, bool createMissing) {
    TTransaction transaction(connection_);
    const MissingNames missing = findMissingNames(connection_, plan);
    if (!missing.isEmpty() && !createMissing)
        throw EDatabaseError(QCoreApplication::translate("BillImport", "这些名称还不在列表中，没有新建，也没有导入：%1。")
                                 .arg(missingNamesText(missing)));
    createMissingNames(connection_, missing);
    const QString source = billSource(plan.format);
    QSqlQuery log = ExecuteStatement(connection_,
                            QStringLiteral("INSERT INTO import_log (file, format, renyuan, imported_at, rows_read, rows_stored) "
                                           "VALUES (?, ?, ?, ?, ?, 0)"),
                            {plan.file, billFormatStoredName(plan.format), renyuan, nowText(), int(plan.rows.size())});
    const qint64 importId = log.lastInsertId().toLongLong();
    Statement payout(connection_, QStringLiteral("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)"));
    Statement income(connection_, QStringLiteral("INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu) VALUES (?, ?, ?, ?, ?)"));
    Statement bank(connection_, QStringLiteral("INSERT INTO bank (riqi, renyuan, xiangmu, jine, beizhu, kahao) VALUES (?, ?, ?, ?, ?, ?)"));
    Statement remember(connection_, QStringLiteral("INSERT INTO import_row (source, order_no, merchant_no, import_id, ledger, record_id, "
                                                   "riqi, renyuan, xiangmu, jine, beizhu, shijian, counterpart, order_known, kahao) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement choice(connection_, QStringLiteral("INSERT OR REPLACE INTO import_choice (ledger, counterpart, xiangmu) VALUES (?, ?, ?)"));
    int stored = 0;
    for (const PlannedRow& row : plan.rows) {
        if (!row.willImport()) continue;
        if (!IsStorableAmount(row.amount))
            throw EDatabaseError(
                QCoreApplication::translate("BillImport", "第 %1 行的金额 %2 超出范围")
                    .arg(row.bill.line)
                    .arg(FloatToStr(row.amount)));
        const QString person = row.renyuan.isEmpty() ? renyuan : row.renyuan;
        QVariantList record = {row.bill.date.toString(Qt::ISODate), person, row.xiangmu, row.amount, row.beizhu};
        const bool movement = row.ledger == ImportLedger::Bank;
        if (movement) record << row.kahao;
        Statement& insert = movement ? bank : row.ledger == ImportLedger::Income ? income : payout;
        const qint64 recordId = insert.run(record).lastInsertId().toLongLong();
        remember.run({source, row.bill.orderNo,
                      row.bill.merchantOrderNo.isEmpty() ? QVariant() : QVariant(row.bill.merchantOrderNo), importId,
                      ledgerTable(row.ledger), recordId, record.at(0), person, row.xiangmu, row.amount, row.beizhu,
                      row.bill.time, notNull(row.bill.counterpart), row.bill.orderFromBill ? 1 : 0,
                      movement ? QVariant(row.kahao) : QVariant()});
        // The item for the rest is no choice for the counterpart: a later rule or name still decides.
        // Nor is a payee who is the row's person a counterpart to remember.
        const bool payeeIsPerson = !row.renyuan.isEmpty() && row.renyuan == row.bill.counterpart.trimmed();
        if (!movement && !row.bill.counterpart.isEmpty() && !payeeIsPerson && row.amount > 0 && !row.xiangmu.isEmpty() &&
            row.basis != ItemBasis::Rest)
            choice.run({ledgerTable(row.ledger), row.bill.counterpart, row.xiangmu});
        ++stored;
    }
    // The items the rest went under, for the next import (an empty counterpart stands for the rest).
    for (const auto& [ledger, rest] : {std::pair{ImportLedger::Payout, plan.payoutRest}, std::pair{ImportLedger::Income, plan.incomeRest}})
        if (!rest.isEmpty()) choice.run({ledgerTable(ledger), notNull(QString()), rest});
    rememberCategoryChoices(plan);
    ExecuteStatement(connection_, QStringLiteral("UPDATE import_log SET rows_stored = ? WHERE Id = ?"), {stored, importId});
    transaction.commit();
    return importId;
}

namespace {

// The items a stored file's rows of one category went under.
struct CategoryItems {
    ImportLedger ledger = ImportLedger::Payout;
    QString category;
    QHash<QString, int> byHand;   // item -> rows
    QSet<QString> byThemselves;   // an empty item: a row that went to the rest
};

// The item the user gave most rows of the category by hand, where one has most; else the one
// item every row got by itself. A category whose rows went different ways is no choice.
QString taughtItem(const CategoryItems& items) {
    if (items.byHand.isEmpty())
        return items.byThemselves.size() == 1 ? *items.byThemselves.cbegin() : QString();
    QString best;
    int most = 0;
    bool tie = false;
    for (auto item = items.byHand.cbegin(); item != items.byHand.cend(); ++item) {
        if (item.value() == most) tie = true;
        if (item.value() > most) {
            best = item.key();
            most = item.value();
            tie = false;
        }
    }
    return tie ? QString() : best;
}

}  // namespace

// What a stored file of another program teaches for its categories, for that program's next
// file. Rows a rule decided say nothing of their category (a rule deleted later stops giving its
// item), nor do refunds, which follow their payments; a row that went to the rest by itself says
// the category has no item yet. What a category is not taught stays as it was.
void BillImporter::rememberCategoryChoices(const ImportPlan& plan) {
    if (!bringsOwnCategories(plan.format)) return;
    QHash<QString, CategoryItems> categories;  // by choice key
    for (const PlannedRow& row : plan.rows) {
        if (!row.willImport() || row.bill.category.isEmpty() || row.xiangmu.isEmpty()) continue;
        if (row.ledger != ImportLedger::Payout && row.ledger != ImportLedger::Income) continue;
        // A category made an item of its own name is found by that name next time.
        if (row.basis == ItemBasis::Rule || row.basis == ItemBasis::Payment || row.basis == ItemBasis::NewItem) continue;
        CategoryItems& items = categories[ItemChooser::choiceKey(row.ledger, row.bill.category)];
        items.ledger = row.ledger;
        items.category = row.bill.category;
        const QString& rest = row.ledger == ImportLedger::Income ? plan.incomeRest : plan.payoutRest;
        if (row.basis == ItemBasis::Hand)
            ++items.byHand[row.xiangmu];
        else
            items.byThemselves.insert(row.basis == ItemBasis::Rest || row.xiangmu == rest ? QString() : row.xiangmu);
    }
    Statement remember(connection_, QStringLiteral("INSERT OR REPLACE INTO import_category_choice (source, ledger, category, xiangmu) "
                                                   "VALUES (?, ?, ?, ?)"));
    const QString source = billSource(plan.format);
    for (const CategoryItems& items : std::as_const(categories)) {
        const QString item = taughtItem(items);
        if (!item.isEmpty()) remember.run({source, ledgerTable(items.ledger), items.category, item});
    }
}

UndoOutcome BillImporter::undo(qint64 importId) {
    TTransaction transaction(connection_);
    UndoOutcome outcome;
    QList<QVariantList> rows;
    {
        QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT ledger, record_id, riqi, renyuan, xiangmu, jine, beizhu, source, order_no, merchant_no, "
                                                              "kahao FROM import_row WHERE import_id = ? ORDER BY rowid"),
                                  {importId});
        while (query.next()) {
            QVariantList values;
            for (int i = 0; i < 11; ++i) values << query.value(i);
            rows << values;
        }
    }
    // Every record the undo removes goes to the trash as one deletion, to come back as one.
    const TDeletion deletion = Trash::beginDeletion(connection_);
    for (const QVariantList& row : rows) {
        const ImportLedger ledger = ledgerFromCode(row.at(0).toString());
        const bool movement = ledger == ImportLedger::Bank;
        QSqlQuery now = ExecuteStatement(connection_,
                                         QStringLiteral("SELECT riqi, renyuan, xiangmu, jine, beizhu, %1 FROM %2 WHERE Id = ?")
                                             .arg(movement ? QStringLiteral("kahao") : QStringLiteral("NULL"), ledgerTable(ledger)),
                                         {row.at(1)});
        bool forget = true;
        if (!now.next()) {
            ++outcome.missing;
        } else if (now.value(0) == row.at(2) && now.value(1) == row.at(3) && now.value(2) == row.at(4) &&
                   cents(now.value(3).toDouble()) == cents(row.at(5).toDouble()) && now.value(3).isNull() == row.at(5).isNull() &&
                   now.value(4) == row.at(6) && now.value(5).toString() == row.at(10).toString()) {
            now.finish();
            const qint64 id = row.at(1).toLongLong();
            const TLedgerKind kind = movement ? TLedgerKind::Bank : ledger == ImportLedger::Income ? TLedgerKind::Income : TLedgerKind::Payout;
            Trash::moveRecord(connection_, kind, id, QStringLiteral("Id = ?"),
                              {id}, deletion, {importId, row.at(7), row.at(8), row.at(9)});
            ++outcome.removed;
        } else {
            // Changed since: the user's work stays, and the row stays known as imported.
            outcome.changed << QStringLiteral("%1 %2 %3 %4").arg(now.value(0).toString(), importLedgerText(ledgerFromCode(row.at(0).toString())),
                                                                 FloatToStr(now.value(3).toDouble()), now.value(4).toString());
            forget = false;
        }
        if (forget)
            ExecuteStatement(connection_, QStringLiteral("DELETE FROM import_row WHERE source = ? AND order_no = ?"), {row.at(7), row.at(8)});
    }
    ExecuteStatement(connection_, QStringLiteral("UPDATE import_log SET undone_at = ? WHERE Id = ?"), {nowText(), importId});
    transaction.commit();
    return outcome;
}

QList<ImportLogEntry> BillImporter::imports() const {
    QList<ImportLogEntry> list;
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT Id, file, format, renyuan, imported_at, rows_read, rows_stored, undone_at "
                                                          "FROM import_log ORDER BY Id DESC"));
    while (query.next())
        list.append({query.value(0).toLongLong(), query.value(1).toString(), billFormatShownName(query.value(2).toString()),
                     query.value(3).toString(),
                     query.value(4).toString(), query.value(5).toInt(), query.value(6).toInt(), query.value(7).toString()});
    return list;
}

// ---------------------------------------------------------------------------------------
// Rules and profiles

namespace {

const QStringList& fieldCodes() {
    static const QStringList codes = {QStringLiteral("counterpart"), QStringLiteral("product"), QStringLiteral("category")};
    return codes;
}

}  // namespace

QList<ItemRule> BillImporter::rules() const {
    QList<ItemRule> list;
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT priority, field, keyword, ledger, xiangmu FROM import_rule ORDER BY priority, Id"));
    while (query.next()) {
        ItemRule rule;
        rule.priority = query.value(0).toInt();
        rule.field = ItemRule::Field(qMax(0, int(fieldCodes().indexOf(query.value(1).toString()))));
        rule.keyword = query.value(2).toString();
        rule.ledger = ledgerFromCode(query.value(3).toString());
        rule.xiangmu = query.value(4).toString();
        list << rule;
    }
    return list;
}

void BillImporter::saveRules(const QList<ItemRule>& rules, const QList<CategoryChoice>& forgotten) {
    TTransaction transaction(connection_);
    ExecuteStatement(connection_, QStringLiteral("DELETE FROM import_rule"));
    for (const ItemRule& rule : rules)
        ExecuteStatement(connection_, QStringLiteral("INSERT INTO import_rule (priority, field, keyword, ledger, xiangmu) VALUES (?, ?, ?, ?, ?)"),
                {rule.priority, fieldCodes().at(int(rule.field)), rule.keyword, ledgerTable(rule.ledger), rule.xiangmu});
    for (const CategoryChoice& choice : forgotten)
        ExecuteStatement(connection_, QStringLiteral("DELETE FROM import_category_choice WHERE source = ? AND ledger = ? AND category = ?"),
                         {choice.source, ledgerTable(choice.ledger), choice.category});
    transaction.commit();
}

QList<CategoryChoice> BillImporter::categoryChoices() const {
    QList<CategoryChoice> list;
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT source, ledger, category, xiangmu FROM import_category_choice "
                                                                   "ORDER BY source, ledger DESC, category"));
    while (query.next())
        list.append({query.value(0).toString(), ledgerFromCode(query.value(1).toString()), query.value(2).toString(),
                     query.value(3).toString()});
    return list;
}

QStringList BillImporter::profileNames() const {
    QStringList names;
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT name FROM import_profile ORDER BY name"));
    while (query.next()) names << query.value(0).toString();
    return names;
}

ColumnProfile BillImporter::profile(const QString& name) const {
    QSqlQuery query = ExecuteStatement(connection_, QStringLiteral("SELECT settings FROM import_profile WHERE name = ?"), {name});
    return ColumnProfile::fromJson(name, query.next() ? query.value(0).toString() : QString());
}

void BillImporter::saveProfile(const ColumnProfile& profile) {
    TTransaction transaction(connection_);
    ExecuteStatement(connection_, QStringLiteral("INSERT OR REPLACE INTO import_profile (name, settings) VALUES (?, ?)"),
            {profile.name, profile.toJson()});
    transaction.commit();
}

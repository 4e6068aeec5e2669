#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "bills/billreader.h"

class TConnection;

// What the import does with one bill row.
enum class ImportDecision { Import, Duplicate, Suspect, Skip };
enum class ImportLedger { None, Payout, Income, Bank };

QString importDecisionText(ImportDecision decision);   // 导入, 重复, 疑似重复, 跳过
QString importDecisionCode(ImportDecision decision);   // import, duplicate, suspect, skip
QString importLedgerText(ImportLedger ledger);         // 支出, 收入, 银行, or empty
QString importLedgerCode(ImportLedger ledger);         // payout, income, bank, -
// The items of the bank ledger's movements, as its editor and the export name them.
QString importDepositItem();     // 存入
QString importWithdrawalItem();  // 取出

// What decided a row's item, as the preview shows it.
// SourceCategory: the item chosen before for the row's category in a file of the same program.
enum class ItemBasis { None, Rule, LastChoice, Counterpart, Category, Rest, Payment, Hand, SourceCategory, NewItem };

struct ItemChoice {
    QString item;
    ItemBasis basis = ItemBasis::None;
    QString detail;  // the keyword, counterpart or category that decided it
};

struct PlannedRow {
    BillRow bill;
    ImportDecision decision = ImportDecision::Skip;
    ImportLedger ledger = ImportLedger::None;
    double amount = 0;  // as stored: a refund against its payout is negative
    QString xiangmu;    // a bank movement's 存入 or 取出
    QString kahao;      // a bank movement's account
    ItemBasis basis = ItemBasis::None;
    QString basisDetail;
    QString beizhu;
    QString renyuan;    // the row's own person; empty: the member chosen for the whole import
    QString reason;     // why it is skipped, a duplicate or a suspect

    // Duplicates never go in; a row without a ledger cannot.
    bool canImport() const { return decision != ImportDecision::Duplicate && ledger != ImportLedger::None; }
    bool willImport() const { return decision == ImportDecision::Import && canImport(); }
};

// Whether the file's payees may be the household's own people: a GnuCash book has no payees, and
// what stands in their place is the transaction's description.
inline bool payeesMayBePersons(BillFormat format) {
    return format == BillFormat::Qif || format == BillFormat::HomeBank || format == BillFormat::MoneyManagerEx;
}

struct ImportPlan {
    QString file;
    BillFormat format = BillFormat::Unknown;
    QList<PlannedRow> rows;
    QString payoutRest;  // the items the rest went under, remembered when the plan is stored
    QString incomeRest;

    int willImportCount() const;
    // Whether a row that will be imported has no person of its own.
    bool needsPerson() const;
    // The exact sum of the amounts that will be stored in a ledger, or of its rows of one item.
    double total(ImportLedger ledger, const QString& xiangmu = {}) const;
    int count(ImportLedger ledger) const;
};

// A keyword rule for items: the first by priority whose keyword its field contains wins.
struct ItemRule {
    enum class Field { Counterpart, Product, Category };
    int priority = 0;
    Field field = Field::Counterpart;
    QString keyword;
    ImportLedger ledger = ImportLedger::Payout;
    QString xiangmu;
};

// An item remembered for a category of another program's files, by the program (its source).
struct CategoryChoice {
    QString source;  // billSource() of the files, e.g. gnucash
    ImportLedger ledger = ImportLedger::Payout;
    QString category;
    QString xiangmu;
};

struct ImportLogEntry {
    qint64 id = 0;
    QString file;
    QString format;
    QString renyuan;
    QString importedAt;
    int rowsRead = 0;
    int rowsStored = 0;
    QString undoneAt;
};

struct UndoOutcome {
    int removed = 0;        // moved to the trash, as one deletion
    int missing = 0;        // deleted by hand since
    QStringList changed;    // kept: changed since the import, one line each
};

// A sink for a bill reader that gathers each row read into rows, as a row of a plan still to be
// decided; it holds on to rows, which must outlive it.
BillRowSink plannedRowSink(QList<PlannedRow>& rows);

// How the preview names what decided an item, e.g. "规则：交易对方含“加油”". A row set by hand
// for its category (basisDetail the category) is told from the row the user set.
QString itemBasisText(const PlannedRow& row);

// Picks the item of a row: the user's keyword rules, then the item chosen before for the row's
// category in files of the same program (setCategoryChoices), then the item last chosen for the
// counterpart, then an item whose name the counterpart holds, then the wallet's own category
// mapped to an item of the same or a similar name, else the item named for the rest (其余支出
// 归入 / 其余收入归入): the user's choice, or an item whose name starts with 其他 or 其它.
class ItemChooser {
public:
    ItemChooser(QList<ItemRule> rules, QHash<QString, QString> lastChoices, QStringList payoutItems,
                QStringList incomeItems);
    void setFallback(ImportLedger ledger, const QString& xiangmu);
    // The items chosen before for the categories of the program the rows come from, by
    // choiceKey(ledger, category); wallet bills have none.
    void setCategoryChoices(QHash<QString, QString> choices) { categoryChoices_ = std::move(choices); }
    QString fallback(ImportLedger ledger) const;
    QString choose(const BillRow& row, ImportLedger ledger) const { return decide(row, ledger).item; }
    ItemChoice decide(const BillRow& row, ImportLedger ledger) const;
    const QStringList& items(ImportLedger ledger) const;
    // Whether the ledger's list holds the item.
    bool hasItem(ImportLedger ledger, const QString& xiangmu) const { return items(ledger).contains(xiangmu); }
    static QString choiceKey(ImportLedger ledger, const QString& counterpart);

private:
    ItemChoice byRules(const BillRow& row, ImportLedger ledger) const;
    QString byCounterpart(const QString& counterpart, ImportLedger ledger) const;
    QString byCategory(const QString& category, ImportLedger ledger) const;

    QList<ItemRule> rules_;
    QHash<QString, QString> lastChoices_;
    QHash<QString, QString> categoryChoices_;
    QStringList payoutItems_;
    QStringList incomeItems_;
    QString fallbackPayout_;
    QString fallbackIncome_;
};

// The ledger's rules for importing bills: decides every row (refunds, neutral and never-paid
// rows, rows imported before, rows that look like records typed by hand), stores a plan in
// one transaction, and undoes an import as a whole.
class BillImporter {
public:
    explicit BillImporter(TConnection* connection);
    TConnection* connection() const { return connection_; }

    // The family members of the list, in its order.
    QStringList familyMembers() const;
    // The shown payout and income items of the lists, in their order.
    QStringList items(ImportLedger ledger) const;
    // The chooser for rows of the format: the files of another program bring the items chosen
    // before for that program's categories.
    ItemChooser chooser(BillFormat format = BillFormat::Unknown) const;
    // In another program's file with payees, a row whose payee is a family member goes under that member;
    // with personFromPayee (人员取自收款人) every row's payee that fits the person column is its
    // person. Other rows keep no person of their own.
    // Where the category of another program's row names no item the lists hold (the chooser
    // gave the rest's item), the row takes the category itself as a new item of its ledger.
    ImportPlan plan(const QString& file, const BillReadResult& read, const ItemChooser& chooser,
                    bool personFromPayee = false) const;
    // The same for rows gathered by plannedRowSink, their bill alone set: a large bill read so
    // goes straight into the plan and is never held twice.
    ImportPlan plan(const QString& file, BillFormat format, QList<PlannedRow>&& rows, const ItemChooser& chooser,
                    bool personFromPayee = false) const;
    // Stores every row that will be imported, all or nothing, each under its own person or
    // else renyuan; returns the import's id. The names the rows need and the lists lack
    // (findMissingNames) are created in the same transaction where createMissing says so, and
    // else refused: nothing is created unasked. Raises EDatabaseError on failure, having stored
    // nothing.
    qint64 store(const ImportPlan& plan, const QString& renyuan, bool createMissing = false);
    // Moves the import's records that nobody changed since into the trash, as one deletion
    // (Trash::restoreLastDeletion brings them back known as imported), in one transaction.
    UndoOutcome undo(qint64 importId);
    QList<ImportLogEntry> imports() const;

    QList<ItemRule> rules() const;
    // Saves the rules in place of the old ones and forgets the category choices given, together.
    void saveRules(const QList<ItemRule>& rules, const QList<CategoryChoice>& forgotten = {});
    // The items remembered for other programs' categories, by program, ledger and category.
    QList<CategoryChoice> categoryChoices() const;
    QStringList profileNames() const;
    ColumnProfile profile(const QString& name) const;
    void saveProfile(const ColumnProfile& profile);

private:
    void decideRows(ImportPlan& plan) const;
    void settleRefunds(ImportPlan& plan) const;
    void settleRefundOfEarlierImport(PlannedRow& refund, const QString& source) const;
    void markDuplicates(ImportPlan& plan) const;
    void markResavedDuplicates(ImportPlan& plan, const QSet<QString>& matchedOrders) const;
    void markSuspects(ImportPlan& plan, ImportLedger ledger) const;
    void rememberCategoryChoices(const ImportPlan& plan);

    TConnection* connection_;
};

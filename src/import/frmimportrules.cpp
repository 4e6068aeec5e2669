/*
 * Shows the keyword rules and the remembered category items in two grids and writes the changes
 * back through the importer. The constructor fills both grids from the importer; after that, rule
 * edits live only in the grid cells, while forgotten categories gather in a list. OK turns the
 * cells back into rules and hands over both lists in one call. Cancel makes no such call, so edits
 * and forgotten categories are dropped.
 */
#include "import/frmimportrules.h"

#include <QCoreApplication>
#include <QHeaderView>

#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmimportrules.h"

namespace {

// The order must match the header labels and the cell lists built below, which are placed by
// position.
enum Column { Priority, Field, Keyword, Ledger, Item, ColumnCount };

// A name's position here is its ItemRule::Field value: showRules indexes by the field, and
// readRules casts the found index back. Reordering the names alone would change what existing
// rules match.
const QStringList& fieldNames() {
    static const QStringList names = {QCoreApplication::translate("TImportRulesFm", "交易对方"),
                                      QCoreApplication::translate("TImportRulesFm", "商品说明"),
                                      QCoreApplication::translate("TImportRulesFm", "交易分类")};
    return names;
}

}  // namespace

TImportRulesFm::TImportRulesFm(BillImporter& importer, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TImportRulesFm>()), importer_(importer) {
    ui->setupUi(this);
    ui->Grid_Rules->setColumnCount(ColumnCount);
    ui->Grid_Rules->setHorizontalHeaderLabels({tr("优先级"), tr("字段"), tr("关键词"),
                                               tr("账目"), tr("项目")});
    ui->Grid_Rules->horizontalHeader()->setStretchLastSection(true);
    ui->Grid_CategoryChoices->setColumnCount(4);
    ui->Grid_CategoryChoices->setHorizontalHeaderLabels({tr("软件"), tr("账目"), tr("类别"), tr("项目")});
    ui->Grid_CategoryChoices->horizontalHeader()->setStretchLastSection(true);
    ui->Grid_CategoryChoices->verticalHeader()->hide();
    connect(ui->Btn_AddRule, &QPushButton::clicked, this, guarded([this] { Btn_AddRuleClick(); }));
    connect(ui->Btn_DeleteRule, &QPushButton::clicked, this, guarded([this] { Btn_DeleteRuleClick(); }));
    connect(ui->Btn_ForgetCategory, &QPushButton::clicked, this, guarded([this] { Btn_ForgetCategoryClick(); }));
    connect(ui->Btn_OK, &QPushButton::clicked, this, guarded([this] { Btn_OKClick(); }));
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    showRules();
    showCategoryChoices();
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
TImportRulesFm::~TImportRulesFm() = default;

void TImportRulesFm::showRules() {
    const QList<ItemRule> rules = importer_.rules();
    ui->Grid_Rules->setRowCount(int(rules.size()));
    for (int row = 0; row < rules.size(); ++row) {
        const ItemRule& rule = rules.at(row);
        const QStringList cells = {QString::number(rule.priority), fieldNames().at(int(rule.field)), rule.keyword,
                                   importLedgerText(rule.ledger), rule.xiangmu};
        for (int column = 0; column < ColumnCount; ++column)
            ui->Grid_Rules->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

// Grid row n shows categoryChoices_ entry n. Forgetting relies on this, so sorting the grid alone
// would make it take the wrong entry.
void TImportRulesFm::showCategoryChoices() {
    categoryChoices_ = importer_.categoryChoices();
    ui->Grid_CategoryChoices->setRowCount(int(categoryChoices_.size()));
    for (int row = 0; row < categoryChoices_.size(); ++row) {
        const CategoryChoice& choice = categoryChoices_.at(row);
        const QStringList cells = {otherProgramName(choice.source), importLedgerText(choice.ledger), choice.category,
                                   choice.xiangmu};
        for (int column = 0; column < cells.size(); ++column)
            ui->Grid_CategoryChoices->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    ui->Grid_CategoryChoices->resizeColumnsToContents();
    ui->Btn_ForgetCategory->setEnabled(!categoryChoices_.isEmpty());
}

void TImportRulesFm::Btn_ForgetCategoryClick() {
    const int row = ui->Grid_CategoryChoices->currentRow();
    // currentRow is -1 when no cell is current.
    if (row < 0) return;
    // Taken from the list and the grid together, which keeps the later rows aligned.
    forgotten_ << categoryChoices_.takeAt(row);
    ui->Grid_CategoryChoices->removeRow(row);
    ui->Btn_ForgetCategory->setEnabled(!categoryChoices_.isEmpty());
}

void TImportRulesFm::Btn_AddRuleClick() {
    const int row = ui->Grid_Rules->rowCount();
    ui->Grid_Rules->insertRow(row);
    // The row count was read before the insertion, so a fourth rule gets row 3 and priority 40.
    // Keyword and item start empty, and readRules refuses the rule until both are filled.
    const QStringList cells = {QString::number((row + 1) * 10), fieldNames().first(), QString(),
                               tr("支出"), QString()};
    for (int column = 0; column < ColumnCount; ++column)
        ui->Grid_Rules->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    ui->Grid_Rules->setCurrentCell(row, Keyword);
}

void TImportRulesFm::Btn_DeleteRuleClick() {
    const int row = ui->Grid_Rules->currentRow();
    if (row >= 0) ui->Grid_Rules->removeRow(row);
}

// Stops at the first bad row, with the earlier rows already appended, so the caller must discard
// the list on false.
bool TImportRulesFm::readRules(QList<ItemRule>& rules) {
    for (int row = 0; row < ui->Grid_Rules->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = ui->Grid_Rules->item(row, column);
            // A cell without an item reads as empty text.
            return item ? item->text().trimmed() : QString();
        };
        ItemRule rule;
        bool numeric = false;
        rule.priority = text(Priority).toInt(&numeric);
        // An unknown name gives -1, refused below before the cast to Field.
        const int field = int(fieldNames().indexOf(text(Field)));
        const QString ledger = text(Ledger);
        rule.keyword = text(Keyword);
        rule.xiangmu = text(Item);
        if (!numeric || field < 0 || (ledger != tr("支出") && ledger != tr("收入")) ||
            rule.keyword.isEmpty() || rule.xiangmu.isEmpty()) {
            Dialogs::information(
                windowTitle(),
                tr("第 %1 条规则不完整：优先级写数字，字段写“交易对方”“商品说明”或“交易分类”，"
                   "账目写“支出”或“收入”，关键词和项目不能为空。")
                    .arg(row + 1));
            return false;
        }
        rule.field = ItemRule::Field(field);
        // Only the two ledger texts get this far, so anything but income is payout.
        rule.ledger = ledger == tr("收入") ? ImportLedger::Income : ImportLedger::Payout;
        rules << rule;
    }
    return true;
}

void TImportRulesFm::Btn_OKClick() {
    QList<ItemRule> rules;
    // On refusal the dialog stays open, with the grid edits and forgotten_ kept for another try.
    if (!readRules(rules)) return;
    importer_.saveRules(rules, forgotten_);
    accept();
}

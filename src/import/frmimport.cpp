#include "import/frmimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "common/budgetnotice.h"
#include "data/bills/missingnames.h"
#include "data/bills/otherledgers.h"
#include "data/engine/numbers.h"
#include "import/frmimportprofile.h"
#include "import/frmimportrules.h"
#include "import/importpreview.h"
#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmimport.h"

namespace {

QString caption() { return QCoreApplication::translate("TImportFm", "导入账单"); }

}  // namespace

TImportFm::TImportFm(TConnection* connection, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TImportFm>()), importer_(connection) {
    ui->setupUi(this);
    model_ = new ImportPreviewModel(this);
    delegate_ = new ChoiceDelegate(this);
    ui->Grid_Preview->setModel(model_);
    // The headings whole while no file is chosen yet (a bill's rows widen them later).
    ui->Grid_Preview->resizeColumnsToContents();
    ui->Grid_Preview->setItemDelegate(delegate_);
    ui->Grid_Preview->verticalHeader()->hide();
    ui->Grid_Preview->horizontalHeader()->setStretchLastSection(true);
    ui->Grid_Imports->setColumnCount(6);
    ui->Grid_Imports->setHorizontalHeaderLabels({tr("导入时间"), tr("文件"), tr("格式"),
                                                 tr("家庭成员"), tr("导入笔数"), tr("撤销时间")});
    ui->Grid_Imports->verticalHeader()->hide();
    ui->Grid_Imports->horizontalHeader()->setStretchLastSection(true);
    fillChoices();
    connectHandlers();
    showImports();
    showTotals();
}

// Defined here because unique_ptr needs the complete Ui::TImportFm to delete it, and the header
// only declares that type.
TImportFm::~TImportFm() = default;

void TImportFm::fillChoices() {
    // A ledger new to its household knows nobody yet: the other program's payees are its people.
    ui->Chk_PersonFromPayee->setChecked(importer_.familyMembers().isEmpty());
    ui->Cmb_Profile->addItem(tr("自动识别"));
    ui->Cmb_Profile->addItems(importer_.profileNames());
    fillLists();
}

// The family and the items, read again after an import that created some; the member and the
// items chosen stay where the lists still hold them.
void TImportFm::fillLists() {
    const QSignalBlocker person(ui->Cmb_Person), payoutRest(ui->Cmb_PayoutRest), incomeRest(ui->Cmb_IncomeRest);
    const QString member = ui->Cmb_Person->currentText();
    ui->Cmb_Person->clear();
    ui->Cmb_Person->addItems(importer_.familyMembers());
    if (!member.isEmpty()) ui->Cmb_Person->setCurrentText(member);
    model_->setDefaultPerson(ui->Cmb_Person->currentText());
    const ItemChooser chooser = importer_.chooser();
    for (auto [combo, ledger] : {std::pair{ui->Cmb_PayoutRest, ImportLedger::Payout}, std::pair{ui->Cmb_IncomeRest, ImportLedger::Income}}) {
        combo->clear();
        combo->addItems(chooser.items(ledger));
        // The items the rest went under last time, else those whose names say "other".
        combo->setCurrentText(chooser.fallback(ledger));
    }
}

void TImportFm::connectHandlers() {
    connect(ui->Btn_Browse, &QPushButton::clicked, this, guarded([this] { Btn_BrowseClick(); }));
    connect(ui->Btn_Import, &QPushButton::clicked, this, guarded([this] { Btn_ImportClick(); }));
    connect(ui->Btn_Undo, &QPushButton::clicked, this, guarded([this] { Btn_UndoClick(); }));
    connect(ui->Btn_Rules, &QPushButton::clicked, this, guarded([this] { Btn_RulesClick(); }));
    connect(ui->Btn_NewProfile, &QPushButton::clicked, this, guarded([this] { Btn_NewProfileClick(); }));
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(model_, &ImportPreviewModel::planEdited, this, guarded([this] {
                // A choice for a category names it beside the rows it went for.
                ui->Grid_Preview->resizeColumnToContents(ImportPreviewModel::Basis);
                showTotals();
            }));
    // A new profile reads the file anew; a new item for the rest decides the same rows anew,
    // keeping what the user set by hand.
    connect(ui->Cmb_Profile, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!file_.isEmpty()) openFile(file_);
            }));
    connect(ui->Cmb_Person, &QComboBox::currentTextChanged, model_, &ImportPreviewModel::setDefaultPerson);
    connect(ui->Chk_PersonFromPayee, &QCheckBox::toggled, this, guarded([this] {
                if (read_.ok()) planRows(KeepEdits::Yes);
            }));
    for (QComboBox* rest : {ui->Cmb_PayoutRest, ui->Cmb_IncomeRest})
        connect(rest, &QComboBox::currentIndexChanged, this, guarded([this] {
                    if (read_.ok()) planRows(KeepEdits::Yes);
                }));
}

BillReadResult TImportFm::readWithPassword(const QString& path) {
    BillReadOptions options;
    ColumnProfile profile;
    if (ui->Cmb_Profile->currentIndex() > 0) {
        profile = importer_.profile(ui->Cmb_Profile->currentText());
        options.profile = &profile;
    }
    const auto askPassword = [](const QString& message) { return Dialogs::password(caption(), message); };
    BillReadResult read = readImportFile(path, options, askPassword);
    if (read.status == BillReadResult::Status::NeedsDateOrder) {
        const bool monthFirst = Dialogs::question(caption(), read.message + QLatin1Char('\n') +
                                                                 tr("选“是”按“月/日/年”读取，选“否”按“日/月/年”读取。"),
                                                  Dialogs::Answer::Yes) == Dialogs::Answer::Yes;
        options.dateOrder = monthFirst ? QifDateOrder::MonthFirst : QifDateOrder::DayFirst;
        read = readImportFile(path, options, askPassword);
    }
    return read;
}

void TImportFm::openFile(const QString& path) {
    BusyCursor busy;
    file_ = path;
    ui->Edit_File->setText(QDir::toNativeSeparators(path));
    const BillReadResult read = readWithPassword(path);
    if (!read.ok()) {
        clearPreview(tr("无法读取"));
        Dialogs::information(caption(), read.message);
        return;
    }
    read_ = read;
    QString format = billFormatName(read_.format);
    if (!read_.innerName.isEmpty()) format += tr("（压缩包内的 %1）").arg(read_.innerName);
    ui->Lbl_Format->setText(tr("%1，%2 行").arg(format).arg(read_.rows.size()));
    ui->Lbl_Warnings->setText(read_.warnings.join(QLatin1Char('\n')));
    planRows(KeepEdits::No);
}

// Returns the window to the state without a bill. The model is detached along with the reset of
// plan_ and chooser_, and showTotals then finds no rows and disables the import button.
void TImportFm::clearPreview(const QString& formatText) {
    read_ = BillReadResult();
    chooser_.reset();
    plan_ = ImportPlan();
    model_->setPlan(nullptr, nullptr);
    ui->Lbl_Format->setText(formatText);
    ui->Lbl_Warnings->clear();
    showTotals();
}

void TImportFm::planRows(KeepEdits keep) {
    chooser_.emplace(importer_.chooser(read_.format));
    chooser_->setFallback(ImportLedger::Payout, ui->Cmb_PayoutRest->currentText());
    chooser_->setFallback(ImportLedger::Income, ui->Cmb_IncomeRest->currentText());
    plan_ = importer_.plan(QFileInfo(file_).absoluteFilePath(), read_, *chooser_, ui->Chk_PersonFromPayee->isChecked());
    model_->setPlan(&plan_, &*chooser_, keep == KeepEdits::Yes);
    fitPreviewColumns();
    showTotals();
}

// The grid fits a column to the rows about those in sight only. Further down a long file the
// rows differ (line numbers of more digits, the accounts of bank movements), so rows spread
// over the whole file are measured too: a few hundred, whatever the file's size.
void TImportFm::fitPreviewColumns() {
    QTableView* grid = ui->Grid_Preview;
    grid->resizeColumnsToContents();
    constexpr int kSpread = 200;
    const int rows = model_->rowCount();
    if (rows <= kSpread) return;
    const int gridLine = grid->showGrid() ? 1 : 0;
    for (int column = 0; column < model_->columnCount(); ++column) {
        int width = grid->columnWidth(column);
        for (int i = 0; i <= kSpread; ++i) {
            const int row = int(qint64(rows - 1) * i / kSpread);
            width = qMax(width, grid->sizeHintForIndex(model_->index(row, column)).width() + gridLine);
        }
        grid->setColumnWidth(column, width);
    }
}

void TImportFm::showTotals() {
    const int payouts = plan_.count(ImportLedger::Payout);
    const int incomes = plan_.count(ImportLedger::Income);
    const int movements = plan_.count(ImportLedger::Bank);
    QString totals = tr("将导入：支出 %1 笔，共 %2 元；收入 %3 笔，共 %4 元")
                         .arg(payouts)
                         .arg(FloatToStr(plan_.total(ImportLedger::Payout)))
                         .arg(incomes)
                         .arg(FloatToStr(plan_.total(ImportLedger::Income)));
    if (movements > 0)
        totals += tr("；银行 %1 笔，存入 %2 元，取出 %3 元")
                      .arg(movements)
                      .arg(FloatToStr(plan_.total(ImportLedger::Bank, importDepositItem())))
                      .arg(FloatToStr(plan_.total(ImportLedger::Bank, importWithdrawalItem())));
    ui->Lbl_Totals->setText(totals);
    ui->Btn_Import->setEnabled(payouts + incomes + movements > 0);
    showMissingNames();
}

// The line under the preview names what 导入 would create. Years of another program's records
// may need dozens of names: the line names the first and counts them by kind, keeping the
// preview in sight; the tooltip lists them all.
void TImportFm::showMissingNames() {
    constexpr qsizetype kNamedOnTheLine = 6;
    const MissingNames missing = findMissingNames(importer_.connection(), plan_);
    ui->Lbl_Missing->setText(missing.isEmpty() ? QString() : tr("将新建：%1").arg(firstNamesThenCount(missing, kNamedOnTheLine)));
    ui->Lbl_Missing->setToolTip(missingNamesText(missing));
    ui->Lbl_Missing->setVisible(!missing.isEmpty());
}

// The first names with their rows, then, where there are more, how many of each kind in all.
QString TImportFm::firstNamesThenCount(const MissingNames& missing, qsizetype named) {
    QString names = missingNamesText(missing.mid(0, named));
    if (missing.size() > named) names += tr("……共 %1 项（%2）").arg(missing.size()).arg(missingKindsText(missing));
    return names;
}

// The question before names are created. A book of years may need hundreds: the question
// names the first and counts them all by kind, so that it stays on the screen with its buttons.
QString TImportFm::creationQuestion(const MissingNames& missing) {
    constexpr qsizetype kNamedInQuestion = 40;
    return tr("导入这些记录要先新建：%1。\n新建它们并导入吗？选“否”什么也不新建，也不导入。")
        .arg(firstNamesThenCount(missing, kNamedInQuestion));
}

void TImportFm::showImports() {
    const QList<ImportLogEntry> imports = importer_.imports();
    ui->Grid_Imports->setRowCount(int(imports.size()));
    for (int i = 0; i < imports.size(); ++i) {
        const ImportLogEntry& entry = imports.at(i);
        // The order must follow the headers set in the constructor, and Btn_UndoClick reads
        // columns 0, 1 and 5 by number. An import that stored 12 of 15 rows read shows "12 / 15".
        const QStringList cells = {entry.importedAt, QFileInfo(entry.file).fileName(), entry.format, entry.renyuan,
                                   QStringLiteral("%1 / %2").arg(entry.rowsStored).arg(entry.rowsRead), entry.undoneAt};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            // The id goes into each cell, so an undo can take it from whichever cell of the row is
            // selected.
            item->setData(Qt::UserRole, entry.id);
            item->setToolTip(entry.file);
            ui->Grid_Imports->setItem(i, column, item);
        }
    }
    ui->Grid_Imports->resizeColumnsToContents();
    // Enabled as soon as there is an import in the list, undone or not; Btn_UndoClick turns away
    // those already undone.
    ui->Btn_Undo->setEnabled(!imports.isEmpty());
}

void TImportFm::Btn_BrowseClick() {
    const QString path = Dialogs::openFile(caption(), file_, tr("账单文件|*.csv;*.xlsx;*.zip|其他软件的文件|*.qif;*.ofx;*.qfx;*.xhb;*.gnucash;*.mmb|所有文件|*"));
    if (!path.isEmpty()) openFile(path);
}

void TImportFm::Btn_ImportClick() {
    const QString person = ui->Cmb_Person->currentText();
    if (person.isEmpty() && plan_.needsPerson()) {
        Dialogs::information(caption(), tr("请先在“选项”中输入家庭成员，再选择这份账单属于谁。"));
        return;
    }
    // What the rows need and the lists lack is created with them, once the user has read the list.
    const MissingNames missing = findMissingNames(importer_.connection(), plan_);
    if (!missing.isEmpty() && Dialogs::question(caption(), creationQuestion(missing), Dialogs::Answer::Yes) != Dialogs::Answer::Yes)
        return;
    const int count = plan_.willImportCount();
    {
        BusyCursor busy;
        importer_.store(plan_, person, !missing.isEmpty());
    }
    const BudgetNotice::Written written = BudgetNotice::ofImport(plan_);
    ledgersChanged_ = true;
    if (!missing.isEmpty()) fillLists();
    showImports();
    planRows(KeepEdits::No);  // the rows just stored now show as imported, the rest as decided
    BudgetNotice::report(importer_.connection(), written);
    Dialogs::information(caption(), tr("已导入 %1 条记录。").arg(count));
}

void TImportFm::Btn_UndoClick() {
    const QList<QTableWidgetItem*> selected = ui->Grid_Imports->selectedItems();
    if (selected.isEmpty()) {
        Dialogs::information(caption(), tr("请先在导入记录中选择要撤销的一次导入。"));
        return;
    }
    const int row = selected.first()->row();
    if (!ui->Grid_Imports->item(row, 5)->text().isEmpty()) {
        Dialogs::information(caption(), tr("这次导入已经撤销过了。"));
        return;
    }
    const QString question =
        tr("撤销 %1 "
           "导入的“%2”？这次导入存入的记录将被删除（移到回收站），导入后改动过的记录会保留。")
            .arg(ui->Grid_Imports->item(row, 0)->text(), ui->Grid_Imports->item(row, 1)->text());
    if (Dialogs::question(caption(), question, Dialogs::Answer::No) != Dialogs::Answer::Yes) return;
    UndoOutcome outcome;
    {
        BusyCursor busy;
        outcome = importer_.undo(selected.first()->data(Qt::UserRole).toLongLong());
    }
    ledgersChanged_ = true;
    showImports();
    if (read_.ok()) planRows(KeepEdits::No);
    QString text = tr("已删除 %1 条记录。").arg(outcome.removed);
    if (outcome.removed > 0) text += tr("它们在回收站中，编辑 → 撤销删除 (Ctrl+Z) 可以一次全部还原。");
    if (outcome.missing > 0) text += tr("\n%1 条记录导入后已被删除。").arg(outcome.missing);
    if (!outcome.changed.isEmpty())
        text += tr("\n以下 %1 条记录导入后被改动过，已保留：\n").arg(outcome.changed.size()) +
                outcome.changed.join(QLatin1Char('\n'));
    Dialogs::information(caption(), text);
}

void TImportFm::Btn_RulesClick() {
    TImportRulesFm rules(importer_, this);
    if (rules.exec() == QDialog::Accepted && read_.ok()) planRows(KeepEdits::Yes);
}

void TImportFm::Btn_NewProfileClick() {
    TImportProfileFm profile(importer_, this);
    if (profile.exec() != QDialog::Accepted) return;
    // A profile saved under a name already in the list must not be added a second time.
    if (ui->Cmb_Profile->findText(profile.savedName()) < 0) ui->Cmb_Profile->addItem(profile.savedName());
    ui->Cmb_Profile->setCurrentText(profile.savedName());  // reads the file again through it
}

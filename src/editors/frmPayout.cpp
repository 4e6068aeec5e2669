/*
 * Handles payouts entered singly or as a batch, and sums a chosen month by day and item. Single
 * records go through TLedgerEditor; a batch shares one date and person over a grid of items, is
 * checked as a whole and then appended together. While a batch is open its contents can be copied
 * to a static record, from which a later view of the editor restores them. The daily table
 * remembers the year and month it was asked for, and printing, export names and drill-down use
 * that memory instead of the controls, which may have been changed since.
 */
#include "editors/frmPayout.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>
#include <QScopeGuard>

#include "common/budgetnotice.h"
#include "common/common.h"
#include "common/drilldown.h"
#include "common/reportoutput.h"
#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "data/ledger/ledgerstats.h"
#include "schedules/frmschedule.h"
#include "ui_frmPayout.h"

TPayoutFm* PayoutFm = nullptr;

namespace {

// Free functions have no tr() of the class, so these name the TPayoutFm context themselves and
// share its translations.
QString dateHeading() { return QCoreApplication::translate("TPayoutFm", "统计日期"); }
QString totalHeading() { return QCoreApplication::translate("TPayoutFm", "共计"); }
QString incompleteText() { return QCoreApplication::translate("TPayoutFm", "数据信息不全"); }
// Btn_AddMuchClick compares this with the text on Btn_Del to learn whether a record is being
// entered, so it must stay equal to the caption that button carries then.
QString cancelCaption() { return QCoreApplication::translate("TPayoutFm", "撤销"); }

// Characters as the database counts them for its column sizes.
int characters(const QString& text) { return int(text.toUcs4().size()); }

// A whole number typed or chosen as text; anything else is a conversion error.
int wholeNumber(const QString& text) {
    bool ok = false;
    // toInt leaves ok false for empty text and for text such as "12.5", so a month that was never
    // chosen throws instead of counting as 0. Spaces around the number are accepted, and "07"
    // gives 7.
    const int number = text.trimmed().toInt(&ok);
    if (!ok) throw ConvertErrors::notAnInteger(text);
    return number;
}

// Pictures come in pairs, enabled first and disabled next: index 2 takes pictures 2 and 3. An
// index past the end of the list gives a null pixmap, not a failed access.
QIcon pictureIcon(const QList<QPixmap>& pictures, int enabledIndex) {
    QIcon icon;
    icon.addPixmap(pictures.value(enabledIndex), QIcon::Normal);
    icon.addPixmap(pictures.value(enabledIndex + 1), QIcon::Disabled);
    return icon;
}

// A batch being typed when its view was handed back, for the next view of the editor on
// the same ledger: views are made afresh at every opening, while what the user typed
// must outlive them, as a single record being typed outlives them in its table.
struct KeptBatch {
    // A QPointer turns null when its object is destroyed, so a batch is not mistaken for one of a
    // later data module that happens to get the same address.
    QPointer<QObject> ledger;  // the data module it was typed against
    bool open = false;
    bool inFront = false;      // its tab was the one shown
    QString date;
    QString person;
    QList<QStringList> rows;   // every row's cells, the headings included
};

// One copy serves every view of the editor and lives until the program ends. It is held in memory
// only.
KeptBatch& keptBatch() {
    static KeptBatch kept;
    return kept;
}

}  // namespace

TPayoutFm::TPayoutFm(QWidget* parent) : TLedgerEditor(parent), ui(std::make_unique<Ui::TPayoutFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);

    ui->Img_payout->setPixmap(LedgerBadge(QColor(200, 80, 40), tr("支")));
    ui->Pnl_Left_Middle->setPanelEnabled(false);
    ui->PgCtrl->setCurrentWidget(ui->TabSheet1);

    ui->Splt_Payout->setHandleWidth(8);
    // The table keeps its height; the list below takes what the work area gains or loses.
    ui->Splt_Payout->setStretchFactor(0, 0);
    ui->Splt_Payout->setStretchFactor(1, 1);
    ui->Splt_Payout->setSizes({253, 241});

    for (TSpinEdit* year : {ui->SpEdit_Year, ui->SpEdit_Year_lst}) {
        year->setMin(1900);
        year->setMax(2100);
        year->setText(QStringLiteral("2006"));
    }
    ui->CmbBx_Month->setCurrentIndex(-1);
    ui->CmbBx_Month_lst->setCurrentIndex(-1);

    TStringGrid* daily = ui->StrGrd_PayoutDispaly;
    daily->setDefaultColWidth(50);
    daily->setColCount(2);
    daily->setRowCount(2);
    daily->setEditing(false);
    daily->setColSizing(true);
    connect(ui->Btn_Display, &QPushButton::clicked, this, guarded([this] { Btn_DisplayClick(); }));
    // Double duty of the table's cells: dailyCellRecords turns a column and row into search
    // criteria, or into nothing for headings and for the total column.
    DrillDown::attach(ui->StrGrd_PayoutDispaly, [this](int col, int row) { return dailyCellRecords(col, row); });
    connect(ui->Btn_PrintDays, &QPushButton::clicked, this, guarded([this] { Btn_PrintDaysClick(); }));

    setUpPictures();
    setUpLists();
    setUpBatch();
    setUpKeyboard();
    // At start-up the views come before the data module; they bind when first prepared.
    if (dataFm) bindData();
}

TPayoutFm::~TPayoutFm() = default;

// The buttons show pictures of their own that stay whatever the state, unlike the income
// editor's, which follow the state.
void TPayoutFm::setUpPictures() {
    const QList<QPixmap> pictures = LedgerButtonImages();
    ui->Btn_New->setIcon(pictureIcon(pictures, 0));
    ui->Btn_Edit->setIcon(pictureIcon(pictures, 2));
    ui->Btn_Del->setIcon(pictureIcon(pictures, 6));
    ui->Btn_Display->setIcon(QIcon(LedgerBadge(QColor(0, 60, 116), tr("显"), 16)));
    ui->Btn_AddMuch->setIcon(pictureIcon(pictures, 0));
    ui->Btn_SaveMuch->setIcon(pictureIcon(pictures, 4));
    ui->Btn_CancelMuch->setIcon(pictureIcon(pictures, 8));
    for (QPushButton* button : {ui->Btn_New, ui->Btn_Edit, ui->Btn_Del, ui->Btn_Display, ui->Btn_AddMuch,
                                ui->Btn_SaveMuch, ui->Btn_CancelMuch})
        button->setIconSize(QSize(16, 16));
}

void TPayoutFm::setUpLists() {
    ui->CmbBx_Riqi->setDataField(QStringLiteral("riqi"));
    ui->CmbBx_Renyuan->setDataField(QStringLiteral("renyuan"));
    ui->CmbBx_Xiangmu->setDataField(QStringLiteral("xiangmu"));
    ui->Edit_Jine->setDataField(QStringLiteral("jine"));
    ui->Memo_Beizhu->setDataField(QStringLiteral("beizhu"));

    TDBGrid* grid = ui->DbGrd_Income;
    addMonthListColumns(grid);

    TLedgerControls c;
    c.inputPanel = ui->Pnl_Left_Middle;
    c.btnNew = ui->Btn_New;
    c.btnEdit = ui->Btn_Edit;
    c.btnDel = ui->Btn_Del;
    // Goes with setUpPictures, which has already given these buttons their own fixed icons.
    c.buttonsUseImgLst = false;
    c.requiredInputs = {ui->CmbBx_Riqi, ui->CmbBx_Renyuan, ui->CmbBx_Xiangmu, ui->Edit_Jine};
    c.personCombo = ui->CmbBx_Renyuan;
    c.listGrid = grid;
    c.listTitle = tr("支出列表");
    c.radioAll = ui->Radio_Btn_all;
    c.filterInputs = {ui->SpEdit_Year, ui->CmbBx_Month};
    c.radioMonth = ui->Radio_Btn_Month;
    c.yearSpin = ui->SpEdit_Year;
    c.monthCombo = ui->CmbBx_Month;
    c.monthOrdering = {true, true, true};
    setupLedger(c);
    connect(ui->Btn_Recurring, &QPushButton::clicked, this, guarded([this] {
        MakeScheduleFromRecord(this, Schedules::Ledger::Payout, dataFm->Tbl_Payout);
    }));
}

void TPayoutFm::setUpKeyboard() {
    // The memo's Tab moves on to the buttons instead of writing a tab character.
    ui->Memo_Beizhu->setTabChangesFocus(true);
    // The date edit takes the focus in its text box, so that box is what the order names.
    const QList<QWidget*> order{ui->CmbBx_Riqi->lineEdit(), ui->CmbBx_Renyuan, ui->CmbBx_Xiangmu,
                                ui->Edit_Jine,   ui->Memo_Beizhu,   ui->Btn_New,
                                ui->Btn_Edit,    ui->Btn_Del,       ui->SpEdit_Year_lst,
                                ui->CmbBx_Month_lst, ui->Btn_Display, ui->Btn_PrintDays, ui->StrGrd_PayoutDispaly,
                                ui->Radio_Btn_all, ui->Radio_Btn_Month, ui->SpEdit_Year,
                                ui->CmbBx_Month, ui->DbGrd_Income};
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // The batch inputs form a chain of their own. Btn_AddMuch comes last because it is disabled
    // while a batch is open and is the only one of the three batch buttons enabled when none is.
    const QList<QWidget*> batchOrder{ui->Cmb_Date->lineEdit(), ui->Cmb_Renyuan, ui->StrGrd_AddMuch,
                                     ui->Btn_SaveMuch, ui->Btn_CancelMuch, ui->Btn_AddMuch};
    for (qsizetype i = 1; i < batchOrder.size(); ++i) QWidget::setTabOrder(batchOrder[i - 1], batchOrder[i]);
    // Tab reaches the buttons; Space or Enter presses the one that has the focus.
    for (QPushButton* button :
         {ui->Btn_Display, ui->Btn_PrintDays, ui->Btn_AddMuch, ui->Btn_SaveMuch, ui->Btn_CancelMuch}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(true);
    }
}

void TPayoutFm::setUpBatch() {
    TEntryGrid* grid = ui->StrGrd_AddMuch;
    grid->setColCount(3);
    // Row 0 holds the headings and row 1 is the first entry row; Btn_AddMuchClick adds rows to
    // suit the number of items.
    grid->setRowCount(2);
    grid->setColWidths(0, 60);
    grid->setColWidths(1, 56);
    grid->setColWidths(2, 66);
    grid->setEditing(true);
    grid->setColSizing(true);
    // A long item name must not push 金额 and 备注 out of view.
    grid->setFixedColElided(true);
    // Column 1 is the amount; column 0 holds the item name and column 2 the note.
    grid->setEntryColumn(1);
    ui->Pnl_MuchMiddle->setPanelEnabled(false);
    setBatchOpen(false);
    connect(ui->Btn_AddMuch, &QPushButton::clicked, this, guarded([this] { Btn_AddMuchClick(); }));
    connect(ui->Btn_SaveMuch, &QPushButton::clicked, this, guarded([this] { Btn_SaveMuchClick(); }));
    connect(ui->Btn_CancelMuch, &QPushButton::clicked, this, guarded([this] { Btn_CancelMuchClick(); }));
}

void TPayoutFm::bindData() {
    // The base class gets the table and the list query, each with its data source, before the
    // inputs are attached to the table's source.
    setLedgerData(dataFm->Tbl_Payout, dataFm->Ds_payout, dataFm->QryPayoutData,
                  dataFm->DsPayoutData);
    ui->CmbBx_Riqi->setDataSource(dataFm->Ds_payout);
    ui->CmbBx_Renyuan->setDataSource(dataFm->Ds_payout);
    ui->CmbBx_Xiangmu->setDataSource(dataFm->Ds_payout);
    ui->Edit_Jine->setDataSource(dataFm->Ds_payout);
    ui->Memo_Beizhu->setDataSource(dataFm->Ds_payout);
    ui->DbGrd_Income->setDataSource(dataFm->Ds_payout);
}

void TPayoutFm::FirstRunSteps() {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    setProgress(40);
    // CopyText counts from 1: out of "2024-03-09", position 1 and length 4 give "2024", and
    // position 6 and length 2 below give "03".
    ui->SpEdit_Year_lst->setText(CopyText(today, 1, 4));
    setProgress(50);
    ui->CmbBx_Month_lst->setCurrentText(CopyText(today, 6, 2));

    setProgress(60);
    TDBComboBox* people = ui->Cmb_Renyuan;
    // The text is saved and put back around clear(), so a person already entered stays while the
    // list is refilled.
    const QString shown = people->text();
    people->clear();
    people->setText(shown);
    setProgress(70);
    people->addItems(TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm")));

    setProgress(80);
    fillDisplayedItems(dataFm->Qry_Payout_Xiangmu, QStringLiteral("payout_option"), ui->CmbBx_Xiangmu);
    setProgress(90);
    ui->CmbBx_Xiangmu->setText(dataFm->Tbl_Payout->FieldByName(QStringLiteral("xiangmu"))->AsString());
    // Comes after the person list has been refilled, so that the person and the rows of a kept
    // batch are written last and nothing above overwrites them.
    takeUpKeptBatch();
}

// ---- the per-day table ----

void TPayoutFm::Btn_DisplayClick() { Payout_stat(); }

void TPayoutFm::recordShown() {
    // Moves the daily table to the month of the table's current record and recomputes it,
    // replacing the year and month chosen there. A record without a readable date leaves the table
    // as it is.
    const QDate date = QDate::fromString(dataFm->Tbl_Payout->FieldByName(QStringLiteral("riqi"))->AsString(),
                                         QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return;
    ui->SpEdit_Year_lst->setText(QString::number(date.year()));
    // TwoDigits makes March "03", the same form FirstRunSteps cuts out of today's date.
    ui->CmbBx_Month_lst->setCurrentText(TwoDigits(date.month()));
    Payout_stat();
}

QString TPayoutFm::exportName(const QWidget* grid) const {
    // Only the daily table gets a name of its own, such as 每日支出-2024-03; any other grid is named
    // by the base class.
    if (grid != ui->StrGrd_PayoutDispaly) return TLedgerEditor::exportName(grid);
    return dailyMonth_.isEmpty() ? tr("每日支出") : tr("每日支出-") + dailyMonth_;
}

void TPayoutFm::Btn_PrintDaysClick() {
    // Empty until a month has been asked for, and emptied again when the ledger holds no payouts.
    if (dailyPeriod_.isEmpty()) {
        Dialogs::information(tr("打印"), tr("没有可打印的每日支出：请先选择年份和月份，再按“显示”。"));
        return;
    }
    // The heading uses the remembered period, so a year or month picked after the computation does
    // not change what the printout says it shows.
    PreviewGrid(ui->StrGrd_PayoutDispaly, tr("按天显示支出列表"), dailyPeriod_);
}

void TPayoutFm::Payout_stat() {
    BusyCursor busy;
    setStatusText(tr("正在计算,请稍等..."));
    // However the computation ends, the panes do not stay busy.
    const auto done = qScopeGuard([] {
        setStatusText(tr("就绪"));
        setProgress(100);
    });
    TStringGrid* grid = ui->StrGrd_PayoutDispaly;
    // With an empty ledger the remembered month is dropped too, so printing is refused and no cell
    // leads to records.
    if (dataFm->Tbl_Payout->IsEmpty()) {
        ShowNoData(grid, 2, 2);
        dailyPeriod_.clear();
        dailyMonth_.clear();
        return;
    }
    setProgress(5);
    ResetGrid(grid);
    dailyPeriod_ = tr("%1年%2月").arg(ui->SpEdit_Year_lst->text(), ui->CmbBx_Month_lst->currentText());
    dailyMonth_ = ui->SpEdit_Year_lst->text() + QLatin1Char('-') + ui->CmbBx_Month_lst->currentText();
    const int month = wholeNumber(ui->CmbBx_Month_lst->currentText());
    const int year = wholeNumber(ui->SpEdit_Year_lst->text());
    const int days = DaysInMonth(year, static_cast<unsigned short>(month));
    // One heading row, one row per day and one total row: a month of 30 days needs 32 rows, with
    // the total in row 31.
    grid->setRowCount(days + 2);
    grid->setColCount(2);
    grid->setColWidths(0, 100);
    grid->setCells(0, 0, dateHeading());
    grid->setCells(0, days + 1, totalHeading());
    const QStringList items = TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu"));
    // Without items only the date column's two headings are written. Returning here also matters
    // because writeDailyTable divides by the number of items.
    if (items.isEmpty()) return;
    writeDailyTable(items, days);
    setProgress(100);
    Timer1->setEnabled(true);
    // writeDailyTable has set the column count by now. With 3 items there are 5 columns: the date
    // in 0, the items in 1 to 3 and this total in 4. The sums come after it, once every day cell
    // is filled.
    grid->setCells(int(items.size()) + 1, 0, totalHeading());
    FillGridTotals(grid);
}

std::optional<TFindCriteria> TPayoutFm::dailyCellRecords(int col, int row) const {
    const TStringGrid* grid = ui->StrGrd_PayoutDispaly;
    // The remembered "2024-03" becomes the first of March. When no month is remembered the text is
    // just "-01", which is no valid date, and no records are offered.
    const QDate month = QDate::fromString(dailyMonth_ + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // An item's day, or its 共计 for the month; the 共计 column adds the listed items only.
    if (!month.isValid() || col < 1 || col >= grid->ColCount() - 1 || row < 1 || row >= grid->RowCount())
        return std::nullopt;
    const QString item = grid->Cells(col, 0);
    // The last row is the item's total, so it stands for the whole month, not for a day.
    if (row == grid->RowCount() - 1) return DrillDown::ledgerInMonth(TLedgerKind::Payout, month, item);
    // Row 1 is the first of the month, hence the minus one: row 9 adds 8 days and gives the 9th.
    // That day serves as both ends of the range.
    const QDate day = month.addDays(row - 1);
    return DrillDown::ledgerBetween(TLedgerKind::Payout, day, day, item);
}

void TPayoutFm::writeDailyTable(const QStringList& items, int days) {
    TStringGrid* grid = ui->StrGrd_PayoutDispaly;
    const QString yearText = ui->SpEdit_Year_lst->text();
    const QString monthText = ui->CmbBx_Month_lst->currentText();
    // One call fetches the sums for all items and days, so the loops below only write cells. The
    // result counts from 0 while the grid has headings in row and column 0: cell (2, 5) shows
    // sums[1][4].
    const std::vector<LedgerStats::DaySums> sums =
        LedgerStats::scanPayoutDays(dataFm->Connect_Data, items, yearText, monthText, days);
    const int m = int(items.size());
    grid->setColCount(m + 2);
    for (int d = 1; d <= days; ++d)
        grid->setCells(0, d, tr("%1年%2月%3日").arg(yearText, monthText, TwoDigits(d)));
    // Integer division keeps the progress at or below 100: 10 items give steps of 9, from 5 up to
    // 95. With more than 95 items the step is 0 and the bar waits at 5 until Payout_stat finishes.
    const int step = 95 / m;
    int percent = 5;
    for (int c = 1; c <= m; ++c) {
        percent += step;
        setProgress(percent);
        grid->setCells(c, 0, items.at(c - 1));
        for (int d = 1; d <= days; ++d) grid->setCells(c, d, FloatToStr(sums[c - 1][d - 1].value()));
    }
}

// ---- the batch ----

void TPayoutFm::setBatchOpen(bool open) {
    ui->Pnl_MuchMiddle->setPanelEnabled(open);
    // The state of this button is also the mark that a batch is open: keepBatch reads it, so
    // setBatchOpen has to be called before keepBatch.
    ui->Btn_SaveMuch->setEnabled(open);
    ui->Btn_CancelMuch->setEnabled(open);
    ui->Btn_AddMuch->setEnabled(!open);
}

void TPayoutFm::writeBatchHeadings() {
    TStringGrid* grid = ui->StrGrd_AddMuch;
    grid->setCells(0, 0, tr("项目"));
    grid->setCells(1, 0, tr("金额"));
    grid->setCells(2, 0, tr("备注"));
}

void TPayoutFm::Btn_AddMuchClick() {
    BusyCursor busy;
    // A record the first tab is adding or modifying is dropped by its own cancel.
    if (ui->Btn_Del->text() == cancelCaption()) ui->Btn_Del->click();
    setBatchOpen(true);
    TStringGrid* grid = ui->StrGrd_AddMuch;
    grid->setColCount(3);
    grid->setRowCount(2);
    writeBatchHeadings();

    TQuery* items = dataFm->Qry_Payout_Xiangmu;
    // The query is shared with FirstRunSteps, which passes it along to fill the item combo. It is
    // therefore closed and given its whole text anew, and each new batch sees the items now marked
    // for display.
    items->Close();
    items->SQL_Clear();
    items->SQL_Add(QStringLiteral("select * from payout_option where display=True"));
    items->Open();
    const QStringList names = QueryColumnToList(items, QStringLiteral("xiangmu"));
    // With no items the grid keeps its single entry row with an empty name, which is how
    // Btn_SaveMuchClick recognises that there is nothing to save.
    if (!names.isEmpty()) {
        grid->setRowCount(int(names.size()) + 1);
        for (int row = 1; row <= names.size(); ++row) grid->setCells(0, row, names.at(row - 1));
    }
    // The batch is kept from the moment it opens, before anything is typed; cmdCloseClick replaces
    // this copy with the latest contents.
    keepBatch();
    ui->Cmb_Date->lineEdit()->setFocus();
}

// All or nothing: every row is read and checked before anything is written, and the records
// are written in one transaction. Whatever stops the save leaves the batch open with what
// the user typed, to be corrected and saved again.
void TPayoutFm::Btn_SaveMuchClick() {
    BusyCursor busy;
    TEntryGrid* grid = ui->StrGrd_AddMuch;
    // Text still in the cell editor is not yet in the grid, so it is committed before any cell is
    // read.
    grid->commitEditor();
    if (grid->Cells(0, 1).isEmpty()) {
        // No payout item is offered: there is nothing to save.
        clearBatch();
        setBatchOpen(false);
        keepBatch();
        return;
    }
    // Only missing text is caught here; whether the date is valid and the person's name fits is
    // checked in batchRecords.
    if (ui->Cmb_Date->text().isEmpty() || ui->Cmb_Renyuan->text().isEmpty()) {
        Dialogs::showMessage(incompleteText());
        return;
    }
    // Read first, so that an amount that is no number stops the save with its row named.
    const QList<double> amounts = batchAmounts();
    if (!GridHasAmounts(grid)) {
        Dialogs::showMessage(incompleteText());
        return;
    }
    // The last step that can reject what was typed. It throws while the table is still untouched.
    const QList<QVariantHash> records = batchRecords(amounts);
    dataFm->Tbl_Payout->AppendRecords(records);
    // Stored: the batch is gone before anything else may fail, so no second press can store
    // it twice.
    clearBatch();
    setBatchOpen(false);
    // As the batch is now closed, this only empties the kept copy, so a reopened editor does not
    // bring back rows already stored.
    keepBatch();
    ui->Btn_AddMuch->setFocus();
    rereadList();
    BudgetNotice::report(dataFm->Connect_Data, BudgetNotice::ofRecords(records));
}

void TPayoutFm::recordSaved() {
    const TTable* payouts = dataFm->Tbl_Payout;
    // Gives a single saved record the same budget notice a batch gets, with one pair of date and
    // item read from the table's current record.
    const QDate date = QDate::fromString(payouts->FieldByName(QStringLiteral("riqi"))->AsString(), Qt::ISODate);
    BudgetNotice::report(dataFm->Connect_Data, {{date, payouts->FieldByName(QStringLiteral("xiangmu"))->AsString()}});
}

void TPayoutFm::Btn_CancelMuchClick() {
    ui->StrGrd_AddMuch->commitEditor();
    // The question is asked only when an amount would be lost; a date, person or note alone is
    // dropped without asking. Any answer but Yes leaves the batch open.
    if (batchHasAmounts() &&
        Dialogs::question(tr("确认"), tr("放弃这个批量吗？已填写的金额不会保存。"),
                          Dialogs::Answer::No) != Dialogs::Answer::Yes)
        return;
    clearBatch();
    setBatchOpen(false);
    keepBatch();
    ui->Btn_AddMuch->setFocus();
}

bool TPayoutFm::batchHasAmounts() const {
    const TStringGrid* grid = ui->StrGrd_AddMuch;
    for (int row = 1; row < grid->RowCount(); ++row)
        if (!grid->Cells(1, row).trimmed().isEmpty()) return true;
    return false;
}

void TPayoutFm::cmdCloseClick() {
    // Order matters: the open cell is committed, the batch is copied, and only then may another
    // view take the copy over. The base class closes last, after the inputs have been read.
    ui->StrGrd_AddMuch->commitEditor();
    keepBatch();
    // Reopened from itself, the editor's new view was prepared before this one was handed
    // back: it takes up the batch now, with what was typed since.
    if (PayoutFm && PayoutFm != this) PayoutFm->takeUpKeptBatch();
    TLedgerEditor::cmdCloseClick();
}

void TPayoutFm::keepBatch() {
    KeptBatch& kept = keptBatch();
    // Starts from a blank copy, so calling this with no open batch forgets the former one.
    kept = KeptBatch();
    if (!ui->Btn_SaveMuch->isEnabled()) return;
    kept.ledger = dataFm;
    kept.open = true;
    kept.inFront = ui->PgCtrl->currentWidget() == ui->TabSheet2;
    kept.date = ui->Cmb_Date->text();
    kept.person = ui->Cmb_Renyuan->text();
    const TStringGrid* grid = ui->StrGrd_AddMuch;
    // Row 0 goes along as well, so the rows return to the same positions.
    for (int row = 0; row < grid->RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->ColCount(); ++col) cells << grid->Cells(col, row);
        kept.rows << cells;
    }
}

void TPayoutFm::takeUpKeptBatch() {
    const KeptBatch& kept = keptBatch();
    // Nothing is restored when no batch was open, when its data module is gone, or when another
    // one is in use now.
    if (!kept.open || !kept.ledger || kept.ledger != dataFm) return;
    TStringGrid* grid = ui->StrGrd_AddMuch;
    grid->setColCount(3);
    // Never fewer than 2 rows, the headings and one entry row, as in a fresh grid.
    grid->setRowCount(std::max<int>(2, int(kept.rows.size())));
    for (int row = 0; row < kept.rows.size(); ++row)
        for (int col = 0; col < kept.rows[row].size() && col < 3; ++col) grid->setCells(col, row, kept.rows[row][col]);
    // The date returns as text, not as a QDate, so one that was only half typed is not lost.
    ui->Cmb_Date->setText(kept.date);
    ui->Cmb_Renyuan->setText(kept.person);
    // The items come from the kept rows and are not queried again, so amounts and notes stay
    // beside the names they were typed for.
    setBatchOpen(true);
    if (kept.inFront) ui->PgCtrl->setCurrentWidget(ui->TabSheet2);
}

QList<double> TPayoutFm::batchAmounts() const {
    const TStringGrid* grid = ui->StrGrd_AddMuch;
    QList<double> amounts;
    // Adds one number for each entry row, 0 for an empty cell, so that amounts[row - 1] belongs to
    // the given grid row. Leaving out empty rows would shift the amounts to other items.
    for (int row = 1; row < grid->RowCount(); ++row) {
        const QString text = grid->Cells(1, row);
        double amount = 0;
        // The item and the typed text are filled in by one arg call, so a "%3" inside an item name
        // is not taken for a placeholder.
        if (!text.isEmpty() && !TryStrToFloat(text, amount))
            throw EConvertError(tr("第%1行（%2）：金额“%3”不是数字")
                                    .arg(row)
                                    .arg(grid->Cells(0, row), text));
        amounts << amount;
    }
    return amounts;
}

QList<QVariantHash> TPayoutFm::batchRecords(const QList<double>& amounts) const {
    const TStringGrid* grid = ui->StrGrd_AddMuch;
    const TTable* payouts = dataFm->Tbl_Payout;
    const QString dateText = ui->Cmb_Date->text();
    const QDate date = ui->Cmb_Date->date();
    if (!date.isValid())
        throw EConvertError(tr("日期“%1”不是有效的日期（yyyy-MM-dd）").arg(dateText));
    const QString person = ui->Cmb_Renyuan->text();
    // The limits come from the table's own fields and are compared in code points, so a character
    // that takes two UTF-16 units in a QString counts once.
    const int personSize = payouts->FieldByName(QStringLiteral("renyuan"))->Size();
    if (characters(person) > personSize)
        throw EConvertError(tr("人员“%1”超过 %2 个字").arg(person).arg(personSize));
    const int itemSize = payouts->FieldByName(QStringLiteral("xiangmu"))->Size();
    const int noteSize = payouts->FieldByName(QStringLiteral("beizhu"))->Size();

    QList<QVariantHash> records;
    for (int row = 1; row < grid->RowCount(); ++row) {
        const double amount = amounts.value(row - 1);
        // Rows left empty or set to 0 make no record, so only the items with a payout have to be
        // filled in.
        if (amount == 0) continue;
        const QString item = grid->Cells(0, row);
        const QString note = grid->Cells(2, row);
        // Put before each row's error text, so the user can find the row: 第3行 is the third item,
        // as row 0 holds the headings.
        const QString where = tr("第%1行（%2）：").arg(row).arg(item);
        if (!IsStorableAmount(amount))
            throw EConvertError(where + AmountOutOfRangeText(grid->Cells(1, row)));
        if (characters(item) > itemSize)
            throw EConvertError(where + tr("项目超过 %1 个字").arg(itemSize));
        if (characters(note) > noteSize)
            throw EConvertError(where + tr("备注超过 %1 个字").arg(noteSize));
        // Every record repeats the batch's one date and person. An empty note is passed as a null
        // value, not as an empty string.
        records << QVariantHash{{QStringLiteral("riqi"), date.toString(QStringLiteral("yyyy-MM-dd"))},
                                {QStringLiteral("renyuan"), person},
                                {QStringLiteral("xiangmu"), item},
                                {QStringLiteral("jine"), amount},
                                {QStringLiteral("beizhu"), note.isEmpty() ? QVariant() : QVariant(note)}};
    }
    return records;
}

void TPayoutFm::clearBatch() {
    // Clears the inputs only. The callers follow it with setBatchOpen(false) and then keepBatch(),
    // which close the batch and drop its kept copy.
    ui->Cmb_Date->setText(QString());
    ui->Cmb_Renyuan->setText(QString());
    TStringGrid* grid = ui->StrGrd_AddMuch;
    // Every cell is blanked before the grid shrinks to 2 rows, so no old text is left in the rows
    // cut off.
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) grid->setCells(col, row, QString());
    grid->setColCount(3);
    grid->setRowCount(2);
    // The loop above blanked row 0 too, so the headings have to be written again.
    writeBatchHeadings();
}

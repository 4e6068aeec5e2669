/*
 * Turns the filter controls into a TFindCriteria, lists the newest matches in a grid and counts
 * and sums all matches on a second thread. Control changes lead to Search(), most through the
 * typingPause_ timer; it fills results_ on the view's connection, then hands the same criteria to
 * startTotals(). results_ is what the grid rows, OpenResult() and the "newest N listed" remark
 * refer to, so it is set before any of them. totalsRun_ holds the current count and stoppedRuns_
 * the earlier ones until their threads have ended. The period box and the two date boxes mirror
 * each other through CmbBx_PeriodChange() and showPeriod().
 */
#include "find/frmfind.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <atomic>

#include "common/common.h"
#include "common/gridexport.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/ledgerstats.h"
#include "data/engine/numbers.h"
#include "data/engine/table.h"
#include "kit/busycursor.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmfind.h"

TFindFm* FindFm = nullptr;
// Empty until set; OpenResult() then does nothing.
std::function<bool(TLedgerKind, qint64)> TFindFm::OpenRecord;
QDate (*TFindFm::Today)() = &QDate::currentDate;

namespace {

// The column order is shared by kWidths, rowTexts(), kPersonCol and kItemCol: change them
// together. The export writes these headings as its first row.
QStringList columnHeadings() {
    return {QCoreApplication::translate("TFindFm", "日期"),
            QCoreApplication::translate("TFindFm", "账本"),
            QCoreApplication::translate("TFindFm", "人员"),
            QCoreApplication::translate("TFindFm", "项目"),
            QCoreApplication::translate("TFindFm", "金额"),
            QCoreApplication::translate("TFindFm", "备注")};
}
const int kWidths[] = {80, 48, 70, 110, 90, 260};

// No value for empty or unreadable text, so a half-typed amount sets no limit, while a typed 0 is
// a real limit.
std::optional<double> amountOf(const QString& text) {
    double value = 0;
    if (text.trimmed().isEmpty() || !TryStrToFloat(text.trimmed(), value)) return std::nullopt;
    return value;
}

// Gives an invalid date unless the whole text reads: "2024-03" is invalid, "2024-03-05" is not.
QDate dateOf(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")); }

// Serves both the grid and the export. A hit without an amount gets an empty cell, not 0.
QStringList rowTexts(const TFindHit& hit) {
    return {hit.date,  LedgerCaption(hit.ledger), hit.person,
            hit.item,  hit.amount ? FloatToStr(*hit.amount) : QString(), hit.note};
}

constexpr int kPersonCol = 2, kItemCol = 3;

// A set, because showResults() looks up two names for each row it lists.
QSet<QString> namesIn(TTable* table, const char* field) {
    const QStringList names = TableColumnToList(table, QLatin1String(field));
    return QSet<QString>(names.begin(), names.end());
}

// The names the lists hold now; records keep the names they were entered with, so a name taken
// off a list since lives on in them. A bank movement's item is its kind, which no list holds.
struct ListedNames {
    // Read from the option tables when the struct is built; showResults() builds one per search,
    // so the marks follow changes made to the lists in between.
    QSet<QString> persons = namesIn(dataFm->Tbl_family_option, "xm");
    QSet<QString> incomeItems = namesIn(dataFm->Tbl_Income_Option, "xiangmu");
    QSet<QString> payoutItems = namesIn(dataFm->Tbl_Payout_option, "xiangmu");

    bool holdsPerson(const TFindHit& hit) const { return hit.person.isEmpty() || persons.contains(hit.person); }
    // An empty item counts as held, so a blank cell is not marked as missing from the list. The
    // other items are checked against their own ledger's list: a payout item found only among the
    // income items is still marked.
    bool holdsItem(const TFindHit& hit) const {
        if (hit.item.isEmpty() || hit.ledger == TLedgerKind::Bank) return true;
        return (hit.ledger == TLedgerKind::Income ? incomeItems : payoutItems).contains(hit.item);
    }
};

QString unlisted(const QString& name) { return QCoreApplication::translate("TFindFm", "%1（已不在列表中）").arg(name); }

}  // namespace

QString LedgerCaption(TLedgerKind ledger) {
    switch (ledger) {
    case TLedgerKind::Income: return QCoreApplication::translate("TFindFm", "收入");
    case TLedgerKind::Payout: return QCoreApplication::translate("TFindFm", "支出");
    case TLedgerKind::Bank: return QCoreApplication::translate("TFindFm", "银行");
    }
    return {};
}

TFindFm::TFindFm(QWidget* parent) : THostedView(parent), ui(std::make_unique<Ui::TFindFm>()) {
    ui->setupUi(this);
    setupView(ui->panChild, ui->cmdClose);
    FindFm = this;
    // The filters keep their own widths; the room left over stays at the line's end.
    for (QLabel* label : {ui->Lbl_Period, ui->Lbl_To, ui->Lbl_Amount, ui->Lbl_AmountTo, ui->Lbl_Person, ui->Lbl_Item, ui->Lbl_Card})
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    createResultGrid();

    // Each start() begins the 150 ms again, so a run of quick keystrokes ends in one search.
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(150);
    connect(&typingPause_, &QTimer::timeout, this, guarded([this] { Search(); }));
    const auto searchSoon = [this] { typingPause_.start(); };
    // textEdited comes from the user's typing only, not from setText(), so filling the boxes in
    // code starts no search by itself.
    connect(ui->Edt_Find, &QLineEdit::textEdited, this, searchSoon);
    for (QLineEdit* edit : {ui->Edt_From, ui->Edt_To, ui->Edt_MinAmount, ui->Edt_MaxAmount})
        connect(edit, &QLineEdit::textEdited, this, searchSoon);
    // The period box follows each keystroke at once; only the search waits for the pause.
    for (QLineEdit* edit : {ui->Edt_From, ui->Edt_To})
        connect(edit, &QLineEdit::textEdited, this, guarded([this] { showPeriod(); }));
    connect(ui->CmbBx_Person, &QComboBox::currentTextChanged, this, searchSoon);
    connect(ui->CmbBx_Item, &QComboBox::currentTextChanged, this, searchSoon);
    connect(ui->CmbBx_Card, &QComboBox::currentTextChanged, this, searchSoon);
    // activated, unlike currentIndexChanged, is not sent by setCurrentIndex(). For the period box
    // below this matters: showPeriod() can set its index without calling CmbBx_PeriodChange()
    // again.
    connect(ui->CmbBx_Ledger, &QComboBox::activated, this, guarded([this] { Search(); }));
    connect(ui->CmbBx_Period, &QComboBox::activated, this, guarded([this] { CmbBx_PeriodChange(); }));
    // Enter may come before the pause is over; searching first makes it open the newest match for
    // the text now in the box, not one from the previous list.
    connect(ui->Edt_Find, &QLineEdit::returnPressed, this, guarded([this] {
                if (typingPause_.isActive()) Search();
                if (!results_.isEmpty()) OpenResult(1);
            }));
    connect(ui->StrGrd_Result, &QAbstractItemView::activated, this,
            guarded([this] { OpenResult(ui->StrGrd_Result->Row()); }));
    connect(ui->Btn_Export, &QPushButton::clicked, this, guarded([this] { Btn_ExportClick(); }));
}

// The view's thread sets stop while the finder on the other thread reads it, hence the atomic. The
// run owns its QThread, which must not be destroyed while running, so a run has to be kept until
// its thread is finished.
struct TFindFm::TotalsRun {
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
};

// stopTotals() first moves the current run in with the stopped ones, so the loop waits for every
// thread left. The members, and the QThreads with them, are destroyed only after that.
TFindFm::~TFindFm() {
    stopTotals();
    for (const auto& run : stoppedRuns_) run->thread->wait();
    if (FindFm == this) FindFm = nullptr;
}

void TFindFm::createResultGrid() {
    TStringGrid* grid = ui->StrGrd_Result;
    grid->setAccessibleName(tr("查找结果"));
    grid->setColCount(int(columnHeadings().size()));
    // The heading and one empty row, the same least size that showResults() keeps.
    grid->setRowCount(2);
    grid->setFixedCols(0);
    for (int col = 0; col < columnHeadings().size(); ++col) {
        grid->setCells(col, 0, columnHeadings().at(col));
        grid->setColWidths(col, kWidths[col]);
    }
    AttachCsvExport(ui->panChild);
}

void TFindFm::FirstRun() {
    setProgress(30);
    fillChoices();
    setProgress(100);
    Timer1->start();
    ui->Edt_Find->setFocus();
}

void TFindFm::fillChoices() {
    // The empty first entry means no limit, as criteria() reads its text. Blank names are dropped
    // so that it stays the only empty one, and an item in both the income and the payout list
    // appears once.
    const auto fill = [](QComboBox* combo, QStringList names) {
        names.removeAll(QString());
        names.removeDuplicates();
        combo->clear();
        combo->addItem(QString());
        combo->addItems(names);
    };
    fill(ui->CmbBx_Person, TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm")));
    fill(ui->CmbBx_Item, TableColumnToList(dataFm->Tbl_Income_Option, QStringLiteral("xiangmu")) +
                             TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu")));
    // The accounts as the bank movements name them: "<bank>-<account number>".
    fill(ui->CmbBx_Card, TablePairToList(dataFm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh")));
}

TFindCriteria TFindFm::criteria() const {
    TFindCriteria criteria;
    criteria.text = ui->Edt_Find->text();
    // Index 0 means all ledgers; the others are cast straight to TLedgerKind, so the items must
    // stand in the order of its values. showCriteria() relies on the same match the other way
    // round.
    if (ui->CmbBx_Ledger->currentIndex() > 0) criteria.ledger = TLedgerKind(ui->CmbBx_Ledger->currentIndex());
    criteria.from = dateOf(ui->Edt_From->text());
    criteria.to = dateOf(ui->Edt_To->text());
    criteria.minAmount = amountOf(ui->Edt_MinAmount->text());
    criteria.maxAmount = amountOf(ui->Edt_MaxAmount->text());
    criteria.person = ui->CmbBx_Person->currentText().trimmed();
    criteria.item = ui->CmbBx_Item->currentText().trimmed();
    criteria.card = ui->CmbBx_Card->currentText().trimmed();
    return criteria;
}

// An invalid date or a missing amount becomes an empty box, which criteria() reads back as no
// limit.
void TFindFm::showCriteria(const TFindCriteria& wanted) {
    const auto dateText = [](QDate date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); };
    const auto amountText = [](std::optional<double> amount) { return amount ? FloatToStr(*amount) : QString(); };
    ui->Edt_Find->setText(wanted.text);
    ui->CmbBx_Ledger->setCurrentIndex(wanted.ledger ? int(*wanted.ledger) : 0);
    ui->Edt_From->setText(dateText(wanted.from));
    ui->Edt_To->setText(dateText(wanted.to));
    ui->Edt_MinAmount->setText(amountText(wanted.minAmount));
    ui->Edt_MaxAmount->setText(amountText(wanted.maxAmount));
    ui->CmbBx_Person->setEditText(wanted.person);
    ui->CmbBx_Item->setEditText(wanted.item);
    ui->CmbBx_Card->setEditText(wanted.card);
    // setText() sends no textEdited, so the period box has to be brought up to date here.
    showPeriod();
    // Setting the combo texts may have started typingPause_; Search() stops it, so the search runs
    // once.
    Search();
}

TFinder TFindFm::finder() const { return TFinder(TScanSource(dataFm->Connect_Data)); }

void TFindFm::Search() {
    // A pause still running would repeat this search when it ends.
    typingPause_.stop();
    BusyCursor busy;
    const TFindCriteria wanted = criteria();
    results_ = finder().first(wanted, kListed);
    showResults();
    // Comes before the return for blank criteria: otherwise the sums of the previous search could
    // still arrive and replace the prompt.
    stopTotals();
    if (wanted.isBlank()) {
        ui->Lbl_Totals->setText(tr("输入要查找的文字，或选择条件"));
        return;
    }
    ui->Lbl_Totals->setText(tr("正在统计…"));
    startTotals(wanted);
}

void TFindFm::showResults() {
    TStringGrid* grid = ui->StrGrd_Result;
    // The heading plus at least one row: 0 hits give 2 rows, 200 hits give 201.
    grid->setRowCount(int(std::max<qsizetype>(results_.size(), 1)) + 1);
    // Without hits the loop below writes nothing, so row 1 would go on showing a record of the
    // previous search.
    for (int col = 0; col < columnHeadings().size(); ++col) grid->setCells(col, 1, QString());
    const ListedNames listed;
    for (int row = 0; row < results_.size(); ++row) {
        const TFindHit& hit = results_.at(row);
        QStringList texts = rowTexts(hit);
        if (!listed.holdsPerson(hit)) texts[kPersonCol] = unlisted(hit.person);
        if (!listed.holdsItem(hit)) texts[kItemCol] = unlisted(hit.item);
        for (int col = 0; col < texts.size(); ++col) grid->setCells(col, row + 1, texts.at(col));
    }
    if (!results_.isEmpty()) grid->setCurrentCell(0, 1);
}

void TFindFm::showTotals(const TFindTotals& totals) {
    // A ledger without matches is left out of the line, so a search that finds only payouts names
    // only those.
    QStringList parts{tr("共 %1 条").arg(totals.count())};
    for (TLedgerKind ledger : {TLedgerKind::Income, TLedgerKind::Payout, TLedgerKind::Bank})
        if (totals.count(ledger) > 0)
            parts << tr("%1 %2 条，合计 %3")
                         .arg(LedgerCaption(ledger))
                         .arg(totals.count(ledger))
                         .arg(FloatToStr(totals.sum(ledger)));
    // Bank movements add up to a balance as the home page's bank table takes it: deposits less the rest.
    if (totals.count(TLedgerKind::Bank) > 0)
        parts << tr("余额 %1").arg(FloatToStr(LedgerStats::balanceShown({totals.bankDeposits, totals.bankOthers})));
    // With 250 matches and 200 listed the line ends by saying that the newest 200 are shown; with
    // 200 or fewer matches nothing is added.
    if (totals.count() > results_.size()) parts << tr("列出最新的 %1 条").arg(results_.size());
    ui->Lbl_Totals->setText(parts.join(tr("；")));
}

void TFindFm::startTotals(const TFindCriteria& criteria) {
    // The thread's function gets only the raw pointer: the run owns the thread, so a shared
    // pointer inside it would keep both alive in a circle. The pointer stays good because
    // totalsRun_ or stoppedRuns_ holds the run until its thread is finished.
    auto run = std::make_shared<TotalsRun>();
    // Taken here, on the view's thread, so that the other thread needs only this copy and not
    // dataFm's connection.
    const TReadHandle::Target target = TReadHandle::targetOf(dataFm->Connect_Data);
    QPointer<TFindFm> view(this);
    // The thread only reads on a handle of its own; what it found reaches the view through
    // the view's event queue, and only while this run is still the view's latest.
    run->thread.reset(QThread::create([run = run.get(), target, criteria, view] {
        TFindTotals totals;
        QString failure;
        try {
            TReadHandle handle(target);
            handle.mapFile();
            TFinder finder(handle);
            // Once stop is set, totals() ends by throwing EFindStopped, caught below.
            finder.setStop(&run->stop);
            totals = finder.totals(criteria);
        } catch (const EFindStopped&) {
            // Nothing is reported: stopTotals() has already taken this run out of totalsRun_, and
            // the label belongs to the newer search.
            return;
        } catch (const EDatabaseError& error) {
            // The error crosses to the view's thread as text; an empty text there means that the
            // totals are good.
            failure = error.message();
        }
        QMetaObject::invokeMethod(
            view, [run, view, totals, failure] {
                if (!view || view->totalsRun_.get() != run) return;
                // Its thread may not have ended yet: the run goes with the others to be collected.
                view->stoppedRuns_ << view->totalsRun_;
                // From here countingTotals() is false, for a failed count as well.
                view->totalsRun_.reset();
                if (failure.isEmpty())
                    view->showTotals(totals);
                else
                    view->ui->Lbl_Totals->setText(tr("无法统计：%1").arg(failure));
            },
            Qt::QueuedConnection);
    }));
    totalsRun_ = run;
    run->thread->start();
}

void TFindFm::stopTotals() {
    // A run is stopped, never waited for here; the view waits for its runs only when it goes.
    stoppedRuns_.removeIf([](const std::shared_ptr<TotalsRun>& run) { return run->thread->isFinished(); });
    if (!totalsRun_) return;
    // Only asks the thread to end. The run goes into stoppedRuns_ before totalsRun_ lets go of it,
    // so it is never without an owner while its thread may be running.
    totalsRun_->stop = true;
    stoppedRuns_ << totalsRun_;
    totalsRun_.reset();
}

namespace {

// The quick choices of CmbBx_Period, in the order of its items; the range shown comes after them.
enum PeriodChoice { AnyDate, ThisMonth, LastMonth, ThisYear, LastYear, RangeShown };

// The range in a few words: a whole month or year by its name, one day by its date.
QString rangeText(QDate from, QDate to) {
    // At least one of the two dates must be valid, as showPeriod() ensures before it asks.
    const auto date = [](QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); };
    if (from.isValid() && to.isValid()) {
        if (from == to) return date(from);
        // The last day is computed, so month lengths and leap years come out right: from
        // 2024-02-01, one month on and one day back is 2024-02-29, shown as 2024年02月.
        if (from.day() == 1 && to == from.addMonths(1).addDays(-1))
            return QCoreApplication::translate("TFindFm", "%1年%2月").arg(from.year()).arg(from.month(), 2, 10, QLatin1Char('0'));
        if (from == QDate(from.year(), 1, 1) && to == QDate(from.year(), 12, 31))
            return QCoreApplication::translate("TFindFm", "%1年").arg(from.year());
        return QCoreApplication::translate("TFindFm", "%1 至 %2").arg(date(from), date(to));
    }
    if (from.isValid()) return QCoreApplication::translate("TFindFm", "%1 起").arg(date(from));
    return QCoreApplication::translate("TFindFm", "至 %1").arg(date(to));
}

}  // namespace

std::pair<QDate, QDate> TFindFm::periodRange(int choice) const {
    const QDate today = Today();
    const QDate monthStart(today.year(), today.month(), 1);
    switch (choice) {
    case ThisMonth: return {monthStart, monthStart.addMonths(1).addDays(-1)};
    // Counted from the first of this month: on 2024-03-15 it gives 2024-02-01 to 2024-02-29, and
    // in January it reaches back to December of the year before.
    case LastMonth: return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case LastYear: return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    // AnyDate and RangeShown end here with two invalid dates.
    default: return {};
    }
}

void TFindFm::CmbBx_PeriodChange() {
    // The range shown is already in the date boxes.
    if (ui->CmbBx_Period->currentIndex() != RangeShown) {
        // For AnyDate both dates are invalid and their text is empty, which clears the two boxes.
        const auto [from, to] = periodRange(ui->CmbBx_Period->currentIndex());
        ui->Edt_From->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
        ui->Edt_To->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // The boxes were filled without textEdited, so this call drops the range item that a quick
    // choice has replaced.
    showPeriod();
    Search();
}

void TFindFm::showPeriod() {
    QComboBox* period = ui->CmbBx_Period;
    // Read as the search reads them: a date not typed to its end is no limit yet.
    const QDate from = dateOf(ui->Edt_From->text());
    const QDate to = dateOf(ui->Edt_To->text());
    int choice = AnyDate;
    if (from.isValid() || to.isValid()) {
        choice = RangeShown;
        // Both ends must agree. A range open at one end matches no quick choice, since those have
        // two valid dates, and stays RangeShown.
        for (int quick = ThisMonth; quick < RangeShown; ++quick)
            if (periodRange(quick) == std::pair{from, to}) choice = quick;
    }
    if (choice == RangeShown) {
        // The quick choices fill indexes 0 to 4, so a count of 5 means that the range item, index
        // 5, is not there yet. It exists only while the boxes hold a range that no quick choice
        // names.
        if (period->count() == RangeShown) period->addItem(QString());
        period->setItemText(RangeShown, rangeText(from, to));
    } else if (period->count() > RangeShown) {
        period->removeItem(RangeShown);
    }
    period->setCurrentIndex(choice);
}

void TFindFm::OpenResult(int row) {
    // Row 0 is the heading, and the empty row shown without hits lies beyond results_; neither
    // opens anything.
    if (row < 1 || row > results_.size()) return;
    // A copy, so the hit outlasts results_ being replaced, should opening the editor lead to a new
    // search.
    const TFindHit hit = results_.at(row - 1);
    if (!OpenRecord) return;
    if (!OpenRecord(hit.ledger, hit.id))
        Dialogs::showMessage(tr("无法打开这条记录：它已被删除，或编辑窗口中有尚未保存的记录。"));
}

void TFindFm::Btn_ExportClick() {
    // Taken from the controls as they stand now, which may be ahead of the list while typingPause_
    // is running.
    const TFindCriteria wanted = criteria();
    TextRows rows{columnHeadings()};
    {
        BusyCursor busy;
        // Searches anew with the highest limit instead of using results_, which stops at kListed.
        // The names go out as the records hold them, without the mark that showResults() adds for
        // names no longer listed.
        for (const TFindHit& hit : finder().first(wanted, std::numeric_limits<int>::max())) rows << rowTexts(hit);
    }
    // Outside the block above, so the busy cursor is gone before the export step begins.
    ExportRowsAsCsv(tr("查找结果"), rows);
}

/*
 * Translates a Schedule into dialog inputs and back. setSchedule() fills the inputs and keeps the
 * id, the earlier pause state and the resume date in members, since the inputs cannot give them
 * back; schedule() joins both into a new value, which Btn_OKClick() saves. fresh() and
 * fromRecord() build the starting values for a new entry. The indexes of the ledger and interval
 * boxes are cast directly to Ledger and Every, so the order of their entries must stay that of the
 * enums.
 */
#include "schedules/frmschedule.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include "common/common.h"
#include "data/engine/dataset.h"
#include "data/engine/errors.h"
#include "data/engine/field.h"
#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "data/engine/table.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "ui_frmschedule.h"

using namespace Schedules;

QDate (*TScheduleFm::Today)() = &QDate::currentDate;

namespace {

// Monday comes first because the rule counts weekdays from 1: the box index plus one is the day
// stored.
QStringList weekdayTexts() {
    return {QCoreApplication::translate("TScheduleFm", "星期一"),
            QCoreApplication::translate("TScheduleFm", "星期二"),
            QCoreApplication::translate("TScheduleFm", "星期三"),
            QCoreApplication::translate("TScheduleFm", "星期四"),
            QCoreApplication::translate("TScheduleFm", "星期五"),
            QCoreApplication::translate("TScheduleFm", "星期六"),
            QCoreApplication::translate("TScheduleFm", "星期日")};
}

// Income and payout items come from the option tables, while a bank entry knows just the two
// directions, deposit and withdrawal.
QStringList itemsOf(Ledger ledger) {
    switch (ledger) {
        case Ledger::Income: return TableColumnToList(dataFm->Tbl_Income_Option, QStringLiteral("xiangmu"));
        case Ledger::Payout: return TableColumnToList(dataFm->Tbl_Payout_option, QStringLiteral("xiangmu"));
        case Ledger::Bank: return {QStringLiteral("存入"), QStringLiteral("取出")};
    }
    return {};
}

// Items and names keep the text shown when the list is filled again.
void refill(QComboBox* combo, const QStringList& items) {
    const QString text = combo->currentText();
    // Clearing and refilling would otherwise emit index changes for a choice the user never made.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentText(text);
}

}  // namespace

TScheduleFm::TScheduleFm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TScheduleFm>()) {
    ui->setupUi(this);
    for (Ledger ledger : {Ledger::Income, Ledger::Payout, Ledger::Bank}) ui->Cmb_Ledger->addItem(ledgerText(ledger));
    ui->Cmb_Every->addItems({tr("个月"), tr("年"), tr("周")});
    ui->Cmb_Weekday->addItems(weekdayTexts());
    // Connected after the boxes are filled, as the first entry added moves the index from -1 to 0
    // and would already call the handlers.
    connect(ui->Cmb_Ledger, &QComboBox::currentIndexChanged, this, guarded([this] { Cmb_LedgerChange(); }));
    connect(ui->Cmb_Every, &QComboBox::currentIndexChanged, this, guarded([this] { Cmb_EveryChange(); }));
    connect(ui->Chk_Ask, &QCheckBox::toggled, ui->Edit_Jine, [this](bool ask) { ui->Edit_Jine->setEnabled(!ask); });
    connect(ui->Btn_OK, &QPushButton::clicked, this, guarded([this] { Btn_OKClick(); }));
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setSchedule(fresh(Ledger::Payout, Today()));
}

TScheduleFm::~TScheduleFm() = default;

Schedule TScheduleFm::fresh(Ledger ledger, QDate today) {
    Schedule s;
    s.ledger = ledger;
    s.rule.day = today.day();
    s.rule.month = today.month();
    s.rule.start = today;
    return s;
}

Schedule TScheduleFm::fromRecord(Ledger ledger, TTable* table) {
    // A row still being inserted or edited is refused too, since only browse state shows a settled
    // record.
    if (!table->Active() || table->IsEmpty() || table->State() != TDataSetState::dsBrowse)
        throw EConvertError(tr("请先在列表中选择一条记录"));
    const auto text = [table](const char* field) { return table->FieldByName(QLatin1String(field))->AsString(); };
    const QDate date = QDate::fromString(text("riqi"), QStringLiteral("yyyy-MM-dd"));
    // A record with an unreadable date falls back to today, and its start then stays today as
    // well.
    Schedule s = fresh(ledger, date.isValid() ? date : Today());
    s.person = text("renyuan");
    s.item = text("xiangmu");
    s.note = text("beizhu");
    if (ledger == Ledger::Bank) s.card = text("kahao");
    if (!table->FieldByName(QStringLiteral("jine"))->IsNull()) s.amount = table->FieldByName(QStringLiteral("jine"))->AsFloat();
    // A record of 2024-05-17 gives day 17 and start 2024-05-18, so the first monthly date is
    // 2024-06-17.
    if (date.isValid()) s.rule.start = date.addDays(1);
    return s;
}

void TScheduleFm::fillNames() {
    const Ledger ledger = Ledger(ui->Cmb_Ledger->currentIndex());
    refill(ui->Cmb_Renyuan, TableColumnToList(dataFm->Tbl_family_option, QStringLiteral("xm")));
    refill(ui->Cmb_Xiangmu, itemsOf(ledger));
    refill(ui->Cmb_Kahao, TablePairToList(dataFm->Tbl_Bank_Option, QStringLiteral("yhmc"), QStringLiteral("zh")));
}

void TScheduleFm::setSchedule(const Schedule& s) {
    // The pause state before editing is kept for schedule() to compare with the check box: only a
    // change from paused to running sets a new resume date, otherwise the old one is carried over.
    id_ = s.id;
    paused_ = s.paused;
    resumed_ = s.resumed;
    {
        // The handler is called once by hand below, when the texts are in place, and so also runs
        // when the index does not change.
        const QSignalBlocker quiet(ui->Cmb_Ledger);
        ui->Cmb_Ledger->setCurrentIndex(int(s.ledger));
    }
    // These texts are set before fillNames(), because refill() carries the text shown over into
    // the new list.
    ui->Cmb_Renyuan->setCurrentText(s.person);
    ui->Cmb_Kahao->setCurrentText(s.card);
    ui->Cmb_Xiangmu->setCurrentText(s.item);
    if (dataFm) fillNames();
    Cmb_LedgerChange();
    // A new schedule starts with a fixed amount to fill in; a stored one without an amount asks.
    const bool ask = s.id != 0 && !s.amount;
    ui->Chk_Ask->setChecked(ask);
    ui->Edit_Jine->setText(s.amount ? FloatToStr(*s.amount) : QString());
    // toggled is emitted only when the check mark changes, so the field's state is also set
    // directly.
    ui->Edit_Jine->setEnabled(!ask);
    ui->Edit_Beizhu->setText(s.note);
    ui->Cmb_Every->setCurrentIndex(int(s.rule.every));
    ui->Spn_Step->setValue(s.rule.step);
    ui->Spn_Month->setValue(s.rule.month);
    // rule.day has two meanings: 1 to 7 for a weekly rule, the day of the month otherwise. A
    // weekly day 3 selects index 2, Wednesday.
    if (s.rule.every == Every::Week)
        ui->Cmb_Weekday->setCurrentIndex(s.rule.day - 1);
    else
        ui->Spn_Day->setValue(s.rule.day);
    ui->Date_Start->setDate(s.rule.start);
    ui->Date_End->setText(s.rule.end.isValid() ? s.rule.end.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    ui->Chk_Paused->setChecked(s.paused);
    // Called directly because setting an index that is already current emits no signal, and the
    // visible inputs must still match the rule.
    Cmb_EveryChange();
    setWindowTitle(id_ ? tr("修改定期收支") : tr("新增定期收支"));
}

Schedule TScheduleFm::schedule() const {
    Schedule s;
    s.id = id_;
    s.ledger = Ledger(ui->Cmb_Ledger->currentIndex());
    s.person = ui->Cmb_Renyuan->currentText().trimmed();
    // The card box is only disabled for the other ledgers and may still hold a text, which must
    // not end up in their schedules.
    s.card = s.ledger == Ledger::Bank ? ui->Cmb_Kahao->currentText().trimmed() : QString();
    s.item = ui->Cmb_Xiangmu->currentText().trimmed();
    // With the box ticked the amount stays unset, which is how a schedule says that it asks each
    // time.
    if (!ui->Chk_Ask->isChecked()) {
        const QString amount = ui->Edit_Jine->text().trimmed();
        if (amount.isEmpty()) throw EConvertError(tr("数据信息不全：请填写金额，或选“每次询问金额”"));
        s.amount = StrToFloat(amount);
    }
    s.note = ui->Edit_Beizhu->text();
    s.rule.every = Every(ui->Cmb_Every->currentIndex());
    s.rule.step = ui->Spn_Step->value();
    s.rule.month = ui->Spn_Month->value();
    s.rule.day = s.rule.every == Every::Week ? ui->Cmb_Weekday->currentIndex() + 1 : ui->Spn_Day->value();
    s.rule.start = ui->Date_Start->date();
    // An empty field leaves the end date invalid, meaning no end; a text that is no date must
    // raise, or a typing error would pass for an endless schedule.
    if (!ui->Date_End->text().trimmed().isEmpty()) {
        s.rule.end = ui->Date_End->date();
        if (!s.rule.end.isValid())
            throw EConvertError(tr("结束日期“%1”不是有效的日期（yyyy-MM-dd）").arg(ui->Date_End->text()));
    }
    s.paused = ui->Chk_Paused->isChecked();
    // Going on again, what fell in the pause is not asked for.
    s.resumed = paused_ && !s.paused ? Today() : resumed_;
    return s;
}

void TScheduleFm::Cmb_LedgerChange() {
    const bool bank = ui->Cmb_Ledger->currentIndex() == int(Ledger::Bank);
    ui->Cmb_Kahao->setEnabled(bank);
    ui->lbl_Kahao->setEnabled(bank);
    if (dataFm) refill(ui->Cmb_Xiangmu, itemsOf(Ledger(ui->Cmb_Ledger->currentIndex())));
}

void TScheduleFm::Cmb_EveryChange() {
    const Every every = Every(ui->Cmb_Every->currentIndex());
    // The month matters to yearly rules only, and the day of the month and the weekday replace
    // each other.
    ui->Spn_Month->setVisible(every == Every::Year);
    ui->Spn_Day->setVisible(every != Every::Week);
    ui->Cmb_Weekday->setVisible(every == Every::Week);
}

void TScheduleFm::Btn_OKClick() {
    // An exception from schedule() or save() leaves this method before accept(), which is what
    // keeps the dialog open.
    Schedule s = schedule();
    TScheduleBook(dataFm).save(s);
    id_ = s.id;
    accept();
}

void MakeScheduleFromRecord(QWidget* parent, Ledger ledger, TTable* table) {
    TScheduleFm dialog(parent);
    // fromRecord() raises before exec(), so without a usable record no dialog appears. The result
    // of exec() is not needed, as OK has already saved.
    dialog.setSchedule(TScheduleFm::fromRecord(ledger, table));
    dialog.exec();
}

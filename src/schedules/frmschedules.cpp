/*
 * Lists the stored schedules and passes the user's changes on to the schedule book. fillList()
 * copies them into shown_ and adds one tree item for each in the same order, so selected() can
 * turn the current item's position back into a schedule. Adding and editing go through the
 * EditSchedule pointer, pausing and deleting directly to the book. After a change the list is read
 * again rather than patched.
 */
#include "schedules/frmschedules.h"

#include <QHeaderView>

#include "data/ledger/frmdata.h"
#include "data/engine/numbers.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "schedules/frmschedule.h"
#include "ui_frmschedules.h"

using namespace Schedules;

namespace {

bool editInDialog(QWidget* parent, const Schedule& schedule) {
    TScheduleFm dialog(parent);
    dialog.setSchedule(schedule);
    return dialog.exec() == QDialog::Accepted;
}

QString dateText(QDate date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

bool (*TSchedulesPage::EditSchedule)(QWidget*, const Schedule&) = &editInDialog;

TSchedulesPage::TSchedulesPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSchedulesPage>()) {
    ui->setupUi(this);
    ui->Lst_Schedules->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->Btn_AddSchedule, &QPushButton::clicked, this, guarded([this] { Btn_AddScheduleClick(); }));
    connect(ui->Btn_EditSchedule, &QPushButton::clicked, this, guarded([this] { Btn_EditScheduleClick(); }));
    connect(ui->Lst_Schedules, &QTreeWidget::itemDoubleClicked, this, guarded([this] { Btn_EditScheduleClick(); }));
    connect(ui->Btn_PauseSchedule, &QPushButton::clicked, this, guarded([this] { Btn_PauseScheduleClick(); }));
    connect(ui->Btn_DeleteSchedule, &QPushButton::clicked, this, guarded([this] { Btn_DeleteScheduleClick(); }));
    connect(ui->Lst_Schedules, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    updateButtons();
}

TSchedulesPage::~TSchedulesPage() = default;

void TSchedulesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Exceptions must not escape from a Qt event handler, so a failing read is caught within this
    // call.
    guardedCall([this] { fillList(); });
}

void TSchedulesPage::fillList() {
    // The selection is remembered by id, since clear() deletes the items and the positions may
    // shift. 0 stands for none, as stored schedules have non-zero ids.
    const qint64 current = selected() ? selected()->id : 0;
    ui->Lst_Schedules->clear();
    shown_.clear();
    if (!dataFm || !dataFm->Connect_Data->Connected()) return;
    const TScheduleBook book(dataFm);
    shown_ = book.all();
    // 下次 is the date the due list asks for first: an earlier one still unconfirmed wins.
    const QHash<qint64, QDate> nextDates = book.nextDates();
    for (const Schedule& s : shown_) {
        // A schedule missing from the hash yields an invalid date, shown as ended unless the
        // schedule is paused.
        const QDate next = nextDates.value(s.id);
        auto* item = new QTreeWidgetItem(QStringList{
            ledgerText(s.ledger), s.person, s.ledger == Ledger::Bank ? s.item + QStringLiteral(" ") + s.card : s.item,
            s.amount ? FloatToStr(*s.amount) : tr("每次询问"), describe(s.rule), dateText(s.rule.start),
            dateText(s.rule.end), s.paused ? tr("已暂停") : next.isValid() ? dateText(next) : tr("已结束"),
            s.note});
        // Column 3 is the amount, right-aligned like a figure; the number must follow if the
        // columns are reordered.
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        ui->Lst_Schedules->addTopLevelItem(item);
        if (s.id == current) ui->Lst_Schedules->setCurrentItem(item);
    }
    updateButtons();
}

std::optional<Schedule> TSchedulesPage::selected() const {
    // With no current item the index is -1. The upper bound covers the moments when the tree and
    // shown_ differ, as during fillList().
    const int row = ui->Lst_Schedules->indexOfTopLevelItem(ui->Lst_Schedules->currentItem());
    if (row < 0 || row >= shown_.size()) return std::nullopt;
    return shown_.at(row);
}

void TSchedulesPage::updateButtons() {
    const std::optional<Schedule> s = selected();
    ui->Btn_EditSchedule->setEnabled(bool(s));
    ui->Btn_PauseSchedule->setEnabled(bool(s));
    ui->Btn_DeleteSchedule->setEnabled(bool(s));
    // The caption names what a click will do, so it depends on the state of the selected schedule.
    ui->Btn_PauseSchedule->setText(s && s->paused ? tr("继续") : tr("暂停"));
}

void TSchedulesPage::Btn_AddScheduleClick() {
    // A cancelled dialog returns false and leaves the list as it is.
    if (EditSchedule(this, TScheduleFm::fresh(Ledger::Payout, TScheduleFm::Today()))) fillList();
}

void TSchedulesPage::Btn_EditScheduleClick() {
    const std::optional<Schedule> s = selected();
    if (!s) return;
    // The stored one: another copy of the program may have changed it since the list was read.
    const std::optional<Schedule> stored = TScheduleBook(dataFm).find(s->id);
    if (!stored) {
        // Refilled before raising, so that the vanished entry is already gone from the list when
        // the error is reported.
        fillList();
        throw EDatabaseError(tr("这条定期收支已被删除"));
    }
    if (EditSchedule(this, *stored)) fillList();
}

void TSchedulesPage::Btn_PauseScheduleClick() {
    const std::optional<Schedule> s = selected();
    if (!s) return;
    // The new state is the opposite of the listed one, not of a fresh read, so the click does what
    // the caption promised.
    TScheduleBook(dataFm).setPaused(s->id, !s->paused, TScheduleFm::Today());
    fillList();
}

void TSchedulesPage::Btn_DeleteScheduleClick() {
    const std::optional<Schedule> s = selected();
    if (!s) return;
    const QString question = tr("删除定期收支“%1 %2 %3”？\n\n它已记下的记录会保留在账本里。")
                                 .arg(ledgerText(s->ledger), s->item, describe(s->rule));
    // Any answer but Yes, closing the box included, leaves the schedule in place.
    if (Dialogs::question(tr("确认"), question, Dialogs::Answer::No) != Dialogs::Answer::Yes) return;
    TScheduleBook(dataFm).remove(s->id);
    fillList();
}

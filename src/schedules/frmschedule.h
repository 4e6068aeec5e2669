#pragma once

#include <QDialog>
#include <QDate>
#include <memory>

#include "data/schedules/schedules.h"

class TTable;

namespace Ui {
class TScheduleFm;
}

// The editor of one recurring entry: the record it makes and the rule of its dates. OK
// checks and stores it (through the schedule book) and closes; what is refused is reported
// and the dialog stays open with what was typed.
class TScheduleFm : public QDialog {
    Q_OBJECT
public:
    explicit TScheduleFm(QWidget* parent = nullptr);
    ~TScheduleFm() override;

    // Shows the schedule in the inputs; its id tells a change (non-zero) from a new one.
    void setSchedule(const Schedules::Schedule& schedule);
    // The schedule as the inputs give it; raises EConvertError for an amount that is no number.
    Schedules::Schedule schedule() const;

    void Btn_OKClick();
    void Cmb_LedgerChange();
    void Cmb_EveryChange();

    // A new schedule (ledger kind, one month, starting today) for the dialog.
    static Schedules::Schedule fresh(Schedules::Ledger ledger, QDate today);
    // A new schedule made from the current record of a ledger table: its person, card, item,
    // amount and note, every month on its day, from the next such date after it (the record
    // itself is not asked for again). Raises EConvertError when the table shows no record.
    static Schedules::Schedule fromRecord(Schedules::Ledger ledger, TTable* table);

    // Where "today" comes from; tests point it at a fixed day.
    static QDate (*Today)();

private:
    void fillNames();

    std::unique_ptr<Ui::TScheduleFm> ui;
    qint64 id_ = 0;
    bool paused_ = false;
    QDate resumed_;
};

// Opens the editor on the current record of a ledger table ("设为定期…" in the editors),
// and stores the schedule when the user confirms it.
void MakeScheduleFromRecord(QWidget* parent, Schedules::Ledger ledger, TTable* table);

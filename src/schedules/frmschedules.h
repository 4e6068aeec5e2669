#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "data/schedules/schedules.h"

namespace Ui {
class TSchedulesPage;
}

// The options window's page of recurring entries: lists every schedule, and adds, changes,
// pauses (or lets go on) and deletes them. The list is read afresh whenever the page shows.
class TSchedulesPage : public QWidget {
    Q_OBJECT
public:
    explicit TSchedulesPage(QWidget* parent = nullptr);
    ~TSchedulesPage() override;

    void fillList();
    void Btn_AddScheduleClick();
    void Btn_EditScheduleClick();
    void Btn_PauseScheduleClick();
    void Btn_DeleteScheduleClick();

    // How the page opens the schedule editor; tests answer it without a modal loop. It gets
    // the schedule to show and returns whether the user stored it.
    static bool (*EditSchedule)(QWidget* parent, const Schedules::Schedule& schedule);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<Schedules::Schedule> selected() const;
    void updateButtons();

    std::unique_ptr<Ui::TSchedulesPage> ui;
    QList<Schedules::Schedule> shown_;
};

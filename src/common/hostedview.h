#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "kit/tagtimer.h"

class TProgressStatus;
class TStatusPane;

// A view: a window that is never shown itself. All its controls sit on the root panel
// panChild, which the main window moves into its work area; the hidden button cmdClose
// hands the panel back. FirstRun prepares the view before it is hosted and reports its
// progress in the main window's progress pane; Timer1 sets the pane back to 0 a second later.
class THostedView : public QWidget {
    Q_OBJECT
public:
    explicit THostedView(QWidget* parent = nullptr);

    QWidget* panChild() const { return panChild_; }
    QPushButton* cmdClose() const { return cmdClose_; }
    TTimer* Timer1 = nullptr;

    virtual void FirstRun() = 0;

    // Hands the root panel back to the view's own window and closes (hides) it.
    virtual void cmdCloseClick();
    // Sets the progress pane to 0 at the first tick and stops the timer.
    void Timer1Timer();
    // The work the pane reported is over and was seen elsewhere (the splash): the pane goes
    // to 0 now, and the timer is stopped.
    void endProgress();

    // The main window's status and progress panes, which views report to. The main window
    // names them when it builds its status bar; without one, reports go nowhere.
    static void setStatusPanes(TStatusPane* statusPane, TProgressStatus* progressPane);
    // Reports a percentage in the main window's progress pane, repainted at once.
    static void setProgress(int percent);
    // Shows a text in the main window's status pane, repainted at once.
    static void setStatusText(const QString& text);

    // The view whose root panel holds widget, wherever the panel is hosted; null for none.
    static THostedView* owning(const QWidget* widget);
    // The file name (without extension) a grid of this view is saved under as CSV: what
    // the grid lists and for which period, so the files of different lists do not replace
    // each other. Empty where the view has no name for it.
    virtual QString exportName(const QWidget* grid) const;

protected:
    // Called once the design is set up: wires the root panel, the close button and the timer.
    void setupView(QWidget* panChild, QPushButton* cmdClose);

private:
    QWidget* panChild_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

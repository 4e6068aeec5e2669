#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>

class QToolButton;
class TDataSet;
#include "data/engine/datasource.h"

// A row of ten buttons that run the dataset commands on a data source. Each button is
// enabled only where its command makes sense for the dataset's state and position.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    static constexpr int ButtonCount = 10;

    explicit TDBNavigator(QWidget* parent = nullptr);

    TDataSource* dataSource() const { return source_; }
    void setDataSource(TDataSource* source);

    // Tooltips in button order; missing ones fall back to the English command names.
    QStringList hints() const;
    void setHints(const QStringList& hints);

    QToolButton* button(Button which) const { return buttons_[which]; }

    // Runs the button's command as a click does; an error reaches the standard error report.
    void btnClick(Button which);

private:
    void run(Button which);
    void updateButtons();

    std::array<QToolButton*, ButtonCount> buttons_{};
    QPointer<TDataSource> source_;
};

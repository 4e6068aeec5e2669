/*
 * Builds a row of tool buttons from a fixed table and keeps them in step with the dataset behind a
 * data source. A click goes through btnClick, which runs the command inside guardedCall and then
 * works out again which buttons are enabled. The source's signals lead to the same update, so
 * changes made elsewhere show too. The dataset is fetched from the source anew for each command
 * and update, and no pointer to it is kept.
 */
#include "kit/dbnavigator.h"

#include "data/engine/datasource.h"
#include "kit/dialogs.h"
#include "kit/guard.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace {

struct ButtonLook {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap pixmap;  // SP_CustomBase: drawn as text instead
    // UTF-8; also shown where the style has no icon for the pixmap.
    const char* text;
};

// Indexed by Button, so the rows must keep the enum's order: a swapped pair would give a button
// the look of another command.
const ButtonLook kLooks[TDBNavigator::ButtonCount] = {
    {"nbFirst", "First", QStyle::SP_MediaSkipBackward, ""},
    {"nbPrior", "Prior", QStyle::SP_ArrowLeft, ""},
    {"nbNext", "Next", QStyle::SP_ArrowRight, ""},
    {"nbLast", "Last", QStyle::SP_MediaSkipForward, ""},
    {"nbInsert", "Insert", QStyle::SP_CustomBase, "+"},
    {"nbDelete", "Delete", QStyle::SP_CustomBase, "−"},
    {"nbEdit", "Edit", QStyle::SP_CustomBase, "▲"},
    {"nbPost", "Post", QStyle::SP_DialogApplyButton, "✓"},
    {"nbCancel", "Cancel", QStyle::SP_DialogCancelButton, "✗"},
    {"nbRefresh", "Refresh", QStyle::SP_BrowserReload, "↻"},
};

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QToolButton(this);
        const ButtonLook& look = kLooks[i];
        button->setObjectName(QLatin1String(look.name));
        button->setToolTip(QLatin1String(look.hint));
        const QIcon icon = look.pixmap == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(look.pixmap);
        if (!icon.isNull())
            button->setIcon(icon);
        else
            button->setText(QString::fromUtf8(look.text));
        // Clicking a button leaves the focus (and an unfinished input) where it is; the
        // dataset collects the inputs itself before it posts.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        buttons_[i] = button;
        // A copy for the lambda to hold, since i moves on with the loop.
        const auto which = static_cast<Button>(i);
        connect(button, &QToolButton::clicked, this, [this, which] { btnClick(which); });
    }
    updateButtons();
}

// Setting the same source again returns at once; otherwise the signals would be connected twice.
void TDBNavigator::setDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // The braced list needs pointers of one type, so destroyed, which has an argument, is
        // connected separately.
        for (auto signal : {&TDataSource::dataSetChanged, &TDataSource::dataChanged, &TDataSource::recordsAppended,
                            &TDataSource::scrolled, &TDataSource::stateChanged})
            connect(source_, signal, this, &TDBNavigator::updateButtons);
        // QPointer is already null when destroyed is emitted, so this update finds no dataset and
        // disables the buttons.
        connect(source_, &QObject::destroyed, this, &TDBNavigator::updateButtons);
    }
    updateButtons();
}

QStringList TDBNavigator::hints() const {
    QStringList result;
    for (const QToolButton* button : buttons_) result << button->toolTip();
    return result;
}

// An empty list brings back the defaults. An empty entry counts as given and blanks that tooltip.
void TDBNavigator::setHints(const QStringList& hints) {
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[i]->setToolTip(i < hints.size() ? hints[i] : QLatin1String(kLooks[i].hint));
}

void TDBNavigator::btnClick(Button which) {
    guardedCall([this, which] { run(which); });
    updateButtons();
}

void TDBNavigator::run(Button which) {
    TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    if (!ds) return;
    switch (which) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // Enter confirms, as Ok is the default; closing the box counts as Cancel and keeps the
            // record.
            if (Dialogs::message(Dialogs::applicationTitle(), QStringLiteral("Delete selected record?"),
                                 Dialogs::Icon::Question, Dialogs::Buttons::OkCancel,
                                 Dialogs::Answer::Ok) == Dialogs::Answer::Ok)
                ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
    }
}

// Every flag tests active first, so a null dataset is never dereferenced. Example: browsing a
// writable dataset with records, Bof true and Eof false, gives up = false and down = true: First,
// Prior, Post and Cancel are disabled, the other six enabled.
void TDBNavigator::updateButtons() {
    TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    const bool editing = active && ds->Editing();
    const bool browsing = active && !editing;
    const bool canModify = active && !ds->ReadOnly();
    const bool empty = !active || ds->bufferCount() == 0;
    const bool up = active && !empty && !ds->Bof();
    const bool down = active && !empty && !ds->Eof();

    buttons_[nbFirst]->setEnabled(up);
    buttons_[nbPrior]->setEnabled(up);
    buttons_[nbNext]->setEnabled(down);
    buttons_[nbLast]->setEnabled(down);
    buttons_[nbInsert]->setEnabled(browsing && canModify);
    buttons_[nbDelete]->setEnabled(browsing && canModify && !empty);
    buttons_[nbEdit]->setEnabled(browsing && canModify);
    buttons_[nbPost]->setEnabled(editing && canModify);
    buttons_[nbCancel]->setEnabled(editing && canModify);
    buttons_[nbRefresh]->setEnabled(browsing);
}

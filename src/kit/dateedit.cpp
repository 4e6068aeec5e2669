/*
 * Joins a line edit, a drop-down button and a popup calendar into one date box. The date is held
 * nowhere but as the line edit's text: date() parses it on each call, and setDate and the calendar
 * write it. A shorthand is expanded whenever the date is asked for, and written back in full when
 * editing finishes. An event filter on the line edit turns plus and minus into day steps before
 * they are typed.
 */
#include "kit/dateedit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// Destroying the widget takes the focus from its line edit, which finishes the editing; by
// then this is no longer a whole TDateEdit, so nothing of it may answer.
TDateEdit::~TDateEdit() { disconnect(edit_, nullptr, this, nullptr); }

// calendar_ is created with popup_ as its parent, so popup_ must stay declared before it: members
// are initialised in declaration order.
TDateEdit::TDateEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)),
      popup_(new QWidget(this, Qt::Popup)), calendar_(new QCalendarWidget(popup_)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    setSizePolicy(edit_->sizePolicy());

    button_->setArrowType(Qt::DownArrow);
    // Clicking the button must not take the focus from the line edit, which would finish the
    // editing.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(calendar_);
    calendar_->setGridVisible(true);
    calendar_->setFirstDayOfWeek(Qt::Monday);

    // textChanged also fires for texts set by the program, so changed reports those as well as
    // typing.
    connect(edit_, &QLineEdit::textChanged, this, &TDateEdit::changed);
    // Leaving the box or pressing Enter shows a shorthand written out.
    connect(edit_, &QLineEdit::editingFinished, this, [this] { setText(expandedText()); });
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &TDateEdit::showCalendar);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate picked) {
        popup_->hide();
        setDate(picked);
        edit_->setFocus();
    });
    // Enter in the calendar arrives as activated rather than clicked, so both run the same steps;
    // if both come for one day, the second finds the text already set.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate picked) {
        popup_->hide();
        setDate(picked);
        edit_->setFocus();
    });
}

// Text that is no shorthand comes back with its blanks, hence the trim before the strict parse.
QDate TDateEdit::date() const { return QDate::fromString(expandedText().trimmed(), QLatin1String(Format)); }

QString TDateEdit::expandShorthand(const QString& text, const QDate& today) {
    const QString typed = text.trimmed();
    QDate date;
    // The Chinese words work in every language, beside the words of the language shown.
    if (typed == QStringLiteral("今天") || typed.compare(tr("今天"), Qt::CaseInsensitive) == 0) {
        date = today;
    } else if (typed == QStringLiteral("昨天") || typed.compare(tr("昨天"), Qt::CaseInsensitive) == 0) {
        date = today.addDays(-1);
    } else {
        // With today at 2024-03-20, "12" gives 2024-03-12 and "3/5" gives 2024-03-05. The anchors
        // and the two-digit limit keep a full date such as 2024-03-05 from matching either
        // pattern.
        static const QRegularExpression dayOnly(QStringLiteral("^(\\d{1,2})$"));
        static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})[-./](\\d{1,2})$"));
        if (const auto m = dayOnly.match(typed); m.hasMatch())
            date = QDate(today.year(), today.month(), m.captured(1).toInt());
        else if (const auto md = monthDay.match(typed); md.hasMatch())
            date = QDate(today.year(), md.captured(1).toInt(), md.captured(2).toInt());
        else
            return text;
    }
    // A day the month lacks ("31" in April) stays as typed, for the field to refuse.
    return date.isValid() ? date.toString(QLatin1String(Format)) : text;
}

QString TDateEdit::expandedText() const { return expandShorthand(edit_->text(), QDate::currentDate()); }

// Returning true tells eventFilter to swallow the key, so the sign doesn't also land in the text.
bool TDateEdit::stepDay(const QString& key) {
    const int step = key == QLatin1String("+") ? 1 : key == QLatin1String("-") ? -1 : 0;
    if (step == 0 || edit_->isReadOnly()) return false;
    // Only a whole date steps: in "3-5" or a blank box the sign is typed.
    const QDate current = QDate::fromString(edit_->text().trimmed(), QLatin1String(Format));
    if (!current.isValid()) return false;
    const QString stepped = current.addDays(step).toString(QLatin1String(Format));
    // QLineEdit::setText sends textChanged but not textEdited, and the link of a TDBDateEdit waits
    // for textEdited to start an edit; hence the signal sent by hand below.
    edit_->setText(stepped);
    // A change the user made, as typing is.
    emit edit_->textEdited(stepped);
    return true;
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Compares the typed character, not the key code, so the keypad's signs work too;
        // combinations with Ctrl pass through.
        if (!(key->modifiers() & Qt::ControlModifier) && stepDay(key->text())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QLatin1String(Format)) : QString());
}

QString TDateEdit::text() const { return edit_->text(); }

// Setting an equal text would still move the cursor and drop the undo history, so it is skipped.
void TDateEdit::setText(const QString& text) {
    if (text != edit_->text())
        edit_->setText(text);
}

void TDateEdit::showCalendar() {
    const QDate current = date();
    calendar_->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    // The popup needs its real size before the position is worked out from its width and height.
    popup_->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Opens above the box when there is no room below: with the screen ending at 1079, a box
        // from 950 to 980 and a popup 200 high would reach 1180, so it goes to 750.
        if (pos.y() + popup_->height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        pos.setX(std::min(pos.x(), area.right() - popup_->width()));
    }
    popup_->move(pos);
    popup_->show();
    calendar_->setFocus();
}

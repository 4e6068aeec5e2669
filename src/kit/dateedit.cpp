#include "kit/dateedit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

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
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(calendar_);
    calendar_->setGridVisible(true);
    calendar_->setFirstDayOfWeek(Qt::Monday);

    connect(edit_, &QLineEdit::textChanged, this, &TDateEdit::changed);
    connect(button_, &QToolButton::clicked, this, &TDateEdit::showCalendar);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate picked) {
        popup_->hide();
        setDate(picked);
        edit_->setFocus();
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate picked) {
        popup_->hide();
        setDate(picked);
        edit_->setFocus();
    });
}

QDate TDateEdit::date() const { return QDate::fromString(edit_->text().trimmed(), QLatin1String(Format)); }

void TDateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QLatin1String(Format)) : QString());
}

QString TDateEdit::text() const { return edit_->text(); }

void TDateEdit::setText(const QString& text) {
    if (text != edit_->text())
        edit_->setText(text);
}

void TDateEdit::showCalendar() {
    const QDate current = date();
    calendar_->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    popup_->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (pos.y() + popup_->height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        pos.setX(std::min(pos.x(), area.right() - popup_->width()));
    }
    popup_->move(pos);
    popup_->show();
    calendar_->setFocus();
}

#include "kit/spinedit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // A read-only edit refuses typing, deleting, pasting and dropping in one place, while the
    // spin box still steps on keys, buttons and the wheel.
    lineEdit()->setReadOnly(true);
    lineEdit()->setText(QStringLiteral("0"));
    setAccelerated(false);
}

int TSpinEdit::Value() const { return text().trimmed().toInt(); }

void TSpinEdit::setValue(int value) { setText(QString::number(value)); }

QString TSpinEdit::text() const { return lineEdit()->text(); }

void TSpinEdit::setText(const QString& text) {
    if (text == lineEdit()->text())
        return;
    lineEdit()->setText(text);
    emit changed();
}

qint64 TSpinEdit::clamped(qint64 value) const {
    if (min_ == max_)
        return value;
    return std::clamp<qint64>(value, std::min(min_, max_), std::max(min_, max_));
}

void TSpinEdit::stepTo(qint64 value) {
    value = clamped(value);
    value = std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max());
    setValue(int(value));
}

void TSpinEdit::stepBy(int steps) { stepTo(qint64(Value()) + qint64(steps) * Increment); }

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    // Always both ways: a step from a text outside the range must still bring it back in.
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        stepTo(qint64(Value()) + PageSize);
        event->accept();
        return;
    case Qt::Key_PageDown:
        stepTo(qint64(Value()) - PageSize);
        event->accept();
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    const qint64 value = Value();
    if (clamped(value) != value)
        stepTo(value);
}

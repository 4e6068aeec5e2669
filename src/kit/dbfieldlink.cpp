/*
 * Keeps the text of one control and one dataset field in step, in both directions. Signals of the
 * data source lead to refresh, which copies the field's text into the control; userChanged starts
 * an edit from browse state, and updateRecord carries the text back. Three flags keep these paths
 * from answering each other: refreshing_ mutes userChanged, while writing_ and autoEditing_ mute
 * refresh.
 */
#include "kit/dbfieldlink.h"

#include "data/engine/datasource.h"
#include "kit/guard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

TFieldLink::TFieldLink(QWidget* control, Access access)
    : QObject(control), control_(control), access_(std::move(access)) {}

TFieldLink::~TFieldLink() {
    if (source_) source_->removeLink(this);
}

void TFieldLink::setDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) {
        disconnect(source_, nullptr, this, nullptr);
        source_->removeLink(this);
    }
    source_ = source;
    if (source_) {
        // Asked directly by the dataset's UpdateRecord: a refused text leaves Post through
        // its caller.
        source_->addLink(this);
        connect(source_, &TDataSource::dataSetChanged, this, &TFieldLink::refresh);
        connect(source_, &TDataSource::dataChanged, this, &TFieldLink::refresh);
        connect(source_, &TDataSource::scrolled, this, &TFieldLink::refresh);
        connect(source_, &TDataSource::recordChanged, this, &TFieldLink::fieldChanged);
        connect(source_, &TDataSource::stateChanged, this, &TFieldLink::stateChanged);
        // The QPointer is already null when destroyed is emitted, so refresh finds no field and
        // empties the control.
        connect(source_, &QObject::destroyed, this, [this] { refresh(); });
    }
    refresh();
}

void TFieldLink::setDataField(const QString& fieldName) {
    if (fieldName_ == fieldName) return;
    fieldName_ = fieldName;
    refresh();
}

TDataSet* TFieldLink::dataSet() const { return source_ ? source_->DataSet() : nullptr; }

TField* TFieldLink::field() const {
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldLink::editing() const {
    TDataSet* ds = dataSet();
    return ds && ds->Editing();
}

void TFieldLink::watch(QWidget* widget, bool enterWrites) {
    widget->installEventFilter(this);
    if (enterWrites) enterWidget_ = widget;
}

bool TFieldLink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // A popup (the date edit's calendar, a combo's list) or another window taking the
        // focus is no leaving of the control.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            updateRecordReported();
    } else if (event->type() == QEvent::KeyPress && watched == enterWidget_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) updateRecordReported();
    }
    // False lets the watched widget handle the event as usual.
    return false;
}

void TFieldLink::refresh() {
    // While this control writes or starts the edit itself, the record echoes what the
    // control holds; showing that echo would overwrite the text being typed.
    if (writing_ || autoEditing_) return;
    const TField* f = field();
    const QString text = f ? f->AsString() : QString();
    if (text == access_.text()) return;
    const QScopedValueRollback scope(refreshing_, true);
    access_.setText(text);
}

void TFieldLink::fieldChanged(TField* changed) {
    // A null argument names no particular field and refreshes too.
    if (!changed || changed == field()) refresh();
}

void TFieldLink::stateChanged() { refresh(); }

void TFieldLink::userChanged() {
    if (refreshing_) return;
    TDataSet* ds = dataSet();
    TField* f = field();
    if (!ds || !f) return;
    // A callback left empty counts as not read-only, or as enabled.
    if ((access_.readOnly && access_.readOnly()) || (access_.enabled && !access_.enabled())) return;
    if (ds->State() != TDataSetState::dsBrowse) return;
    if (ds->ReadOnly() || f->ReadOnly()) {
        // No edit can start here, so the typed text gives way to the field's.
        refresh();
        return;
    }
    {
        const QScopedValueRollback scope(autoEditing_, true);
        guardedCall([ds] { ds->Edit(); });
    }
    // If Edit did not bring the dataset into editing, the control goes back to the field's text.
    if (!editing()) refresh();
}

void TFieldLink::updateRecord() {
    if (!editing()) return;
    TField* f = field();
    if (!f || f->ReadOnly()) return;
    if (access_.readOnly && access_.readOnly()) return;
    const QString text = access_.text();
    // Leaving a control unchanged, say "12" over "12", must not write the field.
    if (text == f->AsString()) return;
    // The rollback clears the flag even when setAsString throws; otherwise refresh would stay
    // muted.
    const QScopedValueRollback scope(writing_, true);
    f->setAsString(text);
}

void TFieldLink::updateRecordReported() {
    // eventFilter needs this form, because an exception must not travel out through Qt's event
    // delivery.
    guardedCall([this] { updateRecord(); });
}

/*
 * Binds four Qt inputs to dataset fields by giving each a TFieldLink with functions to read and
 * set its text and to ask whether it is read-only or enabled. Changes by the user go to the link's
 * userChanged, which may put the dataset into edit; watch names the widget whose focus loss, and
 * for some Enter, writes the text. Texts the link sets must not come back as user changes: the
 * memo uses a flag for that, the others listen to signals sent for user actions.
 */
#include "kit/dbedit.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QCompleter>

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    link_ = new TFieldLink(this, {[this] { return QLineEdit::text(); },
                                  [this](const QString& t) { QLineEdit::setText(t); },
                                  [this] { return isReadOnly(); }, [this] { return isEnabled(); }});
    link_->watch(this, true);
    connect(this, &QLineEdit::textEdited, link_, &TFieldLink::userChanged);
}

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    link_ = new TFieldLink(this, {[this] { return toPlainText(); },
                                  [this](const QString& t) { setText(t); },
                                  [this] { return isReadOnly(); }, [this] { return isEnabled(); }});
    link_->watch(this, false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit has no signal for user changes alone; textChanged also fires for
    // setPlainText, so settingText_ tells the two apart.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_) link_->userChanged();
    });
}

void TDBMemo::setText(const QString& text) {
    if (text == toPlainText()) return;
    // Restores the earlier value instead of false, so a nested setText doesn't end the outer
    // call's protection early.
    const bool old = settingText_;
    settingText_ = true;
    setPlainText(text);
    settingText_ = old;
}

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
    // Must come first: lineEdit() and completer() are null while the combo isn't editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion must not change the case of what the user types.
    if (completer()) completer()->setCaseSensitivity(Qt::CaseSensitive);
    link_ = new TFieldLink(this, {[this] { return currentText(); },
                                  [this](const QString& t) { setText(t); },
                                  [] { return false; }, [this] { return isEnabled(); }});
    link_->watch(this, true);
    connect(lineEdit(), &QLineEdit::textEdited, link_, &TFieldLink::userChanged);
    connect(this, &QComboBox::activated, link_, &TFieldLink::userChanged);
    // QComboBox makes the first item current when items arrive in an empty list.
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this] { textBeforeInsert_ = currentText(); });
    // QComboBox connected to the model earlier, so its own handler has already run: if a blank box
    // receives "Cash", that becomes current and is set back to blank here.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (currentText() != textBeforeInsert_) setText(textBeforeInsert_);
    });
}

void TDBComboBox::setText(const QString& text) {
    if (text == currentText()) return;
    // Only an exact match selects an item. For "cash" beside an item "Cash" the index is -1, which
    // clears the selection, and the text is then put in as free text.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index != currentIndex()) setCurrentIndex(index);
    if (currentText() != text) setEditText(text);
}

TDBDateEdit::TDBDateEdit(QWidget* parent) : TDateEdit(parent) {
    // The field takes a shorthand written out, whether or not the box has shown it so yet.
    link_ = new TFieldLink(this, {[this] { return TDateEdit::expandedText(); },
                                  [this](const QString& t) { TDateEdit::setText(t); },
                                  [this] { return lineEdit()->isReadOnly(); },
                                  [this] { return isEnabled(); }});
    // The inner line edit receives the keys and loses the focus, so it is watched instead of the
    // outer widget.
    link_->watch(lineEdit(), true);
    connect(lineEdit(), &QLineEdit::textEdited, link_, &TFieldLink::userChanged);
    // Connected after the date edit's own handlers, so the picked date is already shown.
    connect(calendar(), &QCalendarWidget::clicked, link_, &TFieldLink::userChanged);
    connect(calendar(), &QCalendarWidget::activated, link_, &TFieldLink::userChanged);
}

/*
 * Keeps a suggestion popup for each of three ledger inputs and writes the picked text back. Typing
 * in a combo filters that combo's own entries, while focusing or editing the note looks up stored
 * notes that fit the current item text. A pick returns through the popup's chosen signal, and a
 * picked note can go on to fill the item box. The event filter gives a popup the first look at its
 * input's keys and hides it when the input loses focus or is hidden.
 */
#include "editors/entrysuggestions.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "data/suggestions/suggestions.h"
#include "data/engine/table.h"
#include "kit/dbedit.h"
#include "kit/guard.h"
#include "kit/suggestionpopup.h"

namespace {

constexpr int kShownNames = 10;

// Read again at each keystroke, so a combo refilled in the meantime completes from its new
// entries.
QStringList entriesOf(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

}  // namespace

TEntrySuggestions::TEntrySuggestions(TDBComboBox* person, TDBComboBox* item, TDBMemo* note,
                                     std::function<bool()> editing, std::function<TTable*()> table,
                                     QObject* parent)
    : QObject(parent),
      person_(person),
      item_(item),
      note_(note),
      editing_(std::move(editing)),
      table_(std::move(table)),
      personPopup_(new TSuggestionPopup(person)),
      itemPopup_(new TSuggestionPopup(item)),
      notePopup_(new TSuggestionPopup(note)) {
    for (auto [combo, popup] : {std::pair{person_, personPopup_}, std::pair{item_, itemPopup_}}) {
        // The list below replaces the combo's own completion, which would write the rest of
        // the first match into the box while one types.
        combo->setCompleter(nullptr);
        // textEdited reports typing only, not text set by code, so loading a record or taking a
        // name opens no list.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                guarded([this, combo, popup] { completeName(combo, popup); }));
        connect(popup, &TSuggestionPopup::chosen, this, guarded([this, combo](const QString& name) { takeName(combo, name); }));
    }
    // textChanged also fires when code sets the text: the focus test leaves out changes made while
    // the user is elsewhere, and takingNote_ keeps a pick from reopening the list.
    connect(note_, &QPlainTextEdit::textChanged, this, guarded([this] {
        if (note_->hasFocus() && !takingNote_) offerNotes();
    }));
    connect(notePopup_, &TSuggestionPopup::chosen, this, guarded([this](const QString& text) { takeNote(text); }));
    for (QWidget* input : {static_cast<QWidget*>(person_), static_cast<QWidget*>(item_), static_cast<QWidget*>(note_)})
        input->installEventFilter(this);
}

bool TEntrySuggestions::eventFilter(QObject* watched, QEvent* event) {
    TSuggestionPopup* popup = popupOf(watched);
    if (!popup) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Esc closes the list, not the record being typed.
        if (popup->isVisible() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt send Esc on as an ordinary key press, which reaches
            // the popup through the KeyPress case, instead of triggering a shortcut.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        return popup->handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        // Called by Qt: nothing may leave this frame.
        if (watched == note_) guardedCall([this] { offerNotes(); });
        return false;
    case QEvent::FocusOut:
    case QEvent::Hide:
        popup->hide();
        return false;
    default:
        return false;
    }
}

TSuggestionPopup* TEntrySuggestions::popupOf(QObject* input) const {
    if (input == person_) return personPopup_;
    if (input == item_) return itemPopup_;
    if (input == note_) return notePopup_;
    return nullptr;
}

void TEntrySuggestions::completeName(TDBComboBox* combo, TSuggestionPopup* popup) {
    const QString typed = combo->currentText();
    if (!editing_() || typed.isEmpty()) {
        popup->hide();
        return;
    }
    popup->offer(CompletionsFrom(entriesOf(combo), typed).mid(0, kShownNames));
}

void TEntrySuggestions::takeName(TDBComboBox* combo, const QString& name) {
    combo->setText(name);
    // With the whole name selected, the next character typed replaces it.
    combo->lineEdit()->selectAll();
}

void TEntrySuggestions::offerNotes() {
    TTable* table = table_();
    // Without a table, or with a table name that matches no ledger, this stays empty and the list
    // is hidden.
    const std::optional<TLedgerKind> ledger = table ? LedgerFromName(table->TableName()) : std::nullopt;
    if (!editing_() || !ledger) {
        notePopup_->hide();
        return;
    }
    notePopup_->offer(Suggestions::notes(table->Connection(), *ledger, item_->currentText().trimmed(), note_->text()));
}

void TEntrySuggestions::takeNote(const QString& note) {
    {
        // Typed as the user's own text, so that the record counts it as changed.
        const QScopedValueRollback taking(takingNote_, true);
        note_->setPlainText(note);
        // setPlainText leaves the cursor at the start; at the end, further typing continues the
        // note.
        note_->moveCursor(QTextCursor::End);
    }
    // An item box holding only spaces counts as empty and may be filled.
    if (!item_->currentText().trimmed().isEmpty()) return;
    TTable* table = table_();
    if (const QString onlyItem = Suggestions::onlyItemOf(table->Connection(), *LedgerFromName(table->TableName()), note);
        !onlyItem.isEmpty())
        item_->setText(onlyItem);
}

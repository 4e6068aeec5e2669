#pragma once

#include <QObject>
#include <functional>

class TDBComboBox;
class TDBMemo;
class TSuggestionPopup;
class TTable;

// What a ledger editor suggests while a record is added or modified: the person and item
// boxes complete from their own lists as one types, and the note offers the notes used
// before with the item, as counted in the ledger's file. Choosing a note that only one item
// has ever held fills that item where the item box is empty; an item the user has put there
// is never replaced.
//
// The inputs keep the focus and every key. While a list is shown, Down and Up highlight a
// suggestion and Enter takes the highlighted one; with none highlighted Enter goes on to
// the editor's Enter chain as before. Esc closes a shown list before it reaches the editor.
class TEntrySuggestions : public QObject {
    Q_OBJECT
public:
    // editing tells whether a record is being added or modified; table gives the ledger's
    // table (bound later than the inputs, so asked at each use).
    TEntrySuggestions(TDBComboBox* person, TDBComboBox* item, TDBMemo* note, std::function<bool()> editing,
                      std::function<TTable*()> table, QObject* parent);

    TSuggestionPopup* personPopup() const { return personPopup_; }
    TSuggestionPopup* itemPopup() const { return itemPopup_; }
    TSuggestionPopup* notePopup() const { return notePopup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void completeName(TDBComboBox* combo, TSuggestionPopup* popup);
    void takeName(TDBComboBox* combo, const QString& name);
    void offerNotes();
    void takeNote(const QString& note);
    TSuggestionPopup* popupOf(QObject* input) const;

    TDBComboBox* person_;
    TDBComboBox* item_;
    TDBMemo* note_;
    std::function<bool()> editing_;
    std::function<TTable*()> table_;
    TSuggestionPopup* personPopup_;
    TSuggestionPopup* itemPopup_;
    TSuggestionPopup* notePopup_;
    bool takingNote_ = false;
};

#pragma once

#include <QListWidget>
#include <QStringList>

class QKeyEvent;

// A list of suggestions shown under an input while the user types there. It never takes the
// focus: the input keeps every key and hands the list those it serves (handleKey), so that
// typing goes on while the list is shown. Nothing is highlighted until Down or Up is pressed,
// so Enter does what it did until the user picks a suggestion on purpose.
class TSuggestionPopup : public QListWidget {
    Q_OBJECT
public:
    explicit TSuggestionPopup(QWidget* input);

    // Shows texts under the input, none highlighted; hides the list when there are none.
    void offer(const QStringList& texts);
    QStringList offered() const;
    // The highlighted suggestion; empty when none is.
    QString highlighted() const;

    // Down and Up move the highlight, Enter takes the highlighted suggestion and Esc closes
    // the list. True when the list was shown and used the key; the input should then drop it.
    bool handleKey(const QKeyEvent* key);

signals:
    void chosen(const QString& text);

private:
    void take(const QString& text);
    void placeUnderInput();

    QWidget* input_;
};

// The entries of a list that match what was typed, for completing a name: those that start
// with it first, then those that contain it (either ignoring case), then those whose pinyin
// initials start with it ("cy" for 餐饮), each group in the list's order. An entry equal to
// what was typed is left out: there is nothing to complete.
QStringList CompletionsFrom(const QStringList& entries, const QString& typed);

// The pinyin initials of the common Chinese characters of a text, lower case; any other
// character stands for itself (so "A套餐" gives "atc").
QString PinyinInitials(const QString& text);

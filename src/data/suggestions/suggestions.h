#pragma once

#include <QString>
#include <QStringList>

#include "data/find/search.h"

class TConnection;

// What the editors suggest while a record is typed, read from the note counts that the
// database keeps with every write (table note_use), never from the ledgers themselves.
namespace Suggestions {

inline constexpr int kShownNotes = 10;

// The notes held before under item in the ledger: those that start with typed first, then
// those that merely contain it; within each, the most used first, then the latest used.
// With item empty, the notes of every item that start with typed, and none while nothing is
// typed: a household's notes without an item would be too many to rank at each key.
QStringList notes(TConnection* connection, TLedgerKind ledger, const QString& item, const QString& typed,
                  int limit = kShownNotes);

// The one item that every record of the ledger holding this note has been filed under;
// empty when the note was used under none, under several, or also without an item.
QString onlyItemOf(TConnection* connection, TLedgerKind ledger, const QString& note);

}  // namespace Suggestions

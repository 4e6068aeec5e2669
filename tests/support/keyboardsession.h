#pragma once

#include <QString>

#include "editors/editorcore.h"
#include "support/ledgersession.h"

// A ledger editor on the main window, shown and active, so that keys reach it as a user's do.
struct KeyboardSession : LedgerSession {
    KeyboardSession(TestDatabase& db, Editor editor);

    Editor editor;
    TestDatabase& db;

    // A key pressed in the widget that has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Text typed into the widget that has the focus.
    static void typeHere(const QString& text);
    // The input that has the focus, by its object name.
    QString focused() const;
    TNowDataStatus state() const;
    // Every stored record of the editor's ledger, in Id order: date|person|item|amount|note.
    QString stored() const;
};

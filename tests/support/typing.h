#pragma once

#include <QString>

class QWidget;

// Typed text: keys for plain ASCII, otherwise what an input method commits.
void typeInto(QWidget* widget, const QString& text);
// What the user does to replace an input's text: select all, delete, type. Works on line
// edits, combos, date edits and memos.
void replaceText(QWidget* input, const QString& text);

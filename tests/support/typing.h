#pragma once

#include <QString>

class QWidget;

// Typed text: keys for printable ASCII, otherwise what an input method or a paste commits.
void typeInto(QWidget* widget, const QString& text);
// Replaces the text of an input (line edit, editable combo, date edit, memo) as a user
// would: select all, delete, type.
void replaceText(QWidget* input, const QString& text);

/*
 * Puts text into widgets through key and input-method events, so the widget's own input handling
 * runs as it does for a user. replaceText finds the widget that really holds the text, empties it
 * and leaves the typing to typeInto.
 */
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "kit/dateedit.h"

void typeInto(QWidget* widget, const QString& text) {
    // Control characters have no key to type them with: they arrive pasted, as committed text.
    bool printable = true;
    // One character outside 32 to 126 sends the whole text as a single commit, as with "a\tb".
    // Empty text counts as printable and clicks no keys.
    for (QChar ch : text) printable = printable && ch.unicode() >= 32 && ch.unicode() < 127;
    if (printable) {
        QTest::keyClicks(widget, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

void replaceText(QWidget* input, const QString& text) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) {
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        typeInto(memo, text);
        return;
    }
    QLineEdit* edit = nullptr;
    if (auto* date = qobject_cast<TDateEdit*>(input))
        edit = date->lineEdit();
    else if (auto* combo = qobject_cast<QComboBox*>(input))
        edit = combo->lineEdit();
    else
        edit = qobject_cast<QLineEdit*>(input);
    // A combo box that isn't editable has no line edit and ends here too.
    if (!edit) qFatal("replaceText: %s takes no text", qPrintable(input->objectName()));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeInto(edit, text);
}

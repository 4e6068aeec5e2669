/*
 * Drives a ledger editor with keys sent to whichever widget has the focus, and reads back the
 * focus, the editor's state and the stored records.
 */
#include "support/keyboardsession.h"

#include <QApplication>
#include <QTest>

#include "app/frmmain.h"
#include "support/testdatabase.h"
#include "support/typing.h"

KeyboardSession::KeyboardSession(TestDatabase& db, Editor editor) : LedgerSession(db, editor), editor(editor), db(db) {
    // Without an active window QApplication::focusWidget() is null, and key presses would have no
    // target.
    MainFm->show();
    if (!QTest::qWaitForWindowActive(MainFm)) qFatal("the main window does not become active");
}

void KeyboardSession::press(int key, Qt::KeyboardModifiers modifiers) const {
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the focus");
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void KeyboardSession::typeHere(const QString& text) { typeInto(QApplication::focusWidget(), text); }

QString KeyboardSession::focused() const {
    // Climbs through the parents because the focus may sit in an unnamed inner widget, such as the
    // line edit of a combo box. Empty when no ancestor has one of the prefixes.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("CmbBx_")) || w->objectName().startsWith(QLatin1String("Edit_")) ||
            w->objectName().startsWith(QLatin1String("Memo_")))
            return w->objectName();
    return QString();
}

// The cast is unchecked, so every view that view() returns has to be a TLedgerEditor.
TNowDataStatus KeyboardSession::state() const { return static_cast<TLedgerEditor*>(view())->nowDataStatus(); }

QString KeyboardSession::stored() const {
    // In SQL, joining null with || gives null, and group_concat skips nulls; without ifnull a
    // record with no note would vanish from the result.
    return db
        .scalar(QStringLiteral("select group_concat(riqi || '|' || renyuan || '|' || xiangmu || '|' || jine || '|' "
                               "|| ifnull(beizhu, ''), ';') from (select * from %1 order by Id)")
                    .arg(QLatin1String(LedgerSession::tableName(editor))))
        .toString();
}

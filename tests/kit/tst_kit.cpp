/*
 * Drives the toolkit's widgets and dialog helpers through their public calls and real input
 * events, then compares what can be read back. A ScriptedDialogs on the stack takes over as dialog
 * provider while it lives, so messages are recorded and questions answered from its queue instead
 * of being put on screen; a test that expects a report must create it before the call that makes
 * one. Slots ending in _data fill a table, and the slot of the same name then runs once for each
 * row. Guarded handlers turn exceptions into such recorded reports, which lets tests throw on
 * purpose.
 */
#include "data/engine/errors.h"
#include "kit/busycursor.h"
#include "kit/dateedit.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "kit/leddisplay.h"
#include "kit/panel.h"
#include "kit/progressbar.h"
#include "kit/spinedit.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "kit/tagtimer.h"
#include "support/scripteddialogs.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QApplication>
#include <QVBoxLayout>
#include <QThread>

#include <stdexcept>

// Qt Test runs the private slots in the order declared here and pairs X with X_data by name alone.
// Helpers must therefore stay out of this section, as shownWidth and advance do, or they would be
// taken for tests.
class TstKit : public QObject {
    Q_OBJECT

private slots:
    void errorReportFullStop_data();
    void errorReportFullStop();
    void dialogsRecordRequestsAndAnswerFromQueue();
    void scriptedDialogsUninstallOnDestruction();

    void guardedReportsAndLoopGoesOn();
    void guardedForwardsArguments();
    void busyCursorRestoredAfterException();

    void panelRule_data();
    void panelRule();
    void panelIgnoresDisabledAncestor();

    void spinRule_data();
    void spinRule();
    void spinProgramTextBypassesRange();

    void gridCountsAtLeastOne();
    void gridCountOneDropsFixedForGood();
    void gridCellsFollowCounts();
    void gridFixedCellsShowInHeaders();
    void gridSizes();
    void gridShowsTextsWhole_data();
    void gridShowsTextsWhole();
    void gridWidthsFollowRefills();
    void gridTabLeavesReadOnlyGrid_data();
    void gridTabLeavesReadOnlyGrid();

    void dateEditBlankAndText();
    void dateEditCalendarPick();

    void timerTagAndEnabled();
    void progressClamps_data();
    void progressClamps();
    void statusPaneAndKeyStatus();
    void ledScrolls();
};

// ---- dialogs ---------------------------------------------------------------------------

void TstKit::errorReportFullStop_data() {
    // The column names and types must match the QFETCH calls in the test slot. Plain literals in
    // the rows become QString through Qt Test's own stream operator.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc" << "abc.";
    QTest::newRow("full stop") << "abc." << "abc.";
    QTest::newRow("exclamation") << "abc!" << "abc!";
    // The Latin rows agree with a comparison by character code: "!" (33), "," (44) and "." (46)
    // are left alone, while "?" (63) and letters lie above the full stop and get one appended. The
    // full-width question mark below is left alone.
    QTest::newRow("question mark after dot") << "abc?" << "abc?.";
    QTest::newRow("cjk full stop") << QStringLiteral("数据库。") << QStringLiteral("数据库。");
    QTest::newRow("cjk question mark") << QStringLiteral("还原吗？") << QStringLiteral("还原吗？");
    QTest::newRow("cjk closing quote") << QStringLiteral("没有“餐饮”") << QStringLiteral("没有“餐饮”");
    QTest::newRow("cjk letter") << QStringLiteral("金额还没有填写") << QStringLiteral("金额还没有填写。");
    QTest::newRow("cjk bracket") << QStringLiteral("文件（第 2 行）") << QStringLiteral("文件（第 2 行）");
    // This row and the next pin which stop is chosen. Here the last letter is Latin but the stop
    // is the Chinese one; below, the text contains Chinese but gets the Latin one. Neither the
    // last character nor the mere presence of Chinese decides it.
    QTest::newRow("latin ending a cjk sentence") << QStringLiteral("文件格式是 CSV") << QStringLiteral("文件格式是 CSV。");
    QTest::newRow("english quoting cjk") << QStringLiteral("'五十' is not a number") << QStringLiteral("'五十' is not a number.");
    QTest::newRow("comma before dot") << "a," << "a,";
    // An empty text stays empty rather than becoming a lone full stop.
    QTest::newRow("empty") << "" << "";
}

void TstKit::errorReportFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    Dialogs::reportError(text);
    // One report must make exactly one dialog request, for the empty text as well.
    QCOMPARE(dialogs.count(), 1);
    const auto& r = dialogs.last();
    QCOMPARE(r.text, shown);
    QCOMPARE(r.caption, QStringLiteral("Kestrava"));
    QCOMPARE(r.icon, Dialogs::Icon::Error);
    QCOMPARE(r.buttons, Dialogs::Buttons::Ok);
}

void TstKit::dialogsRecordRequestsAndAnswerFromQueue() {
    ScriptedDialogs dialogs;

    // Empty queue: the default answer, so an unscripted question takes the safe way.
    QCOMPARE(Dialogs::question(QStringLiteral("提示"), QStringLiteral("删除?"), Dialogs::Answer::No),
             Dialogs::Answer::No);
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Question);
    QCOMPARE(dialogs.last().buttons, Dialogs::Buttons::YesNo);

    // A queued answer serves one question. The next call takes Yes over its default No; the call
    // after it finds the queue empty again and gets its default.
    dialogs.answerNext(Dialogs::Answer::Yes);
    QCOMPARE(Dialogs::question(QStringLiteral("提示"), QStringLiteral("删除?"), Dialogs::Answer::No),
             Dialogs::Answer::Yes);
    QCOMPARE(Dialogs::question(QStringLiteral("提示"), QStringLiteral("再删?"), Dialogs::Answer::No),
             Dialogs::Answer::No);

    // showMessage takes only a text, so the caption must be filled in for it; information below
    // passes its own caption through.
    Dialogs::showMessage(QStringLiteral("数据信息不全"));
    QCOMPARE(dialogs.last().caption, QStringLiteral("Kestrava"));
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::None);
    QCOMPARE(dialogs.last().buttons, Dialogs::Buttons::Ok);

    Dialogs::information(QStringLiteral("提示"), QStringLiteral("备份成功"));
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Information);
    QCOMPARE(dialogs.last().caption, QStringLiteral("提示"));

    Dialogs::about(QStringLiteral("Kestrava"), QIcon());
    QCOMPARE(dialogs.last().kind, Dialogs::Request::Kind::About);
    QVERIFY(dialogs.last().text.contains(QStringLiteral("Kestrava")));

    // File answers are kept apart from the Yes and No answers. This one is used up by the first
    // openFile, so the second call below gets an empty path.
    dialogs.openFileAnswer(QStringLiteral("/tmp/a.bak"));
    QCOMPARE(Dialogs::openFile(QStringLiteral("打开"), QStringLiteral("Kestrava.bak"), QStringLiteral("*.bak")),
             QStringLiteral("/tmp/a.bak"));
    QCOMPARE(dialogs.last().kind, Dialogs::Request::Kind::OpenFile);
    // The proposed file name and the filter are recorded just as the caller wrote them; the filter
    // is not yet in Qt's form at this point.
    QCOMPARE(dialogs.last().fileName, QStringLiteral("Kestrava.bak"));
    QCOMPARE(dialogs.last().filter, QStringLiteral("*.bak"));
    QVERIFY(Dialogs::openFile(QStringLiteral("打开"), QString(), QString()).isEmpty());

    // Three questions, showMessage, information, about and two openFile calls make 8, so requests
    // of every kind share one record. Index 1 is the second question.
    QCOMPARE(dialogs.count(), 8);
    QCOMPARE(dialogs.texts().at(1), QStringLiteral("删除?"));
}

void TstKit::scriptedDialogsUninstallOnDestruction() {
    // Noted before any scripted provider exists, so that the last check can tell whether this very
    // object was put back.
    Dialogs::Provider* qtDialogs = &Dialogs::provider();
    {
        ScriptedDialogs outer;
        {
            ScriptedDialogs inner;
            // Providers nest like a stack: the newest one is in force, and its destructor puts
            // back the one before it. They must go in reverse order of creation, which the scopes
            // ensure. The cast compares both sides as pointers to the base.
            QCOMPARE(&Dialogs::provider(), static_cast<Dialogs::Provider*>(&inner));
        }
        QCOMPARE(&Dialogs::provider(), static_cast<Dialogs::Provider*>(&outer));
        // The outer provider must not only be installed again but also still record.
        Dialogs::showMessage(QStringLiteral("x"));
        QCOMPARE(outer.count(), 1);
    }
    QCOMPARE(&Dialogs::provider(), qtDialogs);
}

// ---- standard error report -----------------------------------------------------------

void TstKit::guardedReportsAndLoopGoesOn() {
    ScriptedDialogs dialogs;
    QPushButton button;
    int runs = 0;
    // The lambda takes no argument although clicked carries a bool, so guarded has to accept
    // handlers that ignore the signal's arguments. The test after this one covers a handler that
    // takes them.
    QObject::connect(&button, &QAbstractButton::clicked, &button, guarded([&] {
        ++runs;
        // The first click throws the program's own database error, the second a plain
        // std::exception, and the third nothing. The counter goes up before the throw, so runs
        // also counts the failed calls.
        if (runs == 1)
            throw EDatabaseError(QStringLiteral("no such table: Income"));
        if (runs == 2)
            throw std::runtime_error("bad alloc");
    }));

    button.click();
    // The report passes through the same full stop rule as reportError, hence the added dot.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("no such table: Income.")});
    QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);

    button.click();
    QCOMPARE(dialogs.last().text, QStringLiteral("bad alloc."));

    // The handler and the event loop still work after two errors.
    bool ticked = false;
    // A zero timer fires only when control is back in the event loop, which QTRY_VERIFY keeps
    // turning. The tick thus proves that the loop survived both exceptions.
    QTimer::singleShot(0, &button, guarded([&] { ticked = true; }));
    QTRY_VERIFY(ticked);
    button.click();
    QCOMPARE(runs, 3);
    // The third click and the timer handler ended normally, so they added no report.
    QCOMPARE(dialogs.count(), 2);

    // guardedCall runs its function at once, without a signal or connection, and must report in
    // the same way.
    guardedCall([] { throw EConvertError(QStringLiteral("'x' is not a valid floating point value")); });
    QCOMPARE(dialogs.last().text, QStringLiteral("'x' is not a valid floating point value."));
}

void TstKit::guardedForwardsArguments() {
    ScriptedDialogs dialogs;
    QPushButton button;
    // Only a checkable button flips its state on a click, so the two clicks deliver true and then
    // false.
    button.setCheckable(true);
    QList<bool> seen;
    QObject::connect(&button, &QAbstractButton::clicked, &button,
                     guarded([&](bool checked) { seen << checked; }));
    button.click();
    button.click();
    // The parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(seen, (QList<bool>{true, false}));
    QCOMPARE(dialogs.count(), 0);
}

void TstKit::busyCursorRestoredAfterException() {
    ScriptedDialogs dialogs;
    QVERIFY(!BusyCursor::showing());
    // A QVERIFY that fails inside this lambda marks the test as failed but returns from the lambda
    // only, so the checks after it still run.
    guardedCall([] {
        BusyCursor busy;
        QVERIFY(BusyCursor::showing());
        {
            // The nested object ends here while the outer one lives. Its destructor must not take
            // away the outer one's cursor, so the two have to be counted or stacked.
            BusyCursor nested;
        }
        QVERIFY(BusyCursor::showing());
        // Unwinding destroys busy before guardedCall makes its report, so the cursor must be back
        // to normal by then without any call in the handler.
        throw EDatabaseError(QStringLiteral("disk I/O error"));
    });
    QVERIFY(!BusyCursor::showing());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(dialogs.count(), 1);
}

// ---- panel rule ------------------------------------------------------------------------

enum class PanelSwitch { PanelMethod, Shadow, BasePointer };

// The three rows run the same steps through different calls. The enum is carried as an int, a type
// Qt's metatypes already know, and cast back in the test.
void TstKit::panelRule_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("setPanelEnabled") << int(PanelSwitch::PanelMethod);
    QTest::newRow("TPanel::setEnabled") << int(PanelSwitch::Shadow);
    QTest::newRow("QWidget::setEnabled") << int(PanelSwitch::BasePointer);
}

void TstKit::panelRule() {
    QFETCH(int, how);
    TPanel panel;
    auto setPanel = [&](bool on) {
        switch (PanelSwitch(how)) {
        case PanelSwitch::PanelMethod: panel.setPanelEnabled(on); break;
        case PanelSwitch::Shadow: panel.setEnabled(on); break;
        // QWidget::setEnabled is not virtual, so a call through the base never reaches TPanel's
        // own setEnabled. The panel must still follow its rule when switched this way.
        case PanelSwitch::BasePointer: static_cast<QWidget&>(panel).setEnabled(on); break;
        }
    };
    auto* enabledChild = new QPushButton(&panel);
    auto* disabledChild = new QPushButton(&panel);
    auto* toggledWhileOff = new QPushButton(&panel);
    auto* inner = new QWidget(&panel);
    auto* grandchild = new QPushButton(inner);
    // Set on the child itself before the panel is switched, so it is the state the panel has to
    // note and give back later.
    disabledChild->setEnabled(false);

    setPanel(false);
    QVERIFY(!panel.isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{enabledChild, disabledChild, toggledWhileOff, inner, grandchild})
        QVERIFY(!w->isEnabled());
    setPanel(false); // a second disable must not note the disabled state
    toggledWhileOff->setEnabled(false);
    auto* addedWhileOff = new QPushButton(&panel);

    setPanel(true);
    QVERIFY(panel.isEnabled());
    QVERIFY(enabledChild->isEnabled());
    QVERIFY(!disabledChild->isEnabled());
    QVERIFY(toggledWhileOff->isEnabled()); // it was enabled when noted
    QVERIFY(addedWhileOff->isEnabled());   // never noted
    QVERIFY(grandchild->isEnabled());

    // The next round notes afresh.
    enabledChild->setEnabled(false);
    // The two children have now swapped states. Notes left over from the first round would enable
    // the first child and disable the second, and both checks below would fail.
    disabledChild->setEnabled(true);
    setPanel(false);
    setPanel(true);
    QVERIFY(!enabledChild->isEnabled());
    QVERIFY(disabledChild->isEnabled());
}

void TstKit::panelIgnoresDisabledAncestor() {
    QWidget host;
    auto* panel = new TPanel(&host);
    auto* child = new QPushButton(panel);
    auto* off = new QPushButton(panel);
    off->setEnabled(false);

    // Qt passes the host's state on to the panel and its children. That must not be taken for a
    // switch of the panel itself, or the children could come back wrong when the host returns.
    host.setEnabled(false);
    QVERIFY(!child->isEnabled());
    host.setEnabled(true);
    QVERIFY(panel->Enabled());
    QVERIFY(child->isEnabled());
    QVERIFY(!off->isEnabled());

    // Disabled by hand inside a disabled host, enabled inside it again, then the host returns.
    host.setEnabled(false);
    // With the host off, neither call can change what isEnabled() gives. The pair must still
    // cancel out, so that once the host returns the panel and child are enabled and off keeps its
    // own disabled state.
    panel->setPanelEnabled(false);
    panel->setPanelEnabled(true);
    host.setEnabled(true);
    QVERIFY(panel->isEnabled());
    QVERIFY(child->isEnabled());
    QVERIFY(!off->isEnabled());
}

// ---- spin rule -------------------------------------------------------------------------

void TstKit::spinRule_data() {
    // Each row gives the range, the text set by program, one user action, the text expected after
    // it, and how many changed signals that action alone may send.
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("changes");

    QTest::newRow("up") << 1900 << 2100 << "2026" << "up" << "2027" << 1;
    QTest::newRow("down") << 1900 << 2100 << "2026" << "down" << "2025" << 1;
    // A page key moves ten steps, so 2026 becomes 2036.
    QTest::newRow("page up") << 1900 << 2100 << "2026" << "pageup" << "2036" << 1;
    QTest::newRow("page down") << 1900 << 2100 << "2026" << "pagedown" << "2016" << 1;
    // 2095 + 10 = 2105 lies above the range and is cut to 2100. The text did change, so one signal
    // is due.
    QTest::newRow("page up clamps") << 1900 << 2100 << "2095" << "pageup" << "2100" << 1;
    QTest::newRow("wheel up") << 1900 << 2100 << "2026" << "wheelup" << "2027" << 1;
    QTest::newRow("wheel down") << 1900 << 2100 << "2026" << "wheeldown" << "2025" << 1;
    QTest::newRow("button up") << 1900 << 2100 << "2026" << "buttonup" << "2027" << 1;
    QTest::newRow("button down") << 1900 << 2100 << "2026" << "buttondown" << "2025" << 1;
    // The step is taken first and the result clamped after: 2026 - 1 = 2025, which is above 2010
    // and becomes 2010. In the next row 1990 + 1 = 1991 becomes 2000.
    QTest::newRow("down from above range") << 2000 << 2010 << "2026" << "down" << "2010" << 1;
    QTest::newRow("up from below range") << 2000 << 2010 << "1990" << "up" << "2000" << 1;
    // At the limit the clamped result equals the old text, so no signal may be sent.
    QTest::newRow("up at max") << 1900 << 2100 << "2100" << "up" << "2100" << 0;
    QTest::newRow("down at min") << 1900 << 2100 << "1900" << "wheeldown" << "1900" << 0;
    // Typing, deleting and pasting leave the text alone: the user changes the value by steps only.
    QTest::newRow("typed digits") << 1900 << 2100 << "2026" << "type" << "2026" << 0;
    QTest::newRow("delete") << 1900 << 2100 << "2026" << "delete" << "2026" << 0;
    QTest::newRow("backspace") << 1900 << 2100 << "2026" << "backspace" << "2026" << 0;
    QTest::newRow("paste") << 1900 << 2100 << "2026" << "paste" << "2026" << 0;
    // Leaving the field brings a text that the program set outside the range back into it, and
    // that counts as a change.
    QTest::newRow("focus out clamps") << 2000 << 2010 << "2026" << "focusout" << "2010" << 1;
    QTest::newRow("focus out in range") << 1900 << 2100 << "2026" << "focusout" << "2026" << 0;
    // Equal limits switch the range off rather than allow a single value: 2026 steps to 2027
    // although both limits are 5, and -40 survives leaving the field.
    QTest::newRow("min equals max: no range") << 5 << 5 << "2026" << "up" << "2027" << 1;
    QTest::newRow("min equals max: focus out") << 0 << 0 << "-40" << "focusout" << "-40" << 0;
}

void TstKit::spinRule() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QFETCH(int, changes);

    TSpinEdit spin;
    spin.setMin(min);
    spin.setMax(max);
    // Set after the limits but not clamped by them, so rows can start outside the range. The spy
    // is created further down, which keeps this change out of the count.
    spin.setText(text);
    spin.resize(120, 28);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    QSignalSpy changed(&spin, &TSpinEdit::changed);

    // 120 is one notch of a common mouse wheel in Qt's units, so each call stands for a single
    // step. sendEvent delivers at once, with no need for the event loop.
    auto wheel = [&](int delta) {
        const QPointF at = QPointF(spin.rect().center());
        QWheelEvent event(at, spin.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &event);
    };
    // Where the buttons lie depends on the style, so the style is asked with an option that
    // mirrors the box. Both steps are marked as enabled, whatever the value is.
    auto clickButton = [&](QStyle::SubControl part) {
        QStyleOptionSpinBox option;
        option.initFrom(&spin);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.buttonSymbols = spin.buttonSymbols();
        option.frame = spin.hasFrame();
        const QRect r = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, part, &spin);
        // On failure this returns from the lambda only; the comparisons at the end of the test
        // still run.
        QVERIFY(r.isValid());
        QTest::mouseClick(&spin, Qt::LeftButton, Qt::NoModifier, r.center());
    };

    if (action == "up") QTest::keyClick(&spin, Qt::Key_Up);
    else if (action == "down") QTest::keyClick(&spin, Qt::Key_Down);
    else if (action == "pageup") QTest::keyClick(&spin, Qt::Key_PageUp);
    else if (action == "pagedown") QTest::keyClick(&spin, Qt::Key_PageDown);
    else if (action == "wheelup") wheel(120);
    else if (action == "wheeldown") wheel(-120);
    else if (action == "buttonup") clickButton(QStyle::SC_SpinBoxUp);
    else if (action == "buttondown") clickButton(QStyle::SC_SpinBoxDown);
    else if (action == "type") {
        QTest::keyClick(&spin, Qt::Key_End);
        // A digit, a letter and a minus sign are each tried at the end of the text; not even the
        // digit may be taken.
        QTest::keyClicks(&spin, "7a-");
    } else if (action == "delete") {
        // The cursor must stand before a character. At the end of the text Delete has nothing to
        // remove, and the row would prove nothing.
        QTest::keyClick(&spin, Qt::Key_Home);
        QTest::keyClick(&spin, Qt::Key_Delete);
    } else if (action == "backspace") {
        QTest::keyClick(&spin, Qt::Key_End);
        QTest::keyClick(&spin, Qt::Key_Backspace);
    } else if (action == "paste") {
        // Cutting the digits and pasting them back would also end at 2026, so the row expects no
        // changed signal besides the unchanged text.
        QTest::keyClick(&spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&spin, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
    } else if (action == "focusout") {
        // Sent straight to the box, so no second widget is needed to take the focus.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&spin, &event);
    } else QFAIL("unknown action");

    QCOMPARE(spin.text(), expected);
    QCOMPARE(changed.count(), changes);
}

void TstKit::spinProgramTextBypassesRange() {
    TSpinEdit spin;
    spin.setMin(1900);
    spin.setMax(2100);
    // A new box holds 0, and setting limits does not pull it into the range.
    QCOMPARE(spin.text(), QStringLiteral("0"));
    QSignalSpy changed(&spin, &TSpinEdit::changed);

    spin.setText(QStringLiteral("3000"));
    QCOMPARE(spin.text(), QStringLiteral("3000"));
    QCOMPARE(spin.Value(), 3000);
    // Setting the same text again is no change, so the count stays at 1.
    spin.setText(QStringLiteral("3000"));
    QCOMPARE(changed.count(), 1);
    spin.setValue(12);
    QCOMPARE(spin.text(), QStringLiteral("12"));
    QCOMPARE(changed.count(), 2);

    // stepBy counts in units of Increment, so one step adds 5 to the 12 set above.
    spin.Increment = 5;
    spin.stepBy(1);
    QCOMPARE(spin.text(), QStringLiteral("1900")); // 17 clamped up into the range
}

// ---- cell grid -------------------------------------------------------------------------

void TstKit::gridCountsAtLeastOne() {
    TStringGrid grid;
    // Counts below 1 are raised to 1, so a grid has at least one cell, and that cell can be
    // written and read.
    grid.setColCount(0);
    grid.setRowCount(-3);
    QCOMPARE(grid.ColCount(), 1);
    QCOMPARE(grid.RowCount(), 1);
    grid.setCells(0, 0, QStringLiteral("x"));
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("x"));
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->columnCount(), 1);
}

void TstKit::gridCountOneDropsFixedForGood() {
    TStringGrid grid;
    grid.setColCount(13);
    grid.setRowCount(4);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.FixedRows(), 1);
    // The model holds the body only: 13 columns less 1 fixed gives 12, and 4 rows less 1 fixed
    // gives 3.
    QCOMPARE(grid.model()->columnCount(), 12);
    QCOMPARE(grid.model()->rowCount(), 3);

    // A lone column cannot be both fixed and body, so it gives up being fixed. Rows are judged
    // separately and keep their fixed row until their own count falls to 1.
    grid.setColCount(1);
    QCOMPARE(grid.FixedCols(), 0);
    QCOMPARE(grid.FixedRows(), 1);
    grid.setRowCount(1);
    QCOMPARE(grid.FixedRows(), 0);

    // Grown again, the former headings are ordinary cells of the body.
    grid.setColCount(2);
    grid.setRowCount(3);
    QCOMPARE(grid.FixedCols(), 0);
    QCOMPARE(grid.FixedRows(), 0);
    QVERIFY(grid.horizontalHeader()->isHidden());
    QVERIFY(grid.verticalHeader()->isHidden());
    grid.setCells(0, 0, QStringLiteral("项目"));
    // Cells are addressed by column and then row, the model by row and then column. With nothing
    // fixed there is no offset, so cell (1, 2) is model index (2, 1).
    grid.setCells(1, 2, QStringLiteral("12.5"));
    QCOMPARE(grid.model()->columnCount(), 2);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("项目"));
    QCOMPARE(grid.model()->index(2, 1).data().toString(), QStringLiteral("12.5"));
}

void TstKit::gridCellsFollowCounts() {
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setCells(2, 1, QStringLiteral("a"));
    grid.setCells(1, 2, QStringLiteral("b"));
    grid.setCells(3, 0, QStringLiteral("outside"));

    // Negative, just past the edge and far outside: reading any of these gives an empty text.
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {99, 99}})
        QVERIFY(grid.Cells(c, r).isEmpty());

    grid.setColCount(6);
    grid.setRowCount(8);
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("a"));
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("b"));
    QVERIFY(grid.Cells(3, 0).isEmpty()); // a write outside the grid was not kept

    // Column 2 is cut away with its text, while column 1 lies inside the smaller grid and must
    // keep its own.
    grid.setColCount(2);
    QVERIFY(grid.Cells(2, 1).isEmpty());
    grid.setColCount(6);
    QVERIFY(grid.Cells(2, 1).isEmpty()); // shrinking dropped it for good
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("b"));

    // Column-major addressing reaches the body cell of column 1, row 2.
    QCOMPARE(grid.model()->index(1, 0).data().toString(), QStringLiteral("b"));
}

void TstKit::gridFixedCellsShowInHeaders() {
    TStringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(3);
    grid.setCells(0, 0, QStringLiteral("成员"));
    grid.setCells(1, 0, QStringLiteral("1月"));
    grid.setCells(3, 0, QStringLiteral("合计"));
    grid.setCells(0, 2, QStringLiteral("张三"));
    grid.setCells(1, 1, QStringLiteral("100"));

    QVERIFY(!grid.horizontalHeader()->isHidden());
    QVERIFY(!grid.verticalHeader()->isHidden());
    const QAbstractItemModel* m = grid.model();
    // Header sections leave out the fixed cell, so section 0 is grid column 1, and vertical
    // section 1 below is grid row 2.
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1月"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("合计"));
    QCOMPARE(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("张三"));
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("100"));
    QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));

    // Header texts follow later writes, so views refresh them.
    QSignalSpy headers(m, &QAbstractItemModel::headerDataChanged);
    grid.setCells(2, 0, QStringLiteral("2月"));
    // One write to a fixed cell sends one header signal.
    QCOMPARE(headers.count(), 1);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2月"));

    // Col and Row count the fixed cells too, unlike the model's indexes: the cell set here is
    // model index (0, 1).
    grid.setCurrentCell(2, 1);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 1);
}

void TstKit::gridSizes() {
    TStringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(4);
    QCOMPARE(grid.DefaultColWidth(), 60);
    QCOMPARE(grid.DefaultRowHeight(), 18);
    QCOMPARE(grid.ColWidths(2), 60);
    QCOMPARE(grid.columnWidth(1), 60);
    QCOMPARE(grid.rowHeight(1), 18);

    grid.setColWidths(0, 90);
    // ColWidths counts the fixed column and columnWidth does not, so this width is read back as
    // columnWidth(1). The same shift applies to rows: RowHeights(3) is rowHeight(2).
    grid.setColWidths(2, 120);
    grid.setRowHeights(3, 30);
    QCOMPARE(grid.ColWidths(0), 90);
    // The fixed column is drawn by the vertical header, so its set width becomes the header's
    // width.
    QCOMPARE(grid.verticalHeader()->width(), 90);
    QCOMPARE(grid.columnWidth(1), 120);
    QCOMPARE(grid.rowHeight(2), 30);
    QCOMPARE(grid.RowHeights(3), 30);

    // Sizes survive a change of count, new columns take the default.
    grid.setColCount(6);
    QCOMPARE(grid.columnWidth(1), 120);
    QCOMPARE(grid.ColWidths(5), 60);
    QCOMPARE(grid.columnWidth(4), 60);

    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    grid.setColSizing(true);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    grid.horizontalHeader()->resizeSection(0, 75); // as a mouse drag does
    // A drag must reach the set widths too, or the next layout would undo it. Section 0 is grid
    // column 1.
    QCOMPARE(grid.ColWidths(1), 75);
}

// The width a cell is shown at: the fixed column is the vertical header.
int shownWidth(const TStringGrid& grid, int col) {
    return col < grid.FixedCols() ? grid.verticalHeader()->width() : grid.columnWidth(col - grid.FixedCols());
}

int advance(const TStringGrid& grid, int row, const QString& text) {
    // The horizontal header may use another font than the body, so texts in row 0 are measured
    // with the header's.
    const QFontMetrics metrics = row == 0 ? grid.horizontalHeader()->fontMetrics() : grid.fontMetrics();
    return metrics.horizontalAdvance(text);
}

void TstKit::gridShowsTextsWhole_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");  // in the default 60 px
    QTest::newRow("short amount") << 1 << 1 << "1200" << true;
    QTest::newRow("six figures") << 1 << 1 << "106621.84" << false;
    QTest::newRow("negative seven figures") << 2 << 3 << "-1234567.89" << false;
    QTest::newRow("scientific") << 2 << 2 << "1.23456789012346E17" << false;
    QTest::newRow("total row") << 2 << 3 << "99999999.99" << false;
    // This row puts the long text in the horizontal header and the next one in the vertical
    // header, which widen by other means than the body's columns.
    QTest::newRow("heading") << 1 << 0 << QStringLiteral("一个很长的支出项目名称") << false;
    QTest::newRow("row label") << 0 << 2 << QStringLiteral("2026年12月") << false;
}

// Every cell's text fits the width its column is shown at; a column whose texts fit keeps
// its set width, and ColWidths reads the set width either way.
void TstKit::gridShowsTextsWhole() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    TStringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(4);
    grid.setCells(col, row, text);
    QCOMPARE(grid.ColWidths(col), 60);
    // Strictly wider, so that some margin remains around the text. The set width read just before
    // stays 60 even when the shown width is larger.
    QVERIFY2(shownWidth(grid, col) > advance(grid, row, text), qPrintable(text));
    if (fits) QCOMPARE(shownWidth(grid, col), 60);
    // The other columns are untouched.
    QCOMPARE(shownWidth(grid, 3), 60);

    // Laying the grid out again (a new count, a set width) keeps the text whole.
    grid.setRowCount(5);
    // Now the set width is narrower than most of the texts, and it must still be read back as 40.
    grid.setColWidths(col, 40);
    QCOMPARE(grid.ColWidths(col), 40);
    QVERIFY(shownWidth(grid, col) > advance(grid, row, text));
    // The shown width is the larger of the set width and the text plus 10. A text of 28 px would
    // stay at 40, and one of 35 px would give 45.
    if (fits) QCOMPARE(shownWidth(grid, col), std::max(40, advance(grid, row, text) + 10));

    // A drag cannot cut the text either.
    grid.setColSizing(true);
    // The fixed column has no section in the horizontal header, so it cannot be dragged there. For
    // the others, section col - 1 is the grid column, as one column is fixed.
    if (col >= grid.FixedCols()) {
        grid.horizontalHeader()->resizeSection(col - 1, 20);
        QVERIFY(shownWidth(grid, col) > advance(grid, row, text));
    }
}

// A grid filled again with shorter texts goes back to its set widths once it is reset, as
// the statistics do for every new year.
void TstKit::gridWidthsFollowRefills() {
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setCells(1, 1, "106621.84");
    grid.setCells(2, 2, "-99999999.99");
    QVERIFY(grid.columnWidth(0) > 60);
    // Each column follows its own texts, so the longer amount gets the wider column.
    QVERIFY(grid.columnWidth(1) > grid.columnWidth(0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid.setCells(c, r, QString());
    // The reset is this trip down to 2 by 2 and back to 3 by 3 after the texts are emptied.
    // Nothing is checked in between, so when the widths fall back during it is left open.
    grid.setColCount(2);
    grid.setRowCount(2);
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setCells(1, 1, "5");
    QCOMPARE(grid.columnWidth(0), 60);
    QCOMPARE(grid.columnWidth(1), 60);
}

void TstKit::gridTabLeavesReadOnlyGrid_data() {
    // Besides the widget that ends up with the focus, the test checks the current cell: it moves
    // only when the focus stays in the grid.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("focused");
    QTest::newRow("read-only, Tab") << false << false << "after";
    QTest::newRow("read-only, Shift+Tab") << false << true << "before";
    QTest::newRow("editing, Tab moves between cells") << true << false << "grid";
}

void TstKit::gridTabLeavesReadOnlyGrid() {
    QFETCH(bool, editing);
    QFETCH(bool, backwards);
    QFETCH(QString, focused);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // By default Qt's tab order is the order in which the widgets are created, not their order in
    // the layout. The grid must be created between the two line edits for Tab and Shift+Tab to
    // reach them.
    auto* before = new QLineEdit(&window);
    before->setObjectName("before");
    auto* grid = new TStringGrid(&window);
    grid->setObjectName("grid");
    grid->setColCount(4);
    grid->setRowCount(4);
    grid->setEditing(editing);
    auto* after = new QLineEdit(&window);
    after->setObjectName("after");
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus is settled only once the window is active, so the focus is set after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentCell(1, 1);

    // Qt reports Shift+Tab as its own key, Key_Backtab with Shift held, and not as Key_Tab.
    QTest::keyClick(grid, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    // From column 1, Tab moves to column 2 while editing. A Tab that leaves the grid must not move
    // the current cell on its way out.
    if (focused == "grid") QCOMPARE(grid->Col(), 2);
    else QCOMPARE(grid->Col(), 1);
}

// ---- date edit -------------------------------------------------------------------------

void TstKit::dateEditBlankAndText() {
    TDateEdit edit;
    QSignalSpy changed(&edit, &TDateEdit::changed);
    // A new field is blank and does not start at today's date.
    QVERIFY(edit.text().isEmpty());
    QVERIFY(!edit.date().isValid());

    edit.setDate(QDate(2024, 3, 5));
    QCOMPARE(edit.text(), QStringLiteral("2024-03-05"));
    QCOMPARE(edit.date(), QDate(2024, 3, 5));
    // The text is the one already shown, so only setDate above has sent a signal.
    edit.setText(QStringLiteral("2024-03-05"));
    QCOMPARE(changed.count(), 1);

    // An invalid date is how the field is cleared, and clearing it counts as one change.
    edit.setDate(QDate());
    QVERIFY(edit.text().isEmpty());
    QCOMPARE(changed.count(), 2);

    // Typing an impossible date is allowed; it is refused where it is written to a field.
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("2024-13-40"));
    QCOMPARE(edit.text(), QStringLiteral("2024-13-40"));
    QVERIFY(!edit.date().isValid());
    // How many signals the ten key presses send is left open; there must only be more than the two
    // from before.
    QVERIFY(changed.count() > 2);
}

void TstKit::dateEditCalendarPick() {
    TDateEdit edit;
    edit.setDate(QDate(2023, 12, 31));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.showCalendar();
    // The calendar opens on the field's own date.
    QCOMPARE(edit.calendar()->selectedDate(), QDate(2023, 12, 31));
    QSignalSpy changed(&edit, &TDateEdit::changed);
    // Sends the calendar's own signal in place of a mouse click, so the test need not know where a
    // day is drawn. The picked day lies in another year, so all parts of the date must be taken
    // over.
    emit edit.calendar()->clicked(QDate(2024, 1, 2));
    QCOMPARE(edit.text(), QStringLiteral("2024-01-02"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!edit.calendar()->isVisible());
}

// ---- timer, status bar, LED ------------------------------------------------------------

void TstKit::timerTagAndEnabled() {
    TTimer timer;
    QCOMPARE(timer.Tag, 0);
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(!timer.Enabled());
    timer.Tag = 7;
    QCOMPARE(timer.Tag, 7);

    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may round its expiry up
    timer.setInterval(10000);
    timer.setEnabled(true);
    QVERIFY(timer.Enabled());
    QThread::msleep(60);
    timer.setEnabled(true); // already running: it keeps counting down
    // After the 60 ms pause about 9940 ms remain. The limit of 9960 leaves 20 ms to spare, while a
    // restart would bring the time back to nearly 10000.
    QVERIFY(timer.remainingTime() <= 10000 - 40);
    timer.setEnabled(false);
    QVERIFY(!timer.Enabled());

    QSignalSpy ticks(&timer, &QTimer::timeout);
    timer.setInterval(10);
    timer.setEnabled(true);
    // wait runs the event loop and returns at the first tick, or fails after two seconds.
    QVERIFY(ticks.wait(2000));
}

void TstKit::progressClamps_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("segments");
    QTest::newRow("below 0") << -5 << 0 << 0;
    QTest::newRow("0") << 0 << 0 << 0;
    // Of 15 segments, 50 percent is 7.5 and lights 8, while 7 percent in the next row is 1.05 and
    // lights 1. Only rounding to the nearest gives both.
    QTest::newRow("half") << 50 << 50 << 8;
    QTest::newRow("one segment") << 7 << 7 << 1;
    QTest::newRow("full") << 100 << 100 << 15;
    QTest::newRow("above 100") << 150 << 100 << 15;
}

void TstKit::progressClamps() {
    QFETCH(int, percent);
    QFETCH(int, kept);
    QFETCH(int, segments);
    TProgressStatus status;
    status.setPercent(percent);
    // The percentage is clamped when it is set, so it reads back as 0 for -5 and 100 for 150. The
    // plain bar below must clamp in the same way.
    QCOMPARE(status.Percent(), kept);
    QCOMPARE(status.litSegments(), segments);

    TProgressBar bar;
    bar.setPercent(percent);
    QCOMPARE(bar.Percent(), kept);
}

void TstKit::statusPaneAndKeyStatus() {
    TStatusPane pane;
    pane.setCaption(QStringLiteral("就绪"));
    QCOMPARE(pane.Caption(), QStringLiteral("就绪"));

    bool on = false;
    TKeyStatus caps(TKeyStatus::Key::CapsLock);
    // The reader stands in for the keyboard and is called again at every poll. It refers to a
    // local, which is declared before the pane and so outlives it.
    caps.setStateReader([&] { return on; });
    QVERIFY(caps.text().isEmpty());
    on = true;
    // Reads the state at once, without waiting for the next poll.
    caps.refresh();
    QCOMPARE(caps.text(), QStringLiteral("CAPS"));
    on = false;
    QTRY_VERIFY(caps.text().isEmpty()); // the pane polls by itself

    TKeyStatus num(TKeyStatus::Key::NumLock);
    num.setStateReader([] { return true; });
    // The text is there without a refresh, so setting the reader must itself read the state.
    QCOMPARE(num.text(), QStringLiteral("NUM"));
    TKeyStatus scroll(TKeyStatus::Key::ScrollLock);
    scroll.setStateReader([] { return true; });
    QCOMPARE(scroll.text(), QStringLiteral("SCR"));

    // Off xcb there is no indicator to read.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QVERIFY(!TKeyStatus::lockKeyOn(TKeyStatus::Key::NumLock));
}

void TstKit::ledScrolls() {
    TLEDDisplay led;
    led.resize(200, 30);
    led.setCaption(QStringLiteral("Kestrava"));
    QCOMPARE(led.Caption(), QStringLiteral("Kestrava"));
    QCOMPARE(led.scrollOffset(), 0);
    led.setScrolling(true);
    // Keeps the event loop turning until the text has moved, for two seconds at most. The offset
    // may pass 2 between two looks, so the check is not for an exact value.
    QTRY_VERIFY_WITH_TIMEOUT(led.scrollOffset() >= 2, 2000);
    led.setScrolling(false);
    // Stopping puts the text back at its start and does not freeze it where it was.
    QCOMPARE(led.scrollOffset(), 0);
}

// Widgets need the QApplication this macro creates. The include after it brings in moc's output,
// needed here because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstKit)
#include "tst_kit.moc"

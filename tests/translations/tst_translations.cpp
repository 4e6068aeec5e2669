/*
 * Checks the English translation from three sides: the .ts file, the sources and the running
 * windows. The .ts file must be finished and hold the same texts as a fresh lupdate run, and a
 * small scanner looks for Chinese string literals that bypass the translation calls, less those on
 * an allow-list. The remaining tests cover the choice of language, its storage by the options
 * window and the English texts of the main window and an editor.
 */
#include "app/application.h"
#include "app/frmmain.h"
#include "common/language.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

namespace {

const QString kSourceDir = QStringLiteral(KESTRAVA_SOURCE_DIR);
// Must stay below kSourceDir: globals of one source file are initialised in the order they are
// written.
const QString kEnglishTs = kSourceDir + QStringLiteral("/translations/kestrava_en.ts");

// One entry of a .ts file, with the context it was listed under.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // empty for a finished translation
};

// Relies on the order of elements in a .ts file: a context's name comes before its messages, and a
// source before its translation. The name is therefore remembered for the messages that follow,
// and an entry is stored when its translation is reached.
QList<Message> readTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            message = Message{context, xml.readElementText(), {}, {}};
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    // Malformed XML ends the loop as the end of the file does, so without this check a broken file
    // would pass for a short one.
    if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

// The context is part of the key, so the same Chinese text in two classes counts as two texts.
QString keyOf(const Message& m) { return m.context + QLatin1Char('|') + m.source; }

// ---- Chinese string literals in the sources ----------------------------------------------

bool isChinese(QChar c) {
    // Ideographs, CJK punctuation and full-width forms, then the curly quotes and the ellipsis. A
    // literal holding just a full-width comma (U+FF0C) therefore counts as Chinese too.
    const ushort u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) ||
           u == 0x201C || u == 0x201D || u == 0x2026;
}

// Offsets into the source are kept beside the text so that the code before a literal, or between
// two of them, can be examined.
struct Literal {
    qsizetype start = 0;  // of the opening quote (or of R for a raw string)
    qsizetype end = 0;    // past the closing quote
    QString text;         // as written between the quotes
};

// The string literals of a C++ source, comments and character literals passed over.
QList<Literal> literalsOf(const QString& code) {
    // One pass that takes comments, raw strings and quoted literals whole and steps over other
    // characters one at a time. Taking them whole is what keeps a // inside a string from starting
    // a comment, and a quote inside a comment from starting a string.
    QList<Literal> literals;
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        const QChar c = code.at(i);
        if (code.mid(i, 2) == QLatin1String("//")) {
            i = code.indexOf(QLatin1Char('\n'), i);
            if (i < 0) break;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            i = code.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) break;
            i += 2;
        } else if (c == QLatin1Char('R') && i + 1 < n && code.at(i + 1) == QLatin1Char('"') &&
                   (i == 0 || !(code.at(i - 1).isLetterOrNumber() || code.at(i - 1) == QLatin1Char('_')))) {
            // The delimiter between R" and the parenthesis is repeated at the end. In R"x(a"b)x"
            // the closing mark is )x" and the text is a"b, whose inner quote ends nothing.
            const qsizetype open = code.indexOf(QLatin1Char('('), i + 2);
            const QString closing = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = code.indexOf(closing, open);
            literals << Literal{i, close + closing.size(), code.mid(open + 1, close - open - 1)};
            i = close + closing.size();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A backslash takes the next character with it, so an escaped quote does not close the
            // literal.
            qsizetype j = i + 1;
            while (j < n && code.at(j) != c) j += code.at(j) == QLatin1Char('\\') ? 2 : 1;
            // Character literals are passed over by the same steps but not recorded; otherwise the
            // quote in '"' would open a string.
            if (c == QLatin1Char('"')) literals << Literal{i, j + 1, code.mid(i + 1, j - i - 1)};
            i = j + 1;
        } else {
            ++i;
        }
    }
    return literals;
}

// What may stand before a text (or the first of adjacent pieces of one) that goes through
// the translation system.
const QRegularExpression kTranslated(
    QStringLiteral("(\\btr|\\bQT_TR_NOOP|\\b(translate|QT_TRANSLATE_NOOP)\\s*\\(\\s*\"[^\"]*\"\\s*,)\\s*\\(?\\s*$"));

// The Chinese literals outside the translation system, as "path<TAB>text".
QStringList untranslatedLiterals() {
    // Scans the .cpp and .h files under src and judges a Chinese literal by the code that stands
    // before it.
    QStringList found;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
        const QString code = QString::fromUtf8(file.readAll());
        const QList<Literal> literals = literalsOf(code);
        // Drops the source folder and its slash, so that entries begin with src/ wherever the tree
        // lies.
        const QString relative = path.mid(kSourceDir.size() + 1);
        for (qsizetype k = 0; k < literals.size(); ++k) {
            // A piece that follows another with only blanks between continues its text.
            qsizetype first = k;
            // In tr("甲" "乙") the second piece has no tr( directly before it, so the search goes
            // back to the first. A comma between literals, as after the context in translate("X",
            // "甲"), ends the run.
            while (first > 0 && code.mid(literals.at(first - 1).end, literals.at(first).start - literals.at(first - 1).end)
                                        .trimmed()
                                        .isEmpty())
                --first;
            if (!std::any_of(literals.at(k).text.cbegin(), literals.at(k).text.cend(), isChinese)) continue;
            const QString before = code.left(literals.at(first).start);
            // The pattern ends in $, so the call must reach right up to the literal: tr( passes,
            // QStringLiteral( does not. The last 200 characters bound how far back the match may
            // begin.
            if (kTranslated.match(before.right(200)).hasMatch()) continue;
            found << relative + QLatin1Char('\t') + literals.at(k).text;
        }
    }
    return found;
}

// The Chinese texts that are data or formats, not words for the user: "path<TAB>text" lines.
QStringList allowList() {
    QFile file(kSourceDir + QStringLiteral("/tests/translations/untranslated.txt"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the allow-list");
    QStringList lines;
    // Blank lines and lines starting with # are skipped. The others are kept untrimmed, because
    // they are compared whole with what the scan found.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
    return lines;
}

}  // namespace

// QTest runs the private slots in the order declared, and languageForSystem_data() supplies the
// rows for languageForSystem(). windowsSpeakEnglish() installs English and does not take it back,
// so a test placed after it would start with that language.
class TstTranslations : public QObject {
    Q_OBJECT
private slots:
    void everyEnglishTextFinished();
    void everySourceTextInTheTranslation();
    void noChineseLiteralOutsideTranslation();
    void languageForSystem_data();
    void languageForSystem();
    void languageSettingInOptions();
    void windowsSpeakEnglish();
};

void TstTranslations::everyEnglishTextFinished() {
    const QList<Message> messages = readTs(kEnglishTs);
    // Without a lower bound a file that yields no messages would pass, since it has no problems to
    // list.
    QVERIFY(messages.size() > 500);
    QStringList problems;
    // A finished entry has no type attribute and a text that is not blank. Offenders are gathered
    // first, so one run names them all.
    for (const Message& m : messages)
        if (!m.type.isEmpty() || m.translation.trimmed().isEmpty())
            problems << QStringLiteral("%1 [%2]").arg(keyOf(m), m.type.isEmpty() ? QStringLiteral("empty") : m.type);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstTranslations::everySourceTextInTheTranslation() {
    // lupdate itself reads the sources, so whatever it would add is missing from the file.
    QTemporaryDir dir;
    // A new file has no earlier entries to carry over, so what it holds comes from the sources as
    // they are now.
    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(KESTRAVA_LUPDATE),
                  {kSourceDir + QStringLiteral("/src"), QStringLiteral("-ts"), fresh, QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral("-source-language"), QStringLiteral("zh_CN"),
                   QStringLiteral("-target-language"), QStringLiteral("en")});
    // False after 60 seconds, and also when the tool could not be started.
    QVERIFY(lupdate.waitForFinished(60000));
    // The channels are merged, so this text includes what lupdate wrote to its error output.
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

    // The two sets are compared both ways. With A and B kept and B and C in the sources, C is
    // missing and A is stale. A reworded text is both, but the check for missing texts returns
    // first, so the stale one shows in a later run.
    QSet<QString> kept;
    for (const Message& m : readTs(kEnglishTs)) kept << keyOf(m);
    QSet<QString> current;
    QStringList missing;
    for (const Message& m : readTs(fresh)) {
        current << keyOf(m);
        if (!kept.contains(keyOf(m))) missing << keyOf(m);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the .ts:\n") + missing.join(QLatin1Char('\n'))));
    QStringList stale;
    for (const QString& key : kept)
        if (!current.contains(key)) stale << key;
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("no longer in the sources:\n") + stale.join(QLatin1Char('\n'))));
}

void TstTranslations::noChineseLiteralOutsideTranslation() {
    const QStringList found = untranslatedLiterals();
    const QStringList allowed = allowList();
    // Entries are matched by file and text, so one line of the allow-list covers the same literal
    // used several times in a file.
    QStringList outside;
    for (const QString& literal : found)
        if (!allowed.contains(literal)) outside << literal;
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("outside tr():\n") + outside.join(QLatin1Char('\n'))));
    // The reverse check: an entry whose literal has left the sources, or has since gone through
    // tr(), must be taken off the list.
    QStringList unused;
    for (const QString& entry : allowed)
        if (!found.contains(entry)) unused << entry;
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("allowed but not in the sources:\n") + unused.join(QLatin1Char('\n'))));
}

void TstTranslations::languageForSystem_data() {
    QTest::addColumn<LanguageChoice>("choice");
    QTest::addColumn<QString>("system");
    QTest::addColumn<UiLanguage>("expected");
    // Under the System choice a Chinese locale of any region gives Chinese and another language
    // gives English. "C" and an empty name tell nothing about the user and give Chinese, the
    // language of the source texts. An explicit choice outranks the system.
    QTest::newRow("Chinese system") << LanguageChoice::System << "zh-CN" << UiLanguage::Chinese;
    QTest::newRow("Taiwanese system") << LanguageChoice::System << "zh-TW" << UiLanguage::Chinese;
    QTest::newRow("English system") << LanguageChoice::System << "en-US" << UiLanguage::English;
    QTest::newRow("German system") << LanguageChoice::System << "de-DE" << UiLanguage::English;
    QTest::newRow("no locale (C)") << LanguageChoice::System << "C" << UiLanguage::Chinese;
    QTest::newRow("nothing known") << LanguageChoice::System << "" << UiLanguage::Chinese;
    QTest::newRow("English chosen on a Chinese system") << LanguageChoice::English << "zh-CN" << UiLanguage::English;
    QTest::newRow("Chinese chosen on an English system") << LanguageChoice::Chinese << "en-GB" << UiLanguage::Chinese;
}

void TstTranslations::languageForSystem() {
    QFETCH(LanguageChoice, choice);
    QFETCH(QString, system);
    QFETCH(UiLanguage, expected);
    QCOMPARE(LanguageFor(choice, system), expected);
}

void TstTranslations::languageSettingInOptions() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kestrava.ini"));
    QCOMPARE(ReadLanguageChoice(ini), LanguageChoice::System);  // nothing written yet
    TestDatabase db;
    db.openDataModule();
    // The options window is given its settings file here, before the first one is built.
    TSystemSetFm::setAutomaticBackups(ini, nullptr);
    {
        TSystemSetFm options;
        options.show();
        auto* combo = options.findChild<QComboBox*>(QStringLiteral("Cmb_Language"));
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it.
        emit combo->activated(2);
    }
    QCOMPARE(ReadLanguageChoice(ini), LanguageChoice::English);
    {
        // A second window has no memory of the first, so its index 2 must come from the stored
        // choice.
        TSystemSetFm options;
        options.show();
        QCOMPARE(options.findChild<QComboBox*>(QStringLiteral("Cmb_Language"))->currentIndex(), 2);
    }
    // Withdraws the path before the temporary folder is deleted at the end of the test.
    TSystemSetFm::setAutomaticBackups(QString(), nullptr);
}

void TstTranslations::windowsSpeakEnglish() {
    // Installed before any window is built, since a text fetched with tr() comes in the language
    // installed at that moment.
    QVERIFY(InstallLanguage(UiLanguage::English));
    TestDatabase db;
    // With items in the lists no first-use question stops the start.
    db.addIncomeItem(QStringLiteral("工资"));
    db.addPayoutItem(QStringLiteral("伙食"));
    // Answers any dialog the windows raise, so that none waits for a user.
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TMainFm::setPlacementFile(dir.filePath(QStringLiteral("kestrava.ini")));
    MainFm = new TMainFm;
    HomepageFm = new THomepageFm;
    IncomeFm = new TIncomeFm;
    PayoutFm = new TPayoutFm;
    BankFm = new TBankFm;
    SystemSetFm = new TSystemSetFm;
    db.openDataModule();

    QStringList menus;
    for (QAction* action : MainFm->menuBar()->actions()) menus << action->text();
    // text() includes the ampersands that mark the access keys, so these are compared as well.
    QCOMPARE(menus, QStringList({"&File", "&Edit", "&Apps", "&Tools", "&Help", "More software"}));
    QCOMPARE(MainFm->Tl_Btn_Payout->text(), QString("Expense"));
    QCOMPARE(MainFm->Edit1->actions().last()->text(), QString("Trash"));

    MainFm->show();
    // The start-up work may go on after show() returns, so the test waits for its end before it
    // opens an editor.
    QVERIFY(QTest::qWaitFor([] { return MainFm->FormShowDone(); }));
    MainFm->Tl_Btn_IncomeClick();
    // The editor's panel is hosted in the main window's work area.
    auto* newButton = MainFm->PanWorkArea->findChild<QPushButton*>(QStringLiteral("Btn_New"));
    auto* deleteButton = MainFm->PanWorkArea->findChild<QPushButton*>(QStringLiteral("Btn_Del"));
    QVERIFY(newButton && deleteButton);
    QCOMPARE(newButton->text(), QString("New"));
    QCOMPARE(deleteButton->text(), QString("Delete"));
    // Qt's own buttons speak English too: no Chinese translation of Qt was loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    // The windows are destroyed while db, with its data module, and dialogs still live; those go
    // at the end of the function.
    DestroyWindows();
    TMainFm::setPlacementFile(QString());
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstTranslations)
#include "tst_translations.moc"

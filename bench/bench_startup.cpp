// The program as the user meets it on a large ledger: from start to the main window painted
// with the home page filled, each view opened (at once after start, and after a pause), the
// home page opened again, a record saved.
//
// Every start runs in a fresh process (this program started again with --child), so its
// peak memory is its own and nothing is warm but the operating system's file cache. The
// parent builds the ledgers once (N incomes and N payouts with N = 1.003 × size, size / 5
// bank movements), runs each start --runs times in each pace (views clicked at once, and after
// half a second on the home page) and prints the median of each figure.
//
//   bench_startup [--sizes 10000,100000,1000000] [--runs 3] [--ledgers DIR]
//                 [--baseline OTHER_BENCH_STARTUP] [--label NAME]
//
// With --baseline, every start is also made by the other build's bench_startup on the same
// ledger file, interleaved with this build's, and both columns are printed side by side.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "app/application.h"
#if __has_include("data/files/integritycheck.h")
#define CHECKS_IN_BACKGROUND 1
#endif
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "kit/stringgrid.h"
#include "ledgergenerator.h"
#include "stats/frmhomepage.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- the child: one start, measured ----

// Waits until the window has been painted once more after what was just done.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : window_(window) { window->installEventFilter(this); }
    void waitForPaint() {
        painted_ = false;
        window_->update();
        QElapsedTimer limit;
        limit.start();
        while (!painted_ && limit.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    QWidget* window_;
    bool painted_ = false;
};

bool homePageFilled() {
    // The view's panel has moved into the main window's work area, and the window has done
    // what it does once on the screen (on a first start it grows to show the tables whole).
    auto* grid = MainFm->findChild<TStringGrid*>(QStringLiteral("Strgrd_Income"));
    return grid && grid->isVisible() && !grid->Cells(0, 0).isEmpty() && MainFm->FormShowDone();
}

void setInput(QWidget* view, const char* name, const QString& text) {
    QWidget* input = view->findChild<QWidget*>(QLatin1String(name));
    if (!input) qFatal("no input %s", name);
    if (auto* line = qobject_cast<QLineEdit*>(input)) line->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) memo->setPlainText(text);
    else if (auto* memo2 = qobject_cast<QTextEdit*>(input)) memo2->setPlainText(text);
    else if (auto* inner = input->findChild<QLineEdit*>()) inner->setText(text);
    else qFatal("input %s takes no text", name);
}

// How the user goes on once the home page is shown: clicks the views at once, while the
// program still works in the background, or reads the home page a moment first.
enum class Pace { AtOnce, AfterPause };

int runChild(const QString& databasePath, double spawnedAtMs, Pace pace) {
    int argc = 1;
    char name[] = "kestrava";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const double mainAtMs = nowMs();
    // Without the splash window: its animation is a fixed second of waiting, the same in
    // every build, and not what is measured.
    StartKestrava(databasePath, false);
    PaintWatch watch(MainFm);
    QElapsedTimer limit;
    limit.start();
    while (!homePageFilled() && limit.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!homePageFilled()) qFatal("the home page was not filled");
    watch.waitForPaint();
    const double startedAtMs = nowMs();
    const double startPeakMB = peakMemoryMB();

    const auto timed = [&](const QString& figure, auto action) {
        const double before = nowMs();
        action();
        watch.waitForPaint();
        std::printf("%s %.1f\n", qPrintable(figure), nowMs() - before);
    };
    // One view after another, as fast as a user clicks: one round of events after each.
    const auto clickThrough = [&](const QString& prefix) {
        timed(prefix + "income_open_ms", [] { MainFm->Tl_Btn_IncomeClick(); });
        timed(prefix + "payout_open_ms", [] { MainFm->Tl_Btn_PayoutClick(); });
        timed(prefix + "bank_open_ms", [] { MainFm->Tl_Btn_bankClick(); });
        timed(prefix + "homepage_again_ms", [] { MainFm->Tl_Btn_homepageClick(); });
    };
    if (pace == Pace::AtOnce) {
        clickThrough(QStringLiteral("at_once_"));
        std::fflush(stdout);
        std::_Exit(0);
    }

    std::printf("start_ms %.1f\n", startedAtMs - spawnedAtMs);
    std::printf("start_in_main_ms %.1f\n", startedAtMs - mainAtMs);
    std::printf("start_peak_MB %.1f\n", startPeakMB);

    // The user looks at the home page a moment before opening an editor.
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    clickThrough(QString());
    timed("income_reopen_ms", [] { MainFm->Tl_Btn_IncomeClick(); });

    // Typing a record takes the user seconds, by which time the page-by-page check of the
    // file, started once the home page is shown, has long ended; its end is waited for here,
    // so that the save is timed alone. Older builds check the whole file before the window.
#ifdef CHECKS_IN_BACKGROUND
    while (dataFm->Connect_Data->fileCheck() == TConnection::FileCheck::Pending && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("file_checked_ms %.1f\n", nowMs() - spawnedAtMs);
#endif

    // A new income record typed and saved through the editor's buttons.
    QWidget* view = MainFm;
    auto* newButton = view->findChild<QPushButton*>(QStringLiteral("Btn_New"));
    newButton->click();
    setInput(view, "CmbBx_Riqi", QStringLiteral("2026-12-14"));
    setInput(view, "CmbBx_Renyuan", QStringLiteral("成员1"));
    setInput(view, "CmbBx_Xiangmu", QStringLiteral("工资"));
    setInput(view, "Edit_Jine", QStringLiteral("1234.5"));
    setInput(view, "Memo_Beizhu", QStringLiteral("季度\"奖金\""));
    const int before = dataFm->Tbl_Income->RecordCount();
    timed("save_ms", [&] { newButton->click(); });
    if (dataFm->Tbl_Income->RecordCount() != before + 1) qFatal("the record was not saved");
    timed("homepage_reopen_ms", [] { MainFm->Tl_Btn_homepageClick(); });
    std::printf("peak_MB %.1f\n", peakMemoryMB());
    std::fflush(stdout);
    // Leaving at once: the figures are out, and a clean exit is not what is measured.
    std::_Exit(0);
}

// ---- the parent: ledgers, runs, medians ----

using Figures = std::map<QString, double>;

Figures runOnce(const QString& program, const QString& databasePath, const QString& pace) {
    // The child works on a copy, so that its saved record leaves the ledger as it was.
    const QString copy = databasePath + QStringLiteral(".run");
    QFile::remove(copy);
    if (!QFile::copy(databasePath, copy)) qFatal("cannot copy the ledger");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    const double spawnedAt = nowMs();
    child.start(program, {QStringLiteral("--child"), copy, QString::number(spawnedAt, 'f', 3), pace});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) qFatal("the measured start failed");
    Figures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2) figures[QString::fromUtf8(parts[0])] = parts[1].toDouble();
    }
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    return figures;
}

int runParent(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const StartupBenchOptions shared(3);
    const QCommandLineOption baselineOption(QStringLiteral("baseline"), QStringLiteral("Another build's bench_startup."),
                                            QStringLiteral("program"));
    parser.addOptions({shared.sizes, shared.runs, shared.ledgers, baselineOption});
    parser.process(app);

    QStringList programs{QCoreApplication::applicationFilePath()};
    QStringList labels{QStringLiteral("this build")};
    if (parser.isSet(baselineOption)) {
        programs.prepend(QFileInfo(parser.value(baselineOption)).absoluteFilePath());
        labels.prepend(QStringLiteral("baseline"));
    }
    const int runs = std::max(1, parser.value(shared.runs).toInt());
    static const QStringList order{"start_ms",           "start_in_main_ms",     "start_peak_MB",
                                   "at_once_income_open_ms", "at_once_payout_open_ms", "at_once_bank_open_ms",
                                   "at_once_homepage_again_ms", "income_open_ms", "payout_open_ms",
                                   "bank_open_ms",       "homepage_again_ms",    "income_reopen_ms",
                                   "file_checked_ms",    "save_ms",              "homepage_reopen_ms",
                                   "peak_MB"};
    for (const QString& sizeText : parser.value(shared.sizes).split(QLatin1Char(','))) {
        const int size = sizeText.toInt();
        const QString ledger = startupLedgerFile(parser.value(shared.ledgers), size);
        std::vector<std::map<QString, std::vector<double>>> samples(programs.size());
        for (int run = 0; run < runs; ++run)
            for (int p = 0; p < programs.size(); ++p)
                for (const QString pace : {QStringLiteral("at-once"), QStringLiteral("after-pause")})
                    for (const auto& [figure, value] : runOnce(programs[p], ledger, pace))
                        samples[p][figure].push_back(value);
        std::printf("\n%d incomes + %d payouts + %d bank movements (%.1f MB file), median of %d:\n",
                    int(qint64(size) * 1003 / 1000), int(qint64(size) * 1003 / 1000), size / 5,
                    QFileInfo(ledger).size() / 1048576.0, runs);
        std::printf("  %-26s", "");
        for (const QString& label : labels) std::printf(" %12s", qPrintable(label));
        std::printf("\n");
        for (const QString& figure : order) {
            std::printf("  %-26s", qPrintable(figure));
            for (int p = 0; p < programs.size(); ++p) std::printf(" %12.1f", medianOf(samples[p][figure]));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                        QByteArray(argv[4]) == "at-once" ? Pace::AtOnce : Pace::AfterPause);
    return runParent(argc, argv);
}

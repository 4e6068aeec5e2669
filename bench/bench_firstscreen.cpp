// The first screen as the user sees it: the real program started on a virtual display, timed
// from outside its process until the main window shows its data and until the screen is quiet
// (no progress reported any more), with the program's peak memory until then.
//
// Each start runs the installed-style program (the build's kestrava) with KESTRAVA_HOME on a
// folder of its own that holds a copy of the ledger, on an X server of its own (Xvfb), and
// with KESTRAVA_REPORT_START set, so that the program prints a line when it reaches each state;
// the time is taken here when the line arrives. The splash runs its second as for every user.
//
//   bench_firstscreen [--sizes 10000,100000,1000000] [--runs 5] [--ledgers DIR]
//                     [--program KESTRAVA] [--display :N]
//
// The ledgers are those of bench_startup (built once in /tmp/kestrava-bench).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "ledgergenerator.h"

namespace {

struct Start {
    double shownMs = 0;
    double quietMs = 0;
    double peakMB = 0;
};

// VmHWM of a running process, in MB.
double peakOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// An X server of its own for the whole run, ended with it. Without a name it takes a display
// number no other server uses and tells it (-displayfd), so that runs beside others' servers
// never meet them.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString& name) {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.setStandardErrorFile(QProcess::nullDevice());
        const QStringList screen{QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")};
        server_.start(QStringLiteral("Xvfb"),
                      (name.isEmpty() ? QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} : QStringList{name}) +
                          screen);
        if (!server_.waitForStarted(5000)) qFatal("cannot start Xvfb");
        if (name.isEmpty()) {
            QByteArray told;
            QElapsedTimer wait;
            wait.start();
            while (!told.contains('\n') && wait.elapsed() < 10000 && server_.waitForReadyRead(100))
                told += server_.readAllStandardOutput();
            if (!told.contains('\n')) qFatal("Xvfb told no display");
            name_ = QLatin1Char(':') + QString::fromLatin1(told.trimmed());
        } else {
            name_ = name;
        }
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + name_.mid(1);
        QElapsedTimer wait;
        wait.start();
        while (!QFile::exists(socket) && wait.elapsed() < 10000) QThread::msleep(20);
        if (!QFile::exists(socket)) qFatal("Xvfb did not open %s", qPrintable(name_));
    }
    ~VirtualDisplay() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }

private:
    QString name_;
    QProcess server_;
};

std::optional<Start> startOnce(const QString& program, const QString& ledger, const QString& display) {
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Data"));
    if (!QFile::copy(ledger, QDir(home.path()).filePath(QStringLiteral("Data/Kestrava.db")))) qFatal("cannot copy the ledger");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KESTRAVA_HOME"), home.path());
    env.insert(QStringLiteral("KESTRAVA_REPORT_START"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    if (!child.waitForStarted(10000)) qFatal("cannot start %s", qPrintable(program));
    Start start;
    QByteArray pending;
    while (start.quietMs == 0 && clock.elapsed() < 60000) {
        if (!child.waitForReadyRead(100)) {
            if (child.state() == QProcess::NotRunning) break;
            continue;
        }
        const double at = double(clock.nsecsElapsed()) / 1e6;
        pending += child.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end).trimmed();
            if (line == "kestrava-start shown") start.shownMs = at;
            if (line == "kestrava-start quiet") {
                start.quietMs = at;
                start.peakMB = peakOf(child.processId());
            }
        }
    }
    child.kill();
    child.waitForFinished(10000);
    if (start.shownMs == 0 || start.quietMs == 0) return std::nullopt;
    return start;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const StartupBenchOptions shared(5);
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program to start."),
                                           QStringLiteral("file"),
                                           QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kestrava")));
    const QCommandLineOption displayOption(QStringLiteral("display"),
                                           QStringLiteral("The virtual display's name; a free one by default."),
                                           QStringLiteral("name"));
    parser.addOptions({shared.sizes, shared.runs, shared.ledgers, programOption, displayOption});
    parser.process(app);

    const QString program = QFileInfo(parser.value(programOption)).absoluteFilePath();
    const VirtualDisplay display(parser.value(displayOption));
    const int runs = std::max(1, parser.value(shared.runs).toInt());
    std::printf("%-10s %14s %14s %14s\n", "records", "data_shown_s", "quiet_s", "peak_MB");
    for (const QString& sizeText : parser.value(shared.sizes).split(QLatin1Char(','))) {
        const int size = sizeText.toInt();
        const QString ledger = startupLedgerFile(parser.value(shared.ledgers), size);
        std::vector<double> shown, quiet, peak;
        for (int run = 0; run < runs; ++run) {
            const std::optional<Start> start = startOnce(program, ledger, display.name());
            if (!start) qFatal("the program did not report its start");
            shown.push_back(start->shownMs);
            quiet.push_back(start->quietMs);
            peak.push_back(start->peakMB);
        }
        std::printf("%-10d %14.3f %14.3f %14.1f\n", size, medianOf(shown) / 1000, medianOf(quiet) / 1000, medianOf(peak));
        std::fflush(stdout);
    }
    return 0;
}

/*
 * Forks, warms the child up, caps its data segment and runs the work there, so that a failed
 * allocation costs the child and not the test. The outcome travels back as the exit status.
 */
#include "support/memorybudget.h"

#include <QByteArray>
#include <QFile>
#include <csignal>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// This process's writable private memory (heap included, mapped files not), in bytes.
qint64 dataSegmentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The line gives kilobytes: "VmData: 1234 kB" becomes 1234 * 1024 = 1263616.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:")) return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

}  // namespace

int runWithinMemory(const std::function<void()>& warmUp, const std::function<int()>& work, qint64 budget) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A failed allocation ends the child at once, without the test library's crash report.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS}) std::signal(signal, SIG_DFL);
        warmUp();
        rlimit limit{};
        ::getrlimit(RLIMIT_DATA, &limit);
        // Measured after warmUp(), so what that loaded is not charged to the budget.
        limit.rlim_cur = rlim_t(dataSegmentBytes() + budget);
        // Status 91 means the limit could not be set; the work is then not run.
        if (::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(91);
        int status = 0;
        try {
            status = work();
        } catch (const std::bad_alloc&) {
            ::_exit(92);
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in kilobytes.
        qInfo("peak resident memory: %ld MB", usage.ru_maxrss / 1024);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

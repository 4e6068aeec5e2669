/*
 * Runs a check without root's rights, forking a child only when the test itself is root. Call
 * handOver first, so that the child can reach the files it needs; run then turns the child's exit
 * code into an Outcome.
 */
#include "unprivileged.h"

#include <QFile>
#include <QTest>
#include <cstdio>
#include <exception>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Unprivileged {
namespace {

// Must differ from 0 and 1, which the child uses for the check's own result.
constexpr int kCannotDropRights = 77;

const passwd* nobody() { return ::getpwnam("nobody"); }

}  // namespace

bool handOver(const QStringList& paths) {
    if (::geteuid() != 0) return true;
    const passwd* user = nobody();
    if (!user) return false;
    for (const QString& path : paths)
        if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) return false;
    return true;
}

Outcome run(const std::function<void()>& check) {
    if (::geteuid() != 0) {
        check();
        return QTest::currentTestFailed() ? Outcome::Failed : Outcome::Passed;
    }
    const passwd* user = nobody();
    if (!user) return Outcome::Impossible;
    // getpwnam returns storage that a later lookup may overwrite, so the ids are copied out.
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) return Outcome::Impossible;
    if (child == 0) {
        // Groups go first, since changing them needs the rights that setuid gives up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(kCannotDropRights);
        // The child must never return into the test runner, which would go on with the
        // remaining tests in a second process.
        int code = 0;
        try {
            check();
            code = QTest::currentTestFailed() ? 1 : 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unexpected exception as an unprivileged user: %s\n", e.what());
            code = 1;
        } catch (...) {
            code = 1;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and counts as Failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDropRights) return Outcome::Impossible;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Passed : Outcome::Failed;
}

}  // namespace Unprivileged

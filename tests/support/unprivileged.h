#pragma once

#include <QStringList>
#include <functional>

// Permission checks that hold for a user but not for the superuser: under root the check runs
// in a child process that has become the system user "nobody".
namespace Unprivileged {

enum class Outcome { Passed, Failed, Impossible };

// Hands the files and folders to the user the check will run as (nothing to do when the test
// is not root). False when that fails.
bool handOver(const QStringList& paths);

// Runs check(), which reports through the QTest macros: in this process when it is not root,
// else in a forked child that has dropped every group and become "nobody" (the child's
// failures are printed by QTest there). Impossible when no such user can be taken on here.
Outcome run(const std::function<void()>& check);

}  // namespace Unprivileged

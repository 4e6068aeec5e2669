#pragma once

#include <QtGlobal>
#include <functional>

// Runs `work` in a child process allowed `budget` bytes of data memory beyond what `warmUp`
// left it (a first small run loads what every run needs: the engine, the translations): work
// that holds what it should stream ends on a failed allocation. The child logs its peak
// resident memory. Returns work's result as the child's exit status; -1 where the child did
// not end normally, 92 where it ran out of memory.
int runWithinMemory(const std::function<void()>& warmUp, const std::function<int()>& work, qint64 budget);

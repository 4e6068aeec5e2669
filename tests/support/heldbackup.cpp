/*
 * A step observer that puts the backup's thread to sleep and tells the test so through an atomic
 * flag. start() fills the shared variables before it installs the observer, which reads them from
 * another thread.
 */
#include "heldbackup.h"

#include <QThread>
#include <atomic>
#include <cstring>

#include "data/engine/steppoints.h"

namespace HeldBackup {
namespace {

QThread* testThread = nullptr;
std::atomic<int> holdFor{0};
std::atomic<bool> held{false};

void holdBackupThread(const char* step) {
    if (QThread::currentThread() == testThread || std::strcmp(step, "work file written") != 0) return;
    // Set before the sleep, so reached() turns true while the thread is still held.
    held = true;
    QThread::msleep(holdFor);
}

}  // namespace

void start(int holdMs) {
    testThread = QThread::currentThread();
    holdFor = holdMs;
    held = false;
    setStepObserver(holdBackupThread);
}

void stop() {
    setStepObserver(nullptr);
    held = false;
}

bool reached() { return held; }

}  // namespace HeldBackup

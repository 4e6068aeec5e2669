#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "data/engine/rowscan.h"

struct sqlite3;

// The pass over every page of a database file (PRAGMA quick_check), run on a thread of its
// own. On a large ledger it reads for most of a second; off the GUI thread it costs the
// start-up nothing. The thread opens a read-only handle of its own (TReadHandle), so no
// handle is shared with Qt's driver or between threads.
// Destroying the check interrupts it where it still runs and waits for its thread.
class IntegrityCheck {
public:
    enum class Outcome {
        Passed,       // every page is sound
        Damaged,      // the engine found damage; text holds its findings
        Failed,       // the check could not be made (the file busy, gone, unreadable)
        Interrupted,  // stopped before its end
    };
    struct Verdict {
        Outcome outcome = Outcome::Interrupted;
        QString text;        // Damaged: the findings; Failed: the engine's error
        int engineCode = 0;  // Failed: the engine's result code
    };

    // finished runs on the check's thread as the last thing it does, unless the check was
    // interrupted.
    IntegrityCheck(const QString& path, int busyTimeoutMs, std::function<void()> finished,
                   const QByteArray& parameters = {});
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Starts the thread; nothing happens once it has started.
    void start();
    // Starts the check where it has not started, waits for its end and gives its verdict.
    Verdict wait();
    // Stops a running check as soon as the engine notices; its verdict is then Interrupted.
    void interrupt();

    // For tests: told "reading" on the check's thread once the engine reads the file,
    // "interrupting" on the caller's thread when interrupt() has done its part, and
    // "interrupted" or "ended" on the check's thread as it ends. nullptr stops watching.
    using Observer = void (*)(const char* moment);
    static void setObserver(Observer observer);

private:
    void run();
    Verdict check(sqlite3* db);

    const TReadHandle::Target target_;
    const std::function<void()> finished_;
    bool started_ = false;  // start() and wait() are called on one thread
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> announced_{false};
    // Guards handle_ only: interrupt() may reach the handle while the thread has it open.
    std::mutex handleMutex_;
    sqlite3* handle_ = nullptr;
    Verdict verdict_;  // written by the thread, read after it has been joined
};

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "data/files/instancelock.h"

class QLocalServer;

// One running program per ledger, as the user meets it: the first start on a database holds
// its lock (TInstanceLock) and listens on a local socket; a later start on the same file asks
// that program to bring its window to the front and ends, or, when it gets no answer, says
// so in Chinese and ends.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& databasePath, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the ledger for this process. False: another running program has it, and this
    // one must hand over (handOver) instead of starting. Where no lock can be made at all
    // (the folder missing or read-only), the program starts unguarded: it cannot write
    // to such a file anyway.
    bool claim();
    // Called by a start that could not claim: asks the running program to show itself and
    // returns the process's exit code (0 when it answered).
    int handOver();
    // Called once the main window exists: a later start's request runs bringToFront.
    void serve(std::function<void()> bringToFront);

    // How long a second start waits for the running program: it may still be starting.
    void setAnswerWaitMs(int ms) { answerWaitMs_ = ms; }

    // What a second start says when the running program does not answer.
    static QString noAnswerMessage(const QString& databasePath);
    // What the user is told once for a ledger on a network file system.
    static QString networkWarning(const QString& databasePath, const QString& kind);

private:
    void answer();
    bool askToShow();

    QString databasePath_;
    TInstanceLock lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> bringToFront_;
    int answerWaitMs_ = 5000;
};

// Brings a main window to the front: shown, not minimised, raised and activated, together
// with a modal window open over it.
void BringWindowToFront(class QWidget* window);

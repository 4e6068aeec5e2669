/*
 * Lets one process hold a database while later starts on the same file hand over to it. The lock
 * taken in claim decides which side a process is on: the holder goes on to serve, the other to
 * handOver. The two meet through the lock, where serve publishes the address of a local socket and
 * askToShow reads it. Over that socket goes one line each way, a request and its answer, and
 * handOver turns the outcome into the exit code.
 */
#include "app/singleinstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "kit/dialogs.h"

namespace {

// Both ends compare whole lines byte for byte, and the closing newline is what lets canReadLine
// tell a complete message from a part of one.
const QByteArray kShowRequest = "show\n";
const QByteArray kShownAnswer = "shown\n";
// Between two looks for the running program's address while it is still starting.
constexpr int kLookIntervalMs = 100;

// Where the address lives: the user's runtime folder, which the system empties at logout,
// where there is one; the folder for temporary files otherwise.
QString socketFolder() {
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) return runtime;
    return QDir::tempPath();
}

// A program that ended without closing (a crash, a kill) leaves its address behind; the
// name says whose it was.
void removeAddressesOfEndedPrograms(const QString& folder) {
    // Must match the names serve builds: a process id, then 12 hex digits. From
    // "kestrava-4711-0123456789ab" the capture gives 4711.
    static const QRegularExpression ours(QStringLiteral("^kestrava-(\\d+)-[0-9a-f]{12}$"));
    // QDir::System is needed because Unix sockets are not listed as ordinary files.
    for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("kestrava-*")}, QDir::System)) {
        const QRegularExpressionMatch match = ours.match(entry.fileName());
        if (!match.hasMatch() || entry.ownerId() != ::getuid()) continue;
        const pid_t pid = pid_t(match.captured(1).toLongLong());
        // Signal 0 delivers nothing and only tests whether the process exists. Other errors, such
        // as EPERM for another user's process, mean it may be alive, so only ESRCH removes the
        // entry.
        if (::kill(pid, 0) != 0 && errno == ESRCH) QFile::remove(entry.absoluteFilePath());
    }
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& databasePath, QObject* parent)
    : QObject(parent), databasePath_(databasePath), lock_(databasePath) {}

// Defined here, where QLocalServer is a complete type, as the unique_ptr needs. server_ is
// declared after lock_, so it is destroyed first.
TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::noAnswerMessage(const QString& databasePath) {
    return tr("Kestrava 已经在运行，正在使用数据库“%1”，但它没有响应。\n"
                          "请等它完成手头的工作后再试；如果它已停止响应，请先结束它，再启动 Kestrava。")
        .arg(QDir::toNativeSeparators(TInstanceLock::canonicalDatabasePath(databasePath)));
}

QString TSingleInstance::networkWarning(const QString& databasePath, const QString& kind) {
    return tr("数据库“%1”位于网络文件系统（%2）上。在这种文件系统上，程序无法可靠地确认"
                          "没有其他电脑上的 Kestrava 同时使用它；请不要在两台电脑上同时打开同一个数据库。\n"
                          "此提示只显示一次。")
        .arg(QDir::toNativeSeparators(TInstanceLock::canonicalDatabasePath(databasePath)), kind);
}

bool TSingleInstance::claim() {
    switch (lock_.acquire()) {
        case TInstanceLock::Outcome::Acquired:
            return true;
        case TInstanceLock::Outcome::HeldElsewhere:
            return false;
        case TInstanceLock::Outcome::Unavailable:
            std::fprintf(stderr, "Kestrava: cannot lock '%s' (%s); starting without the one-program lock\n",
                         qPrintable(lock_.lockPath()), qPrintable(lock_.failure()));
            return true;
    }
    return true;
}

void TSingleInstance::serve(std::function<void()> bringToFront) {
    bringToFront_ = std::move(bringToFront);
    if (!lock_.held()) return;
    server_ = std::make_unique<QLocalServer>();
    // Only this user may ask it anything.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString folder = socketFolder();
    removeAddressesOfEndedPrograms(folder);
    const QString name = QDir(folder).filePath(QStringLiteral("kestrava-%1-%2")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    // On failure the lock stays held but no address is published, so a later start waits out its
    // time and then shows noAnswerMessage.
    if (!server_->listen(name)) {
        std::fprintf(stderr, "Kestrava: cannot listen for a second start: %s\n", qPrintable(server_->errorString()));
        server_.reset();
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &TSingleInstance::answer);
    // Published only once the server listens, so whoever reads the address can connect at once.
    lock_.publishAddress(QFile::encodeName(server_->fullServerName()));
}

void TSingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // If only "sho" has arrived, the bytes stay buffered and the next readyRead looks
            // again.
            if (!socket->canReadLine()) return;
            if (socket->readLine() != kShowRequest) {
                socket->disconnectFromServer();
                return;
            }
            // Runs before the answer is written, so the other side waits for as long as this
            // takes.
            if (bringToFront_) bringToFront_();
            socket->write(kShownAnswer);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool TSingleInstance::askToShow() {
    // The running program may be starting still: its address appears once its window does.
    const QDeadlineTimer deadline(answerWaitMs_);
    // Looks at least once, even with a wait of 0. With the default 5000 ms and 100 ms between
    // looks, that is about 50 looks at most.
    do {
        const QByteArray address = lock_.publishedAddress();
        if (!address.isEmpty()) {
            QLocalSocket socket;
            socket.connectToServer(QFile::decodeName(address));
            // The lower bound of 1 keeps the timeout positive when the deadline has just passed. A
            // failed connection leads to another look, with the address read afresh.
            if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
                socket.write(kShowRequest);
                socket.flush();
                while (!socket.canReadLine() && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                }
                // Once connected there is no second try: silence, an early close or another answer
                // gives false.
                return socket.canReadLine() && socket.readLine() == kShownAnswer;
            }
        }
        QThread::msleep(kLookIntervalMs);
    } while (!deadline.hasExpired());
    return false;
}

int TSingleInstance::handOver() {
    if (askToShow()) return 0;
    Dialogs::showMessage(noAnswerMessage(databasePath_));
    return 1;
}

void BringWindowToFront(QWidget* window) {
    if (!window) return;
    // Clears only the minimised flag, so a maximised window stays maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // Comes last, so that the main window just raised does not cover the modal one, which is where
    // input goes.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

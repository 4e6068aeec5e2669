#include "data/files/integritycheck.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace {

// Engine instructions between two looks at the stop flag: often enough that an interrupted
// check ends within a millisecond.
constexpr int kInstructionsPerLook = 1000;
// Findings shown at most; a badly damaged file has a line for every bad page.
constexpr int kFindingsShown = 8;

std::atomic<IntegrityCheck::Observer> observer{nullptr};

void tell(const char* moment) {
    if (const IntegrityCheck::Observer watching = observer.load()) watching(moment);
}

IntegrityCheck::Verdict interrupted() {
    return {IntegrityCheck::Outcome::Interrupted, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)), SQLITE_INTERRUPT};
}

}  // namespace

IntegrityCheck::IntegrityCheck(const QString& path, int busyTimeoutMs, std::function<void()> finished,
                               const QByteArray& parameters)
    : target_{QFile::encodeName(path), busyTimeoutMs, parameters}, finished_(std::move(finished)) {}

IntegrityCheck::~IntegrityCheck() {
    interrupt();
    if (thread_.joinable()) thread_.join();
}

void IntegrityCheck::setObserver(Observer watching) { observer = watching; }

void IntegrityCheck::start() {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { run(); });
}

IntegrityCheck::Verdict IntegrityCheck::wait() {
    start();
    if (thread_.joinable()) thread_.join();
    return verdict_;
}

void IntegrityCheck::interrupt() {
    // The flag stops a check that has not reached the engine yet, or that the engine would
    // start after sqlite3_interrupt has passed.
    stop_ = true;
    {
        const std::lock_guard<std::mutex> lock(handleMutex_);
        if (handle_) sqlite3_interrupt(handle_);
    }
    tell("interrupting");
}

void IntegrityCheck::run() {
    std::unique_ptr<TReadHandle> handle;
    Verdict failure;
    try {
        handle = std::make_unique<TReadHandle>(target_);
    } catch (const EEngineFault& fault) {
        failure = {Outcome::Failed, fault.message(), fault.engineCode()};
    }
    {
        const std::lock_guard<std::mutex> lock(handleMutex_);
        handle_ = handle ? handle->get() : nullptr;
    }
    if (stop_)
        verdict_ = interrupted();
    else
        verdict_ = handle ? check(handle->get()) : failure;
    {
        const std::lock_guard<std::mutex> lock(handleMutex_);
        handle_ = nullptr;
    }
    handle.reset();
    if (verdict_.outcome == Outcome::Interrupted) {
        tell("interrupted");
        return;
    }
    tell("ended");
    if (finished_) finished_();
}

IntegrityCheck::Verdict IntegrityCheck::check(sqlite3* db) {
    sqlite3_progress_handler(db, kInstructionsPerLook, [](void* self) -> int {
        auto* check = static_cast<IntegrityCheck*>(self);
        if (!check->announced_.exchange(true)) tell("reading");
        return check->stop_ ? 1 : 0;
    }, this);

    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "PRAGMA quick_check(" + QByteArray::number(kFindingsShown) + ")";
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    QStringList findings;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QString finding = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            // The engine names the database in its first line; there is only the one.
            finding.remove(QStringLiteral("*** in database main ***\n"));
            findings << finding;
        }
    }
    const QString engineText = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);

    if (stop_ || (rc & 0xff) == SQLITE_INTERRUPT) return interrupted();
    if (rc == SQLITE_DONE)
        return findings == QStringList{QStringLiteral("ok")} ? Verdict{Outcome::Passed, {}, 0}
                                                             : Verdict{Outcome::Damaged, findings.join(QLatin1Char('\n')), 0};
    // A file so damaged that the engine cannot even walk it is damaged all the same.
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return {Outcome::Damaged, engineText, 0};
    return {Outcome::Failed, engineText, rc};
}

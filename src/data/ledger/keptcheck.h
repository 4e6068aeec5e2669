#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "data/engine/rowscan.h"

class TConnection;

// The kept tables (the find view's totals, the search index, the note counts) set against the
// ledgers they are derived from. Triggers keep them in every writer's transaction, but a writer
// can still pass them by: a file from before the guards against replaces, a tool that dropped or
// disabled the triggers, a hand edit of a kept table.
struct TKeptDrift {
    bool findTotals = false;
    bool searchIndex = false;
    bool suggestions = false;

    bool any() const { return findTotals || searchIndex || suggestions; }
    bool operator==(const TKeptDrift&) const = default;
};

// Compares, in one read transaction where the source is a handle of its own:
// - find_totals with the groups of the ledgers: the same groups, each with its count of records,
//   of amounts in other forms and its exact sum of units (a group without units is one to read,
//   never wrong);
// - the search index with the records: how many it lists and the exact sum of their keys, and for
//   each name how many records hold its code (a note's trigrams are not compared: one the index
//   holds too many only makes a record be looked at, and every record found is checked);
// - note_use with the notes of the ledgers: the same notes under the same items, used as often.
// Each is a pass over the ledgers grouped by the engine: no record is handed over one by one.
TKeptDrift CompareKeptTables(const TScanSource& source);

// Builds the drifted tables anew from the ledgers, inside the caller's transaction.
void RebuildKeptTables(const QSqlDatabase& db, const TKeptDrift& drift);

// What the user is told of kept tables found drifted and built anew.
QString KeptTablesRebuiltMessage(const TKeptDrift& drift);

// The comparison, run once on a thread of its own with a read handle of its own after the file
// is open, then, on the connection's thread, the drifted tables built anew in one transaction
// (which waits for the page-by-page check like every write). rebuilt tells the user once.
// Destroying the check interrupts a running comparison and waits for its thread.
class TKeptCheck : public QObject {
    Q_OBJECT
public:
    explicit TKeptCheck(TConnection* connection, QObject* parent = nullptr);
    ~TKeptCheck() override;

    // Starts the comparison on the file open now; a comparison still running is given up first.
    void start();

signals:
    // Some kept tables had drifted and are built anew (message as KeptTablesRebuiltMessage).
    void rebuilt(const QString& message);
    // The comparison and any rebuild are over, whatever they found (also after a failure,
    // which is left to the next start).
    void finished();

private:
    void stop();
    void takeResult(int generation, TKeptDrift drift, bool compared);

    QPointer<TConnection> connection_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Guards handle_ only: stop() may interrupt the handle while the thread has it open.
    std::mutex handleMutex_;
    sqlite3* handle_ = nullptr;
    int generation_ = 0;
};

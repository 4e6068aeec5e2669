#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/find/search.h"

class TdataFm;

// The rules of entries made on phones: paired devices, their one-time pairing codes, and the
// entries each device stored, at most once per id it made.
namespace Phone {

// How long a pairing code works, and how long a phone may delete what it stored.
inline constexpr int kPairingCodeSeconds = 5 * 60;
inline constexpr int kPhoneDeleteSeconds = 10 * 60;
// How many of its own entries a device reads back.
inline constexpr int kRecentEntries = 20;

// The time the rules go by; tests set a clock of their own (an empty one restores the real time).
void setClock(std::function<QDateTime()> clock);
QDateTime now();

// Pairing codes, in memory only: each works once, for kPairingCodeSeconds. A new code ends the
// one before, so the window's QR code is the only one that works.
class TPairingCodes {
public:
    // A new random code; the one before it stops working.
    QString issue();
    // True once for the current code while it is fresh; it is used up by that.
    bool take(const QString& code);
    // When the current code stops working; invalid when there is none.
    QDateTime expiresAt() const;

private:
    QString code_;
    QDateTime issuedAt_;
};

struct Device {
    qint64 id = 0;
    QString name;
    QDateTime pairedAt;
    QDateTime lastUsed;     // invalid while never used
    QString lastPerson;     // the person of its last entry
};

// What a phone sends for one entry.
struct EntryInput {
    QString entryId;        // made on the phone: 8 to 64 of A-Z a-z 0-9 and '-'
    TLedgerKind ledger = TLedgerKind::Payout;
    QString date;           // yyyy-MM-dd
    QString person;
    QString item;
    QString amount;         // as typed: digits with at most two decimals, above 0
    QString note;
};

// An entry as stored.
struct Entry {
    qint64 deviceId = 0;
    QString deviceName;
    QString entryId;
    TLedgerKind ledger = TLedgerKind::Payout;
    qint64 recordId = 0;
    QString date, person, item;
    double amount = 0;
    QString note;
    QDateTime createdAt;
    bool undone = false;
};

struct Stored {
    Entry entry;
    bool repeat = false;    // the id was stored before: nothing was written now
};

// Changed: the desktop changed the record since; it stays.
enum class Removal { Done, NotFound, TooLate, AlreadyUndone, Changed };

// A token is shown to its phone once; only its hash is stored.
QString hashOfToken(const QString& token);
bool isWellFormedEntryId(const QString& id);

class TPhoneBook {
public:
    explicit TPhoneBook(TdataFm* data);

    // Pairs a new device under name (1 to 20 characters, trimmed) and gives its token: 32
    // random bytes, base64url. Raises EConvertError for a bad name.
    QString pair(const QString& name) const;
    // The device a token belongs to; none for an unknown or removed one.
    std::optional<Device> deviceOfToken(const QString& token) const;
    // Devices still paired, in the order they were paired.
    QList<Device> devices() const;
    void markUsed(qint64 deviceId) const;
    // The device's token stops working at once; its entries stay.
    void remove(qint64 deviceId) const;

    // Checks the entry as the editors check a record (a date, the person and item from the
    // lists, a storable amount above 0, the note's size) and stores it through the ledger's
    // table with its phone entry, in one transaction. An id the device stored before writes
    // nothing and gives the stored entry. Raises EConvertError in the user's words.
    Stored record(qint64 deviceId, const EntryInput& input) const;
    // The device's latest entries, the latest first.
    QList<Entry> entriesOf(qint64 deviceId, int limit = kRecentEntries) const;
    // Every device's entries, removed devices' included, the latest first.
    QList<Entry> allEntries(int limit = 500) const;
    // From the phone: its own entry, within kPhoneDeleteSeconds of storing it.
    Removal deleteFromPhone(qint64 deviceId, const QString& entryId) const;
    // From the desktop (撤销): at any time. The record goes to the trash, as the editors delete;
    // either way, a record the desktop changed since stays.
    Removal undo(qint64 deviceId, const QString& entryId) const;

    // What a paired device may read of the ledger: the names it may choose.
    QStringList persons() const;
    // The items shown in the editors, the most used first.
    QStringList items(TLedgerKind ledger) const;
    QStringList notes(TLedgerKind ledger, const QString& item, const QString& typed) const;

private:
    std::optional<Entry> find(qint64 deviceId, const QString& entryId) const;
    void checkInput(const EntryInput& input, double& amount) const;
    Removal undoEntry(const Entry& entry) const;

    TdataFm* data_;
};

}  // namespace Phone

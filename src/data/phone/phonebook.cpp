/*
 * Stores ledger records sent by paired phones and takes them back on request. Pairing keeps a hash
 * of a random token in phone_device, and deviceOfToken leads from a token back to that row. record
 * checks the input, then writes the ledger record and a phone_entry row holding a copy of the same
 * values. undoEntry later compares that copy with the ledger record before moving the record to
 * the trash, so the two must be written alike. Times written and compared here come from now(), so
 * a clock given to setClock shifts code expiry, the delete window and stored times together.
 */
#include "data/phone/phonebook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

#include "data/engine/connection.h"
#include "data/engine/errors.h"
#include "data/engine/numbers.h"
#include "data/engine/table.h"
#include "data/ledger/frmdata.h"
#include "data/suggestions/suggestions.h"
#include "data/trash/trash.h"

namespace Phone {

namespace {

// A function-local static is built on first use, so setClock works even when called during another
// file's static initialisation. An empty function means the real time.
std::function<QDateTime()>& testClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

// Stored as UTC text of fixed width, so ORDER BY on the text column is also order in time. 10:00
// at UTC+8 on 2024-05-01 becomes 2024-05-01T02:00:00.000Z.
QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }
QDateTime timeOf(const QVariant& value) {
    // A null column gives an invalid QDateTime, which callers can tell apart from a real time.
    if (value.isNull()) return {};
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // The text is UTC; it has to be marked so before toLocalTime, which shifts by the difference
    // between the two zones.
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

// The text kept in phone_entry.ledger. entryOf reads it back and takes anything but "income" as a
// payout, so both have to change together.
QString ledgerName(TLedgerKind ledger) { return ledger == TLedgerKind::Income ? QStringLiteral("income") : QStringLiteral("payout"); }

// base64url without padding: what a phone keeps and sends in its header.
QString randomText(int bytes) {
    // The buffer may start uninitialised because the generator fills each byte. 32 bytes give 43
    // characters: base64 makes 44, the last of them padding that is dropped.
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// entryOf reads these columns by position, 0 to 11, so a column added or moved here needs the same
// change there. The FROM part is included: callers put SELECT in front and their conditions
// behind. The inner join means an entry shows only while its device row exists, which is why
// remove keeps that row.
const QString kEntryColumns = QStringLiteral(
    "e.device_id, d.name, e.entry_id, e.ledger, e.record_id, e.riqi, e.renyuan, e.xiangmu, e.jine, e.beizhu, e.created_at, "
    "e.undone_at FROM phone_entry e JOIN phone_device d ON d.Id = e.device_id");

// The query must already stand on a row.
Entry entryOf(const QSqlQuery& query) {
    Entry entry;
    entry.deviceId = query.value(0).toLongLong();
    entry.deviceName = query.value(1).toString();
    entry.entryId = query.value(2).toString();
    entry.ledger = query.value(3).toString() == QLatin1String("income") ? TLedgerKind::Income : TLedgerKind::Payout;
    entry.recordId = query.value(4).toLongLong();
    entry.date = query.value(5).toString();
    entry.person = query.value(6).toString();
    entry.item = query.value(7).toString();
    entry.amount = query.value(8).toDouble();
    entry.note = query.value(9).toString();
    entry.createdAt = timeOf(query.value(10));
    entry.undone = !query.value(11).isNull();
    return entry;
}

// Expects a query that was run but not yet stepped; an empty result gives an empty list.
QList<Entry> entriesFrom(QSqlQuery query) {
    QList<Entry> list;
    while (query.next()) list << entryOf(query);
    return list;
}

// Raised inside the record's transaction when another write stored the id first.
struct StoredMeanwhile {};

}  // namespace

void setClock(std::function<QDateTime()> clock) { testClock() = std::move(clock); }
// The clock is looked up on each call, so a clock set later also applies to a code issued before.
QDateTime now() { return testClock() ? testClock()() : QDateTime::currentDateTime(); }

// ---- pairing codes ----

QString TPairingCodes::issue() {
    // Ten characters of an alphabet without look-alikes: about 2^50 codes.
    static const char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    code_.clear();
    // sizeof counts the closing zero byte of the array: 33 - 1 = 32, and bounded(32) gives an
    // index from 0 to 31.
    for (int i = 0; i < 10; ++i) code_ += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    issuedAt_ = now();
    return code_;
}

// A wrong code leaves the current one in force; only a match uses it up. The end is exclusive: a
// code issued at 12:00:00 is refused from 12:05:00 on.
bool TPairingCodes::take(const QString& code) {
    if (code_.isEmpty() || code.size() != code_.size() || now() >= expiresAt()) return false;
    // Compared in full whatever the first difference, so the time taken tells nothing.
    int difference = 0;
    // The size check above keeps at(i) in range for both texts. Each differing character leaves at
    // least one bit set in difference, and later equal characters cannot clear it.
    for (int i = 0; i < code_.size(); ++i) difference |= code_.at(i).unicode() ^ code.at(i).unicode();
    if (difference != 0) return false;
    // Clearing the code is what makes it work once; it also makes expiresAt invalid.
    code_.clear();
    return true;
}

QDateTime TPairingCodes::expiresAt() const {
    return code_.isEmpty() ? QDateTime() : issuedAt_.addSecs(kPairingCodeSeconds);
}

// ---- devices ----

QString hashOfToken(const QString& token) {
    // No salt is mixed in, so the same token gives the same 64 hex digits each time and
    // deviceOfToken can look it up by equality.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isWellFormedEntryId(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9-]{8,64}$"));
    return form.match(id).hasMatch();
}

TPhoneBook::TPhoneBook(TdataFm* data) : data_(data) {}

QString TPhoneBook::pair(const QString& name) const {
    // simplified also folds inner runs of whitespace into one space, and the length limit applies
    // to the result, which is what gets stored.
    const QString shown = name.simplified();
    if (shown.isEmpty() || shown.size() > 20) throw EConvertError(QCoreApplication::translate("Phone", "设备名称须有 1 到 20 个字。"));
    const QString token = randomText(32);
    ExecuteStatement(data_->Connect_Data, QStringLiteral("INSERT INTO phone_device (name, token_hash, paired_at) VALUES (?, ?, ?)"),
                     {shown, hashOfToken(token), timeText(now())});
    // The return value is the only plain copy. A phone that loses it has to be paired again, which
    // makes a new device row.
    return token;
}

std::optional<Device> TPhoneBook::deviceOfToken(const QString& token) const {
    if (token.isEmpty()) return std::nullopt;
    // A removed device has a null token_hash, and null equals nothing in SQL, so it drops out
    // without a condition of its own.
    QSqlQuery query = ExecuteStatement(data_->Connect_Data,
                                       QStringLiteral("SELECT Id, name, paired_at, last_used, last_person FROM phone_device "
                                                      "WHERE token_hash = ?"),
                                       {hashOfToken(token)});
    if (!query.next()) return std::nullopt;
    // Filled by position: the order of the columns must follow the order of Device's fields, here
    // and in devices().
    return Device{query.value(0).toLongLong(), query.value(1).toString(), timeOf(query.value(2)), timeOf(query.value(3)),
                  query.value(4).toString()};
}

QList<Device> TPhoneBook::devices() const {
    QSqlQuery query = ExecuteStatement(data_->Connect_Data,
                                       QStringLiteral("SELECT Id, name, paired_at, last_used, last_person FROM phone_device "
                                                      "WHERE token_hash IS NOT NULL ORDER BY Id"));
    QList<Device> list;
    while (query.next())
        list << Device{query.value(0).toLongLong(), query.value(1).toString(), timeOf(query.value(2)), timeOf(query.value(3)),
                       query.value(4).toString()};
    return list;
}

// deviceOfToken does not touch last_used, so a caller that wants the use noted has to call this
// itself.
void TPhoneBook::markUsed(qint64 deviceId) const {
    ExecuteStatement(data_->Connect_Data, QStringLiteral("UPDATE phone_device SET last_used = ? WHERE Id = ?"),
                     {timeText(now()), deviceId});
}

// The row is updated, not deleted, because stored entries join on it for the device's name.
void TPhoneBook::remove(qint64 deviceId) const {
    ExecuteStatement(data_->Connect_Data,
                     QStringLiteral("UPDATE phone_device SET token_hash = NULL, removed_at = ? WHERE Id = ?"),
                     {timeText(now()), deviceId});
}

// ---- entries ----

void TPhoneBook::checkInput(const EntryInput& input, double& amount) const {
    // The first failing check throws, so the order decides which message the user sees. amount is
    // set only once the person, item and form of the number have passed.
    if (!isWellFormedEntryId(input.entryId)) throw EConvertError(QCoreApplication::translate("Phone", "这笔记录的编号不对，请重新记一笔。"));
    const QDate date = QDate::fromString(input.date, QStringLiteral("yyyy-MM-dd"));
    // input.date itself is written to riqi, so printing the parsed date back and comparing makes
    // sure the stored text has the one form the ledger uses here.
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != input.date)
        throw EConvertError(QCoreApplication::translate("Phone", "日期不对，请选一个日期。"));
    if (input.person.isEmpty()) throw EConvertError(QCoreApplication::translate("Phone", "请选择人员。"));
    // Both lists are read from the database at this moment, so a name removed on the desktop is
    // refused even if the phone still shows it. left() keeps an overlong name from filling the
    // message.
    if (!persons().contains(input.person))
        throw EConvertError(QCoreApplication::translate("Phone", "“%1”不在家庭成员里，请先在电脑上添加。").arg(input.person.left(20)));
    if (input.item.isEmpty()) throw EConvertError(QCoreApplication::translate("Phone", "请选择项目。"));
    if (!items(input.ledger).contains(input.item))
        throw EConvertError((input.ledger == TLedgerKind::Income ? QCoreApplication::translate("Phone", "“%1”不在收入项目里，请先在电脑上添加。")
                                                                 : QCoreApplication::translate("Phone", "“%1”不在支出项目里，请先在电脑上添加。"))
                                .arg(input.item.left(50)));
    static const QRegularExpression amountForm(QStringLiteral("^[0-9]{1,16}(\\.[0-9]{1,2})?$"));
    if (!amountForm.match(input.amount).hasMatch()) throw EConvertError(QCoreApplication::translate("Phone", "金额须是大于 0 的数，最多两位小数。"));
    amount = input.amount.toDouble();
    if (!(amount > 0)) throw EConvertError(QCoreApplication::translate("Phone", "金额须是大于 0 的数，最多两位小数。"));
    // Sixteen digits pass the form, so the range still has to be checked on the number.
    if (!IsStorableAmount(amount)) throw EConvertError(AmountOutOfRangeText(input.amount));
    if (input.note.size() > 200) throw EConvertError(QCoreApplication::translate("Phone", "备注太长了：最多 200 个字。"));
}

// A phone may send the same entry again when it got no answer. The lookup below answers the usual
// repeat; the insert inside the transaction catches one stored between that lookup and the write.
Stored TPhoneBook::record(qint64 deviceId, const EntryInput& input) const {
    // A repeat is answered before any check: what the lists say now does not change what was stored.
    if (isWellFormedEntryId(input.entryId))
        if (const auto stored = find(deviceId, input.entryId)) return {*stored, true};
    double amount = 0;
    checkInput(input, amount);
    TTable* table = input.ledger == TLedgerKind::Income ? data_->Tbl_Income : data_->Tbl_Payout;
    QVariantHash values{{QStringLiteral("riqi"), input.date},
                        {QStringLiteral("renyuan"), input.person},
                        {QStringLiteral("xiangmu"), input.item},
                        {QStringLiteral("jine"), amount}};
    // Without a note the field is left unset in the ledger record, which is why undoEntry compares
    // beizhu through ifnull.
    if (!input.note.isEmpty()) values.insert(QStringLiteral("beizhu"), input.note);
    try {
        // The callback receives the new record's id and runs before the transaction ends, so
        // throwing from it gives up the ledger record as well.
        table->AppendRecords({values}, [&](const QList<qint64>& ids) {
            QSqlQuery insert = ExecuteStatement(
                data_->Connect_Data,
                QStringLiteral("INSERT INTO phone_entry (device_id, entry_id, ledger, record_id, riqi, renyuan, xiangmu, jine, "
                               "beizhu, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                {deviceId, input.entryId, ledgerName(input.ledger), ids.value(0), input.date, input.person, input.item, amount,
                 input.note.isEmpty() ? QStringLiteral("") : input.note, timeText(now())});
            // A conflict changes 0 rows instead of raising an error. Without this throw the ledger
            // would keep a second record for the same entry.
            if (insert.numRowsAffected() != 1) throw StoredMeanwhile{};
            // Part of the same transaction, so last_person moves only when an entry is really
            // stored, not on a repeat.
            ExecuteStatement(data_->Connect_Data, QStringLiteral("UPDATE phone_device SET last_person = ? WHERE Id = ?"),
                             {input.person, deviceId});
        });
    } catch (const StoredMeanwhile&) {
        // The other write has won, so its entry is the answer, marked as a repeat.
        if (const auto stored = find(deviceId, input.entryId)) return {*stored, true};
        throw EDatabaseError(QStringLiteral("The phone entry was stored and is gone"));
    }
    // Read back from the database, so the first answer is built the same way as that of a repeat.
    return {*find(deviceId, input.entryId), false};
}

// Looks up by device and id together: ids are made on the phones, and a device cannot reach
// another device's entry by naming its id.
std::optional<Entry> TPhoneBook::find(qint64 deviceId, const QString& entryId) const {
    QSqlQuery query = ExecuteStatement(data_->Connect_Data,
                                       QStringLiteral("SELECT ") + kEntryColumns +
                                           QStringLiteral(" WHERE e.device_id = ? AND e.entry_id = ?"),
                                       {deviceId, entryId});
    if (!query.next()) return std::nullopt;
    return entryOf(query);
}

QList<Entry> TPhoneBook::entriesOf(qint64 deviceId, int limit) const {
    // entry_id settles the order of entries stored in the same millisecond, so repeated reads
    // agree.
    return entriesFrom(ExecuteStatement(data_->Connect_Data,
                                        QStringLiteral("SELECT ") + kEntryColumns +
                                            QStringLiteral(" WHERE e.device_id = ? ORDER BY e.created_at DESC, e.entry_id LIMIT ?"),
                                        {deviceId, limit}));
}

QList<Entry> TPhoneBook::allEntries(int limit) const {
    return entriesFrom(ExecuteStatement(
        data_->Connect_Data, QStringLiteral("SELECT ") + kEntryColumns + QStringLiteral(" ORDER BY e.created_at DESC, e.entry_id LIMIT ?"),
        {limit}));
}

Removal TPhoneBook::deleteFromPhone(qint64 deviceId, const QString& entryId) const {
    const auto entry = find(deviceId, entryId);
    if (!entry) return Removal::NotFound;
    if (entry->undone) return Removal::AlreadyUndone;
    // secsTo drops the fraction: after 600.9 seconds it gives 600 and the delete still goes
    // through; at 601 it is too late.
    if (entry->createdAt.secsTo(now()) > kPhoneDeleteSeconds) return Removal::TooLate;
    return undoEntry(*entry);
}

// Differs from deleteFromPhone only in having no time limit.
Removal TPhoneBook::undo(qint64 deviceId, const QString& entryId) const {
    const auto entry = find(deviceId, entryId);
    if (!entry) return Removal::NotFound;
    if (entry->undone) return Removal::AlreadyUndone;
    return undoEntry(*entry);
}

Removal TPhoneBook::undoEntry(const Entry& entry) const {
    // Covers the move to the trash and the undone mark, so one is not committed without the other.
    // The condition uses IS, which unlike = also matches null with null.
    TTransaction transaction(data_->Connect_Data);
    // Only the record as the phone stored it goes: one the desktop changed since stays as the
    // desktop left it, and one it deleted is gone already.
    const bool moved = Trash::moveRecord(
        data_->Connect_Data, entry.ledger, entry.recordId,
        QStringLiteral("Id = ? AND riqi IS ? AND renyuan IS ? AND xiangmu IS ? AND jine IS ? AND ifnull(beizhu, '') = ?"),
        {entry.recordId, entry.date, entry.person, entry.item, entry.amount, entry.note}, Trash::beginDeletion(data_->Connect_Data));
    // Nothing moved can mean two things. If the Id is still in the ledger, its values differ: an
    // amount of 12.5 changed to 13 gives Changed, and the entry stays open. If the Id is gone, the
    // entry only needs its mark.
    if (!moved && ExecuteStatement(data_->Connect_Data, QStringLiteral("SELECT 1 FROM %1 WHERE Id = ?").arg(LedgerTableName(entry.ledger)),
                                   {entry.recordId})
                      .next())
        return Removal::Changed;
    ExecuteStatement(data_->Connect_Data, QStringLiteral("UPDATE phone_entry SET undone_at = ? WHERE device_id = ? AND entry_id = ?"),
                     {timeText(now()), entry.deviceId, entry.entryId});
    transaction.commit();
    return Removal::Done;
}

// ---- what a device reads ----

QStringList TPhoneBook::persons() const {
    // checkInput tests against this same list, so a name offered to a phone is one it may send.
    QSqlQuery query = ExecuteStatement(data_->Connect_Data, QStringLiteral("SELECT xm FROM family_Option ORDER BY rowid"));
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

QStringList TPhoneBook::items(TLedgerKind ledger) const {
    // The kept totals count the records of each item without reading the ledger.
    const QString options = ledger == TLedgerKind::Income ? QStringLiteral("Income_Option") : QStringLiteral("Payout_Option");
    // Table names cannot be bound as parameters, hence arg() with one of two fixed names. The left
    // join keeps items without totals, which count as 0 uses, and rowid orders equal counts.
    // Hidden items (display not 1) are left out, so checkInput refuses them too.
    QSqlQuery query = ExecuteStatement(
        data_->Connect_Data,
        QStringLiteral("SELECT o.xiangmu FROM %1 o LEFT JOIN (SELECT item, sum(records) AS uses FROM find_totals "
                       "WHERE ledger = ? GROUP BY item) t ON t.item = o.xiangmu WHERE o.display = 1 "
                       "ORDER BY ifnull(t.uses, 0) DESC, o.rowid")
            .arg(options),
        {int(ledger)});
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

QStringList TPhoneBook::notes(TLedgerKind ledger, const QString& item, const QString& typed) const {
    return Suggestions::notes(data_->Connect_Data, ledger, item, typed);
}

}  // namespace Phone

/*
 * Answers the requests of phones that keep accounts through a page on the home network. Each
 * request enters through handle, which turns exceptions into replies, and dispatch then checks
 * peer, sizes and request rate before it picks a route. Pairing takes several calls: a phone posts
 * a code, the user's answer arrives through answerPairing, and the phone's next poll collects the
 * token. That token names the device in later requests, which read lists or store and delete
 * entries through book_. Signals tell the rest of the program what changed.
 */
#include "phone/phoneapi.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "data/engine/errors.h"
#include "data/engine/numbers.h"

namespace {

TPhoneReply json(int status, const QJsonObject& object) {
    return {status, QByteArrayLiteral("application/json; charset=utf-8"), QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// Refusals share one shape, {"error": reason}, whatever the status.
TPhoneReply refusal(int status, const QString& reason) { return json(status, {{QStringLiteral("error"), reason}}); }

// Must stay the inverse of ledgerOf, since a phone sends back the names it is given here.
QString ledgerName(TLedgerKind ledger) { return ledger == TLedgerKind::Income ? QStringLiteral("income") : QStringLiteral("payout"); }

// The amount goes out as text, the same form in which store demands it. deletableFor is the number
// of seconds the phone may still delete the entry: 90 seconds after storing it is
// kPhoneDeleteSeconds - 90, and it stops at 0 instead of going negative. An undone entry has 0 at
// once.
QJsonObject entryObject(const Phone::Entry& entry) {
    return {{QStringLiteral("id"), entry.entryId},
            {QStringLiteral("ledger"), ledgerName(entry.ledger)},
            {QStringLiteral("date"), entry.date},
            {QStringLiteral("person"), entry.person},
            {QStringLiteral("item"), entry.item},
            {QStringLiteral("amount"), FloatToStr(entry.amount)},
            {QStringLiteral("note"), entry.note},
            {QStringLiteral("stored"), entry.createdAt.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("deletableFor"),
             entry.undone ? 0 : std::max<qint64>(0, Phone::kPhoneDeleteSeconds - entry.createdAt.secsTo(Phone::now()))},
            {QStringLiteral("undone"), entry.undone}};
}

QJsonArray arrayOf(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

// The token of "Authorization: Bearer <token>"; empty for anything else.
QString bearerToken(const QByteArray& header) {
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    // The scheme is matched exactly, so "bearer x" gives no token. The limit of 200 bytes covers
    // the whole header value, prefix included, and keeps an overlong one from reaching the device
    // lookup.
    if (!header.startsWith(prefix) || header.size() > 200) return {};
    return QString::fromLatin1(header.mid(prefix.size()).trimmed());
}

// Names are compared exactly; an unknown or empty one gives nullopt, which the callers answer with
// 400 instead of falling back to a ledger.
std::optional<TLedgerKind> ledgerOf(const QString& name) {
    if (name == QLatin1String("payout")) return TLedgerKind::Payout;
    if (name == QLatin1String("income")) return TLedgerKind::Income;
    return std::nullopt;
}

// Sixteen bytes from the system's generator become 32 hex characters. The id is what a phone shows
// to collect its token, so it must not be guessable. The buffer starts uninitialized and is filled
// completely before it is read.
QString randomId() {
    QByteArray data(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toHex());
}

}  // namespace

TPhoneApi::TPhoneApi(TdataFm* data, QObject* parent) : QObject(parent), book_(data) {}

bool TPhoneApi::isLocalPeer(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return (v4 >> 24) == 10 || (v4 >> 20) == (172u << 4 | 1) || (v4 >> 16) == (192u << 8 | 168) ||
               (v4 >> 16) == (169u << 8 | 254) || (v4 >> 24) == 127;
    }
    if (address.isLoopback()) return true;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    // Masking with 0xfe accepts both fc and fd, the unique-local range fc00::/7. The second test
    // is fe80::/10, where only the top two bits of the second byte count, so fe80 to febf match.
    return address.protocol() == QAbstractSocket::IPv6Protocol &&
           ((v6[0] & 0xfe) == 0xfc || (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80));
}

TPhoneReply TPhoneApi::handle(const TPhoneRequest& request) {
    // Whatever the request holds, the answer is a reply: a fault is the program's, never the phone's to see.
    try {
        return dispatch(request);
    } catch (const EConvertError& error) {
        // A value that cannot be converted is answered as the request's mistake, with the message
        // as it stands, and not as the 500 used for failures of the ledger.
        return refusal(422, error.message());
    } catch (const Exception& error) {
        return refusal(500, tr("电脑上的账本没能保存这笔记录：%1").arg(error.message()));
    } catch (...) {
        // The server's own frames are not written for exceptions passing through them.
        return refusal(500, tr("电脑上的账本没能保存这笔记录。"));
    }
}

// The order matters: peer and sizes are checked before the token is looked up, and the rate before
// any route runs, so the page and pairing requests use up tokens too. Routes placed below the
// device check can rely on device holding a value; those above it cannot.
TPhoneReply TPhoneApi::dispatch(const TPhoneRequest& request) {
    if (!isLocalPeer(request.peer)) return refusal(403, tr("只有家里网络上的设备可以记账。"));
    if (request.path.size() > kMaxPath) return refusal(414, tr("请求的地址太长了。"));
    if (request.body.size() > kMaxBody) return refusal(413, tr("这笔记录太大了，电脑没有收下。"));
    const QString token = bearerToken(request.authorization);
    const auto device = book_.deviceOfToken(token);
    // A device is counted by itself; anyone else by the address it sends from.
    if (!takeFromBucket(device ? QStringLiteral("device:%1").arg(device->id) : QStringLiteral("peer:") + request.peer.toString()))
        return refusal(429, tr("操作太快了，请稍等一会儿再试。"));

    const QString& path = request.path;
    // The page is served without a token because a phone needs it in order to pair. Only these
    // four paths reach servePage, so no path made up by a phone is used as a file name.
    if (request.method == "GET" && (path == QLatin1String("/") || path == QLatin1String("/phone.css") ||
                                    path == QLatin1String("/phone.js") || path == QLatin1String("/index.html")))
        return servePage(path);
    if (path == QLatin1String("/api/pair")) {
        if (request.method == "POST") return pair(request);
        if (request.method == "GET") return pairingState(request);
        return refusal(405, tr("不支持这个操作。"));
    }
    if (!path.startsWith(QLatin1String("/api/"))) return refusal(404, tr("没有这个页面。"));
    if (!device) return refusal(401, tr("这台手机还没有配对，或已在电脑上移除：请在电脑上打开 手机记账 扫码配对。"));
    // Runs before the route is matched, so a paired device's request that ends in 404 still counts
    // as use.
    book_.markUsed(device->id);
    if (request.method == "GET" && path == QLatin1String("/api/lists")) return lists(*device);
    if (request.method == "GET" && path == QLatin1String("/api/notes")) return notes(request);
    if (request.method == "GET" && path == QLatin1String("/api/entries")) return entries(*device);
    if (request.method == "POST" && path == QLatin1String("/api/entries")) return store(*device, request);
    static const QString entryPath = QStringLiteral("/api/entries/");
    // The rest of the path is the entry id: "/api/entries/abc" gives "abc". The id is still
    // unchecked here; remove checks its form.
    if (request.method == "DELETE" && path.startsWith(entryPath)) return remove(*device, path.mid(entryPath.size()));
    return refusal(404, tr("没有这个页面。"));
}

// A token bucket: each request costs one token and time brings tokens back. With 10 left and 3
// seconds gone, the bucket holds 10 + 3 * 2 = 16, and it never exceeds kDeviceBurst. A key not
// seen before starts full.
bool TPhoneApi::takeFromBucket(const QString& key) {
    const QDateTime now = Phone::now();
    Bucket& bucket = buckets_[key];
    if (bucket.refilledAt.isValid())
        bucket.tokens = std::min<double>(kDeviceBurst, bucket.tokens + bucket.refilledAt.msecsTo(now) / 1000.0 * kDeviceRate);
    bucket.refilledAt = now;
    // Full buckets tell nothing: forgotten, so many addresses cannot fill the memory.
    if (buckets_.size() > 1000)
        buckets_.removeIf([](const auto& entry) { return entry.value().tokens >= kDeviceBurst - 1; });
    // Looked up again because the clean-up above may have removed or moved this very bucket, which
    // would leave the first reference dangling. A removed one comes back full, so at most one
    // token is gained.
    Bucket& kept = buckets_[key];
    // Fractions count: 0.4 tokens is refused and becomes enough 0.3 seconds later. A refused
    // request costs nothing.
    if (kept.tokens < 1) return false;
    kept.tokens -= 1;
    return true;
}

TPhoneReply TPhoneApi::servePage(const QString& path) const {
    // Resources linked from a static library may go unregistered without this, and the file below
    // would not open. It has to run before the QFile is opened.
    Q_INIT_RESOURCE(phone);
    const QString file = path == QLatin1String("/") ? QStringLiteral("/index.html") : path;
    QFile resource(QStringLiteral(":/phone") + file);
    if (!resource.open(QIODevice::ReadOnly)) return refusal(404, tr("没有这个页面。"));
    QByteArray body = resource.readAll();
    // Relies on index.html containing lang="zh" exactly as written; if that text changes, the page
    // stays in the language the file names.
    if (file == QLatin1String("/index.html"))
        body.replace("lang=\"zh\"", "lang=\"" + language_.toLatin1() + '"');
    const QByteArray type = file.endsWith(QLatin1String(".css"))  ? QByteArrayLiteral("text/css; charset=utf-8")
                            : file.endsWith(QLatin1String(".js")) ? QByteArrayLiteral("text/javascript; charset=utf-8")
                                                                  : QByteArrayLiteral("text/html; charset=utf-8");
    return {200, type, body};
}

// ---- pairing ----

void TPhoneApi::forgetOldPending() {
    const QDateTime now = Phone::now();
    // Age counts from the phone's request, not from the user's answer, so an allowed pairing that
    // is not collected in time is dropped as well.
    pending_.removeIf([&](const auto& entry) { return entry.value().askedAt.secsTo(now) > Phone::kPairingCodeSeconds; });
}

// Failures are counted across all peers, so changing address does not help a guesser, and the
// pause holds for every phone. The fifth wrong code still gets 403; requests after it get 429
// until kPairingPause seconds have passed.
TPhoneReply TPhoneApi::pair(const TPhoneRequest& request) {
    const QDateTime now = Phone::now();
    if (pairingPausedUntil_.isValid() && now < pairingPausedUntil_)
        return refusal(429, tr("配对码错了太多次，请过一分钟再试。"));
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    const QString name = body.value(QStringLiteral("name")).toString().simplified();
    if (error.error != QJsonParseError::NoError || name.isEmpty() || name.size() > 20)
        return refusal(400, tr("请给这台手机起一个 1 到 20 个字的名字。"));
    // The name is checked first, so a request with a bad name neither reaches the code nor counts
    // as a failure.
    if (!codes_.take(body.value(QStringLiteral("code")).toString())) {
        if (++pairingFailures_ >= kPairingFailures) {
            pairingFailures_ = 0;
            pairingPausedUntil_ = now.addSecs(kPairingPause);
        }
        return refusal(403, tr("配对码不对、已用过或已过期：请在电脑上打开 手机记账，再扫一次二维码。"));
    }
    pairingFailures_ = 0;
    forgetOldPending();
    const QString id = randomId();
    pending_.insert(id, {name, now});
    emit pairingAsked(id, name);
    // 202 because nothing is decided yet: the phone polls GET /api/pair with this id until the
    // state is no longer waiting.
    return json(202, {{QStringLiteral("pending"), id}});
}

void TPhoneApi::answerPairing(const QString& pendingId, bool allowed) {
    const auto found = pending_.find(pendingId);
    // The user may answer after the request was forgotten, and the first answer stands: a late or
    // second one changes nothing.
    if (found == pending_.end() || found->state != Pending::State::Waiting) return;
    found->state = allowed ? Pending::State::Allowed : Pending::State::Refused;
}

TPhoneReply TPhoneApi::pairingState(const TPhoneRequest& request) {
    forgetOldPending();
    const QString id = request.query.queryItemValue(QStringLiteral("pending"));
    const auto found = pending_.find(id);
    if (id.isEmpty() || found == pending_.end())
        return refusal(404, tr("配对已过期：请在电脑上打开 手机记账，再扫一次二维码。"));
    if (found->state == Pending::State::Waiting) return json(200, {{QStringLiteral("state"), QStringLiteral("waiting")}});
    // Copied because erase invalidates found, while the state and name are still needed below.
    const Pending pending = *found;
    // The answer is given once: the token reaches one phone only.
    pending_.erase(found);
    if (pending.state == Pending::State::Refused)
        return json(200, {{QStringLiteral("state"), QStringLiteral("refused")}, {QStringLiteral("error"), tr("电脑上没有允许这台手机记账。")}});
    // The device is entered in the book only when the phone collects the answer, so a pairing that
    // was allowed but not fetched leaves no device behind.
    const QString token = book_.pair(pending.name);
    emit devicesChanged();
    return json(200, {{QStringLiteral("state"), QStringLiteral("paired")},
                      {QStringLiteral("token"), token},
                      {QStringLiteral("device"), pending.name}});
}

// ---- what a paired device reads and writes ----

TPhoneReply TPhoneApi::lists(const Phone::Device& device) const {
    // today is the program's date, not the phone's, so a phone with a wrong clock can still offer
    // the right day.
    return json(200, {{QStringLiteral("device"), device.name},
                      {QStringLiteral("lastPerson"), device.lastPerson},
                      {QStringLiteral("persons"), arrayOf(book_.persons())},
                      {QStringLiteral("payoutItems"), arrayOf(book_.items(TLedgerKind::Payout))},
                      {QStringLiteral("incomeItems"), arrayOf(book_.items(TLedgerKind::Income))},
                      {QStringLiteral("today"), Phone::now().date().toString(QStringLiteral("yyyy-MM-dd"))}});
}

TPhoneReply TPhoneApi::notes(const TPhoneRequest& request) const {
    const auto ledger = ledgerOf(request.query.queryItemValue(QStringLiteral("ledger")));
    if (!ledger) return refusal(400, tr("不支持这个操作。"));
    // FullyDecoded is needed because the default leaves some characters percent-encoded. Overlong
    // text is cut, not refused.
    const QString item = request.query.queryItemValue(QStringLiteral("item"), QUrl::FullyDecoded).left(50);
    const QString typed = request.query.queryItemValue(QStringLiteral("typed"), QUrl::FullyDecoded).left(200);
    return json(200, {{QStringLiteral("notes"), arrayOf(book_.notes(*ledger, item, typed))}});
}

TPhoneReply TPhoneApi::entries(const Phone::Device& device) const {
    QJsonArray list;
    for (const Phone::Entry& entry : book_.entriesOf(device.id)) list.append(entryObject(entry));
    return json(200, {{QStringLiteral("entries"), list}});
}

// Checks the shape only, not what the strings hold. The amount must be a string: "35.5" passes and
// the number 35.5 is refused, so it doesn't pass through a floating-point JSON number. A note may
// be left out, but null is malformed.
TPhoneReply TPhoneApi::store(const Phone::Device& device, const TPhoneRequest& request) {
    const auto malformed = [] { return refusal(400, tr("这笔记录没有按格式送到，电脑没有收下。")); };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return malformed();
    const QJsonObject body = document.object();
    const auto ledger = ledgerOf(body.value(QStringLiteral("ledger")).toString());
    for (const char* key : {"id", "date", "person", "item", "amount"})
        if (!body.value(QLatin1String(key)).isString()) return malformed();
    if (!ledger || !(body.value(QStringLiteral("note")).isString() || body.value(QStringLiteral("note")).isUndefined()))
        return malformed();
    const Phone::EntryInput input{body.value(QStringLiteral("id")).toString(),   *ledger,
                                  body.value(QStringLiteral("date")).toString(), body.value(QStringLiteral("person")).toString(),
                                  body.value(QStringLiteral("item")).toString(), body.value(QStringLiteral("amount")).toString(),
                                  body.value(QStringLiteral("note")).toString().trimmed()};
    const Phone::Stored stored = book_.record(device.id, input);
    // A phone that lost the answer may send the same entry again. The repeat gets the entry back
    // with 200 instead of 201, and no signal, so it is not announced twice.
    if (!stored.repeat) emit entryStored(stored.entry);
    QJsonObject answer{{QStringLiteral("entry"), entryObject(stored.entry)}, {QStringLiteral("repeat"), stored.repeat}};
    return json(stored.repeat ? 200 : 201, answer);
}

TPhoneReply TPhoneApi::remove(const Phone::Device& device, const QString& entryId) {
    if (!Phone::isWellFormedEntryId(entryId)) return refusal(404, tr("没有找到这笔记录。"));
    switch (book_.deleteFromPhone(device.id, entryId)) {
    case Phone::Removal::Done:
        break;
    case Phone::Removal::NotFound:
        return refusal(404, tr("没有找到这笔记录。"));
    case Phone::Removal::TooLate:
        return refusal(409, tr("记了超过 10 分钟的记录只能在电脑上删除。"));
    // Deleting twice succeeds, so a phone may retry after a lost answer. It returns before the
    // signal because the ledger did not change this time.
    case Phone::Removal::AlreadyUndone:
        return json(200, {{QStringLiteral("deleted"), true}});
    case Phone::Removal::Changed:
        return refusal(409, tr("这笔记录已在电脑上改过，请在电脑上删除。"));
    }
    // Reached through Done alone; the other results have returned above.
    emit entryDeleted();
    return json(200, {{QStringLiteral("deleted"), true}});
}

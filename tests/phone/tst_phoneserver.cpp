/*
 * Drives the phone service over HTTP on loopback, and in one test through handle() directly, then
 * compares the answers with the rows in the database. The server tests build a Served, which fills
 * a ledger, opens the data module, sets the clock and starts the service; a PhoneClient then
 * pairs, gets a token and sends its requests with it. Expiry, pauses, rate limits and the delete
 * window are tested by moving the clock handed to Phone::setClock, not by waiting. The upgrade
 * test needs no server: it alters the file first and then opens the data module on it.
 */
#include "data/engine/table.h"
#include "data/ledger/schema.h"
#include "data/ledger/frmdata.h"
#include "data/phone/phonebook.h"
#include "phone/phoneapi.h"
#include "phone/phoneservice.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include "../../bench/phoneclient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// These names go both into the lists Served fills and into the requests, so an entry made of them
// is accepted. Salary is on the income list only, which the refusals rely on.
const QString kMum = QStringLiteral("妈妈");
const QString kFood = QStringLiteral("餐饮");
const QString kSalary = QStringLiteral("工资");

// A ledger with one person and an item of each ledger, and the page served on loopback.
struct Served {
    // Members are destroyed from the last to the first, so the service is gone before the dialogs
    // and the database it works with.
    TestDatabase db;
    ScriptedDialogs dialogs;
    TdataFm* data = nullptr;
    std::unique_ptr<TPhoneService> service;
    // Stands still until a test moves it. The clock function captures this and reads the field at
    // each call, so a Served must stay where it was built.
    QDateTime clock = QDateTime(QDate(2026, 5, 4), QTime(12, 0));

    // The lists are filled before the data module opens, and addresses and port are set before
    // start(). Port 0 lets the system pick a free one, so tests must ask port() for the real
    // number.
    Served() {
        db.addFamily(kMum);
        db.addPayoutItem(kFood);
        db.addIncomeItem(kSalary);
        data = db.openDataModule();
        Phone::setClock([this] { return clock; });
        service = std::make_unique<TPhoneService>(data, db.folder() + QStringLiteral("/kestrava.ini"));
        service->setAddresses({QHostAddress(QHostAddress::LocalHost)});
        service->setPort(0);
        // A failed QVERIFY would only leave this constructor and let the test go on without a
        // server; qFatal ends the run.
        if (!service->start()) qFatal("the page could not be served: %s", qPrintable(service->lastError()));
    }
    // Runs before the members are destroyed, so the clock function is replaced while the field it
    // reads still exists.
    ~Served() { Phone::setClock({}); }

    quint16 port() const { return service->listeningPort(); }

    // Sends only the first step of pairing. A 202 means the request is pending, not that the
    // device is paired; the outcome has to be fetched with the pending id, as pair() does.
    PhoneAnswer askToPair(PhoneClient& phone, const QString& code, const QString& name) {
        return phone.post(QStringLiteral("/api/pair"), {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
    }

    // Pairs a device the user allows; its token, empty on failure.
    QString pair(const QString& name, Dialogs::Answer answer = Dialogs::Answer::Yes) {
        // This client has no token yet. The dialog's answer is queued before the request goes out,
        // so it is there whenever the question comes up.
        PhoneClient phone(port());
        dialogs.answerNext(answer);
        const PhoneAnswer asked = askToPair(phone, service->api().newPairingCode(), name);
        if (asked.status != 202) return {};
        const QString path = QStringLiteral("/api/pair?pending=") + asked.json.value(QStringLiteral("pending")).toString();
        PhoneAnswer state;
        // Polls until the state is no longer "waiting". The last answer stays in state, and the
        // token is read from that one, because a further request would not bring it again. After a
        // refusal there is no token field, and the result is an empty string.
        waitUntil([&] {
            state = phone.send("GET", path);
            return state.json.value(QStringLiteral("state")).toString() != QLatin1String("waiting");
        });
        return state.json.value(QStringLiteral("token")).toString();
    }

    // Takes finished SQL without bound values, so a caller with a variable part has to put it into
    // the text first.
    int count(const QString& sql) const { return db.scalar(sql).toInt(); }
};

// A valid entry as the phone sends it, dated the day the test clock shows. The amount is a string,
// since a JSON number is refused. Tests replace single fields with insert(), which overwrites the
// value of an existing key.
QJsonObject payout(const QString& id, const QString& amount = QStringLiteral("35.5")) {
    return {{QStringLiteral("id"), id},         {QStringLiteral("ledger"), QStringLiteral("payout")},
            {QStringLiteral("date"), QStringLiteral("2026-05-04")}, {QStringLiteral("person"), kMum},
            {QStringLiteral("item"), kFood},    {QStringLiteral("amount"), amount},
            {QStringLiteral("note"), QStringLiteral("午饭")}};
}

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test's
// own list.
QStringList captured;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; }

}  // namespace

// QTest runs the private slots as tests and calls a slot ending in _data first to get the rows for
// the one it is named after. Ledger, clock and service are made anew for each row, so rows do not
// depend on one another.
class TstPhoneServer : public QObject {
    Q_OBJECT
private slots:
    void pairingGivesATokenWhoseHashAloneIsStored();
    void refusedPairingPairsNothing();
    void badCode_data();
    void badCode();
    void wrongCodesPausePairing();
    void withoutValidToken_data();
    void withoutValidToken();
    void exactlyOnceUnderRepeats();
    void exactlyOnceUnderConcurrentSends();
    void arrivalIsAnnouncedAndReadBack();
    void refusals_data();
    void refusals();
    void badPayloads_data();
    void badPayloads();
    void ratePerDevice();
    void devicesSeeOnlyTheirOwnEntries();
    void phoneDeletesWithinTenMinutes();
    void desktopUndoAndRemovalAndStop();
    void onlyLocalPeers_data();
    void onlyLocalPeers();
    void listensOnLocalAddressesOnly();
    void upgradeAddsThePhoneTables_data();
    void upgradeAddsThePhoneTables();
};

void TstPhoneServer::pairingGivesATokenWhoseHashAloneIsStored() {
    captured.clear();
    // Installed before the service exists, so messages from its start and from pairing are caught
    // as well. The old handler goes back before the first check, because a failing check returns
    // at once and would leave the capture in place.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    Served s;
    const QString token = s.pair(QStringLiteral("妈妈的手机"));
    qInstallMessageHandler(previous);
    // 32 bytes are 256 bits, and at 6 bits a character 42 characters hold only 252, so 43 is the
    // least that can carry them.
    QVERIFY(token.size() >= 43);  // 32 random bytes
    QCOMPARE(s.dialogs.last().text, QStringLiteral("允许“妈妈的手机”记账吗？"));
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_device")), 1);
    QCOMPARE(s.db.scalar(QStringLiteral("SELECT token_hash FROM phone_device")).toString(), Phone::hashOfToken(token));
    // Looks for the token itself inside both text columns. The replace() fills both question marks
    // with the quoted token, since count() binds no values.
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_device WHERE instr(token_hash, ?) > 0 OR instr(name, ?) > 0")
                         .replace(QLatin1String("?"), QLatin1String("'") + token + QLatin1String("'"))),
             0);
    for (const QString& message : captured) QVERIFY2(!message.contains(token), qPrintable(message));
    // The token works, and the answer holding it is given once.
    PhoneClient phone(s.port(), token);
    const PhoneAnswer lists = phone.send("GET", QStringLiteral("/api/lists"));
    QCOMPARE(lists.status, 200);
    QCOMPARE(lists.json.value(QStringLiteral("device")).toString(), QStringLiteral("妈妈的手机"));
    QCOMPARE(lists.json.value(QStringLiteral("persons")).toArray().first().toString(), kMum);
}

void TstPhoneServer::refusedPairingPairsNothing() {
    Served s;
    // The user says no, so pair() ends with a state other than "waiting" and without a token. The
    // table is checked too, as a device could be stored without its token being handed out.
    QCOMPARE(s.pair(QStringLiteral("陌生手机"), Dialogs::Answer::No), QString());
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_device")), 0);
}

void TstPhoneServer::badCode_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("wrong") << "wrong";
    QTest::newRow("used") << "used";
    QTest::newRow("expired") << "expired";
    QTest::newRow("replaced by a newer one") << "replaced";
}

void TstPhoneServer::badCode() {
    QFETCH(QString, kind);
    Served s;
    PhoneClient phone(s.port());
    // Fresh and valid at this point; each row then spoils it in one way, and all four must lead to
    // the same refusal.
    QString code = s.service->api().newPairingCode();
    if (kind == QLatin1String("wrong")) code = QStringLiteral("ABCDEFGHJK");
    if (kind == QLatin1String("used")) {
        s.dialogs.answerNext(Dialogs::Answer::Yes);
        // Nothing here waits for the first pairing to finish: once it has been answered 202, the
        // code is refused to the next device.
        QCOMPARE(s.askToPair(phone, code, QStringLiteral("第一台")).status, 202);
    }
    // Moves the clock to exactly the code's lifetime, so a code is already invalid at that second
    // and not only after it.
    if (kind == QLatin1String("expired")) s.clock = s.clock.addSecs(Phone::kPairingCodeSeconds);
    // The new code is dropped on purpose; the variable still holds the older one, which must stop
    // working as soon as another is made.
    if (kind == QLatin1String("replaced")) s.service->api().newPairingCode();
    const PhoneAnswer answer = s.askToPair(phone, code, QStringLiteral("第二台"));
    QCOMPARE(answer.status, 403);
    QVERIFY(answer.json.value(QStringLiteral("error")).toString().contains(QStringLiteral("再扫一次二维码")));
    // Lets work queued by the request run first, so that a pairing begun in spite of the 403 would
    // show up in the count.
    QCoreApplication::processEvents();
    // Filtered by name because in the "used" row the first device may rightly be stored.
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_device WHERE name = '第二台'")), 0);
}

void TstPhoneServer::wrongCodesPausePairing() {
    Served s;
    PhoneClient phone(s.port());
    // All of these still get 403. Only the request after the last permitted failure meets the
    // pause and gets 429, whatever code it brings.
    for (int i = 0; i < TPhoneApi::kPairingFailures; ++i)
        QCOMPARE(s.askToPair(phone, QStringLiteral("WRONGCODE%1").arg(i), QStringLiteral("猜")).status, 403);
    // The right code is refused too while pairing pauses, and works again after it.
    const QString code = s.service->api().newPairingCode();
    QCOMPARE(s.askToPair(phone, code, QStringLiteral("我的")).status, 429);
    // The code was made before the pause and is used after it, so kPairingPause has to stay
    // shorter than kPairingCodeSeconds. It also shows that the attempt answered 429 did not use
    // the code up.
    s.clock = s.clock.addSecs(TPhoneApi::kPairingPause);
    s.dialogs.answerNext(Dialogs::Answer::Yes);
    QCOMPARE(s.askToPair(phone, code, QStringLiteral("我的")).status, 202);
}

void TstPhoneServer::withoutValidToken_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    const QList<std::pair<QByteArray, QString>> requests = {{"GET", "/api/lists"},
                                                            {"GET", "/api/entries"},
                                                            {"GET", "/api/notes?ledger=payout&item=x&typed=y"},
                                                            {"POST", "/api/entries"},
                                                            {"DELETE", "/api/entries/0123456789abcdef"}};
    // Three kinds of token times five requests give 15 rows. "none" leaves the client as it is
    // built, without a token.
    for (const QString& token : {QStringLiteral("none"), QStringLiteral("made up"), QStringLiteral("removed")})
        for (const auto& [method, path] : requests)
            QTest::addRow("%s %s %s", qPrintable(token), method.constData(), qPrintable(path)) << token << method << path;
}

void TstPhoneServer::withoutValidToken() {
    QFETCH(QString, token);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    Served s;
    PhoneClient phone(s.port());
    // As long as the shortest real token, so it is refused for being unknown and not for its
    // length.
    if (token == QLatin1String("made up")) phone.setToken(QStringLiteral("x").repeated(43));
    if (token == QLatin1String("removed")) {
        phone.setToken(s.pair(QStringLiteral("旧手机")));
        // Proves the token worked before the removal; without this, a pairing that failed would
        // also end in 401 and the row would pass for the wrong reason.
        QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 200);
        Phone::TPhoneBook(s.data).remove(s.db.scalar(QStringLiteral("SELECT Id FROM phone_device")).toLongLong());
    }
    // The body is a valid entry even for GET and DELETE, so the token is the only reason left to
    // refuse. The answer must not give away an item name, and nothing may be stored.
    const PhoneAnswer answer = phone.send(method, path, QJsonDocument(payout(QStringLiteral("0123456789abcdef"))).toJson());
    QCOMPARE(answer.status, 401);
    QVERIFY(answer.json.value(QStringLiteral("error")).toString().contains(QStringLiteral("扫码配对")));
    QVERIFY(!answer.body.contains(kFood.toUtf8()));
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 0);
    // The page itself is served to anyone.
    const PhoneAnswer page = phone.send("GET", QStringLiteral("/"));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("phone.js"));
}

void TstPhoneServer::exactlyOnceUnderRepeats() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    const PhoneAnswer first = phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001")));
    QCOMPARE(first.status, 201);
    QCOMPARE(first.json.value(QStringLiteral("repeat")).toBool(), false);
    // A repeat, even one whose values differ or that the lists would refuse now, writes nothing
    // and gets the record as stored.
    s.db.exec(QStringLiteral("DELETE FROM Payout_Option"));
    // The second round sends 99 under the stored id. The answer must still say 35.5, so the phone
    // learns what was really written.
    for (const QString& amount : {QStringLiteral("35.5"), QStringLiteral("99")}) {
        const PhoneAnswer again = phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"), amount));
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json.value(QStringLiteral("repeat")).toBool(), true);
        QCOMPARE(again.json.value(QStringLiteral("entry")).toObject().value(QStringLiteral("amount")).toString(), QStringLiteral("35.5"));
    }
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 1);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_entry")), 1);
    QCOMPARE(s.db.scalar(QStringLiteral("SELECT jine FROM payout")).toDouble(), 35.5);
    // The data module's own table has to agree with the file, not only the SQL count.
    QCOMPARE(s.data->Tbl_Payout->RecordCount(), 1);
}

void TstPhoneServer::exactlyOnceUnderConcurrentSends() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    // Same token, so both clients are the same device and their equal ids mean the same entries.
    // With a device of its own, the second client would create two more.
    PhoneClient other(s.port(), phone.token());
    // The same two entries sent eight times each at once, over several connections.
    QList<QNetworkReply*> replies;
    // Eight rounds of two clients and two ids make 32 requests, started before any answer is
    // waited for. The clock stands still and the rate limit does not refill, so kDeviceBurst has
    // to cover them all; a 429 would fail the check below.
    for (int i = 0; i < 8; ++i)
        for (PhoneClient* client : {&phone, &other})
            for (const QString& id : {QStringLiteral("entry-aaaa"), QStringLiteral("entry-bbbb")})
                replies << client->start("POST", QStringLiteral("/api/entries"), QJsonDocument(payout(id)).toJson());
    int created = 0;
    for (QNetworkReply* reply : replies) {
        const PhoneAnswer answer = PhoneClient::finish(reply);
        QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.constData());
        // Adds 1 for each 201. Two of the 32 answers must be 201, one for each id, and the other
        // 30 must be 200.
        created += answer.status == 201;
    }
    QCOMPARE(created, 2);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 2);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_entry")), 2);
}

void TstPhoneServer::arrivalIsAnnouncedAndReadBack() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    // Has to exist before the entry is sent, as a spy records only what is emitted after it is set
    // up.
    QSignalSpy arrived(s.service.get(), &TPhoneService::recordArrived);
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.first().first().toString(), QStringLiteral("妈妈的手机 记了一笔：餐饮 35.5"));
    // The device's own entries, and the person it used last.
    const QJsonArray entries = phone.send("GET", QStringLiteral("/api/entries")).json.value(QStringLiteral("entries")).toArray();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().toObject().value(QStringLiteral("note")).toString(), QStringLiteral("午饭"));
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).json.value(QStringLiteral("lastPerson")).toString(), kMum);
    // The note is suggested for its item from then on.
    const PhoneAnswer notes = phone.send("GET", QStringLiteral("/api/notes?ledger=payout&item=%1&typed=%2")
                                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(kFood)),
                                                          QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("午")))));
    QCOMPARE(notes.json.value(QStringLiteral("notes")).toArray(), QJsonArray{QStringLiteral("午饭")});
    // An income goes to its own ledger.
    QJsonObject income = payout(QStringLiteral("entry-0002"), QStringLiteral("8000"));
    income.insert(QStringLiteral("ledger"), QStringLiteral("income"));
    income.insert(QStringLiteral("item"), kSalary);
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), income).status, 201);
    QCOMPARE(s.db.scalar(QStringLiteral("SELECT jine FROM income WHERE xiangmu = ?"), {kSalary}).toDouble(), 8000.0);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 1);
}

// Each row spoils one field of a valid entry, and reason is a part of the message expected for it.
// The values are all strings, so the body stays well formed and the refusal is 422, not the 400 of
// badPayloads. "2026-02-31" has the right form but is no day of the calendar.
void TstPhoneServer::refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("person not in the list") << "person" << "陌生人" << "“陌生人”不在家庭成员里";
    QTest::newRow("no person") << "person" << "" << "请选择人员";
    QTest::newRow("item not in the list") << "item" << "赌博" << "“赌博”不在支出项目里";
    QTest::newRow("income item as payout") << "item" << "工资" << "不在支出项目里";
    QTest::newRow("zero amount") << "amount" << "0" << "大于 0";
    QTest::newRow("negative amount") << "amount" << "-5" << "大于 0";
    QTest::newRow("three decimals") << "amount" << "1.005" << "最多两位小数";
    QTest::newRow("exponent") << "amount" << "1e5" << "最多两位小数";
    QTest::newRow("amount over the limit") << "amount" << "1000000000000000" << "超出";
    QTest::newRow("no date") << "date" << "" << "日期不对";
    QTest::newRow("31 February") << "date" << "2026-02-31" << "日期不对";
    QTest::newRow("note too long") << "note" << QString(201, QLatin1Char('x')) << "备注太长";
    QTest::newRow("bad id") << "id" << "short" << "编号不对";
}

void TstPhoneServer::refusals() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    QJsonObject entry = payout(QStringLiteral("entry-0001"));
    entry.insert(field, value);
    const PhoneAnswer answer = phone.post(QStringLiteral("/api/entries"), entry);
    QCOMPARE(answer.status, 422);
    QVERIFY2(answer.json.value(QStringLiteral("error")).toString().contains(reason), answer.body.constData());
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 0);
    // The refused id must not be remembered either, or the corrected entry sent under it could be
    // taken for a repeat and never stored.
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_entry")), 0);
}

// These bodies fail before their values are judged: 400 for a wrong shape or type, 413 for size.
void TstPhoneServer::badPayloads_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The rows alter copies of this text. Qt writes Chinese characters as plain UTF-8 in JSON, so
    // replacing 午饭 byte by byte finds them.
    const QByteArray good = QJsonDocument(payout(QStringLiteral("entry-0001"))).toJson(QJsonDocument::Compact);
    QTest::newRow("empty") << QByteArray() << 400;
    QTest::newRow("not JSON") << QByteArray("id=1&amount=2") << 400;
    QTest::newRow("cut short") << good.left(good.size() / 2) << 400;
    QTest::newRow("an array") << QByteArray("[1,2]") << 400;
    QTest::newRow("amount as a number") << QByteArray(good).replace("\"35.5\"", "35.5") << 400;
    QJsonObject withoutItem = payout(QStringLiteral("entry-0001"));
    withoutItem.remove(QStringLiteral("item"));
    QTest::newRow("no item") << QJsonDocument(withoutItem).toJson() << 400;
    QTest::newRow("bank ledger") << QByteArray(good).replace("\"payout\"", "\"bank\"") << 400;
    QTest::newRow("note as an object") << QByteArray(good).replace("\"午饭\"", "{}") << 400;
    // The note alone fills kMaxBody, and the other fields push the body past it. The note is also
    // too long, but size is judged first, so the answer is 413 and not 422.
    QTest::newRow("too large") << QByteArray(good).replace("午饭", QByteArray(TPhoneApi::kMaxBody, 'x')) << 413;
}

void TstPhoneServer::badPayloads() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    const PhoneAnswer answer = phone.send("POST", QStringLiteral("/api/entries"), body);
    QCOMPARE(answer.status, status);
    QVERIFY(!answer.json.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 0);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM phone_entry")), 0);
}

void TstPhoneServer::ratePerDevice() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    PhoneClient otherDevice(s.port(), s.pair(QStringLiteral("爸爸的手机")));
    // Each turn sends a request first and then looks at the count. If no limit came, served would
    // reach kDeviceBurst + 1, the loop would end and the upper bound below would fail, so the test
    // cannot run forever.
    int served = 0;
    while (phone.send("GET", QStringLiteral("/api/lists")).status == 200 && served <= TPhoneApi::kDeviceBurst) ++served;
    QVERIFY(served >= TPhoneApi::kDeviceBurst - 2 && served <= TPhoneApi::kDeviceBurst);
    const PhoneAnswer limited = phone.send("GET", QStringLiteral("/api/lists"));
    QCOMPARE(limited.status, 429);
    QVERIFY(limited.json.value(QStringLiteral("error")).toString().contains(QStringLiteral("稍等")));
    // Another device is not slowed by it, and the limit refills with time.
    QCOMPARE(otherDevice.send("GET", QStringLiteral("/api/lists")).status, 200);
    // The refill follows the test clock, so no request was regained during the loop, however long
    // it took. Five seconds must give back at least one.
    s.clock = s.clock.addSecs(5);
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 200);
}

void TstPhoneServer::devicesSeeOnlyTheirOwnEntries() {
    Served s;
    PhoneClient mum(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    PhoneClient dad(s.port(), s.pair(QStringLiteral("爸爸的手机")));
    QCOMPARE(mum.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    QCOMPARE(dad.send("GET", QStringLiteral("/api/entries")).json.value(QStringLiteral("entries")).toArray().size(), 0);
    // The answer is 404, as for an entry that does not exist, because a phone's ids are looked up
    // among its own entries only.
    QCOMPARE(dad.send("DELETE", QStringLiteral("/api/entries/entry-0001")).status, 404);
    // The same id from another device is another entry, not a look at the first.
    const PhoneAnswer dads = dad.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"), QStringLiteral("7")));
    // 201 and not 200: an entry is known by device and id together, so dad's is new and gets its
    // own record beside mum's.
    QCOMPARE(dads.status, 201);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 2);
}

void TstPhoneServer::phoneDeletesWithinTenMinutes() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0002"))).status, 201);
    // One second before the limit. Entries 1 and 2 are both that old, but only the first is
    // deleted here; the second waits for the late case at the end.
    s.clock = s.clock.addSecs(Phone::kPhoneDeleteSeconds - 1);
    QCOMPARE(phone.send("DELETE", QStringLiteral("/api/entries/entry-0001")).status, 200);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 1);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM trash")), 1);
    // Deleted, the id still is not stored again.
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 200);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 1);
    // A record changed at the desk since stays, whoever asks.
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0003"))).status, 201);
    // Changes the record behind the entry as the desk would, finding it through record_id. The
    // amount no longer matches what the phone sent, which blocks the removal.
    s.db.exec(QStringLiteral("UPDATE payout SET jine = 36 WHERE Id = (SELECT record_id FROM phone_entry WHERE entry_id = 'entry-0003')"));
    const PhoneAnswer changed = phone.send("DELETE", QStringLiteral("/api/entries/entry-0003"));
    QCOMPARE(changed.status, 409);
    QVERIFY(changed.json.value(QStringLiteral("error")).toString().contains(QStringLiteral("改过")));
    // One device is paired in this test, so the device of any row will do.
    const qint64 device = s.db.scalar(QStringLiteral("SELECT device_id FROM phone_entry LIMIT 1")).toLongLong();
    QCOMPARE(Phone::TPhoneBook(s.data).undo(device, QStringLiteral("entry-0003")), Phone::Removal::Changed);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 2);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM trash")), 1);
    // One the desk deleted is gone already: undoing it only marks the entry.
    s.db.exec(QStringLiteral("DELETE FROM payout WHERE jine = 36"));
    QCOMPARE(Phone::TPhoneBook(s.data).undo(device, QStringLiteral("entry-0003")), Phone::Removal::Done);
    // The clock now stands one second past the limit for entry 2. The status is 409 as for a
    // changed record, so the message text is what tells the two cases apart.
    s.clock = s.clock.addSecs(2);
    const PhoneAnswer late = phone.send("DELETE", QStringLiteral("/api/entries/entry-0002"));
    QCOMPARE(late.status, 409);
    QVERIFY(late.json.value(QStringLiteral("error")).toString().contains(QStringLiteral("10 分钟")));
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 1);
}

void TstPhoneServer::desktopUndoAndRemovalAndStop() {
    Served s;
    PhoneClient phone(s.port(), s.pair(QStringLiteral("妈妈的手机")));
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    const Phone::TPhoneBook book(s.data);
    const Phone::Entry entry = book.allEntries().first();
    // Three days are far past the phone's limit, but the desk's undo has none and still succeeds.
    // The entry stays listed and marked as undone, so a second undo can be told from the first.
    s.clock = s.clock.addDays(3);
    QCOMPARE(book.undo(entry.deviceId, entry.entryId), Phone::Removal::Done);
    QCOMPARE(s.count(QStringLiteral("SELECT count(*) FROM payout")), 0);
    QVERIFY(book.allEntries().first().undone);
    QCOMPARE(book.undo(entry.deviceId, entry.entryId), Phone::Removal::AlreadyUndone);
    // Turned off, nothing answers; on again, the paired phone goes on.
    s.service->stop();
    // Status 0 stands for no HTTP answer at all, as opposed to a refusal by the service.
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 0);
    QVERIFY(s.service->start());
    // With port 0 the restart may be given another port, so the client has to be told.
    phone.setPort(s.port());
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 200);
    // Acts at once on a running service, although this book is a different object from any the
    // service uses. Only the device goes; its entry stays on record.
    book.remove(entry.deviceId);
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 401);
    QCOMPARE(book.devices().size(), 0);
    QCOMPARE(book.allEntries().size(), 1);
}

void TstPhoneServer::onlyLocalPeers_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("local");
    QTest::newRow("home router's range") << "192.168.1.23" << true;
    QTest::newRow("10/8") << "10.0.0.7" << true;
    QTest::newRow("172.16/12") << "172.31.255.1" << true;
    QTest::newRow("just past 172.16/12") << "172.32.0.1" << false;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("public") << "8.8.8.8" << false;
    QTest::newRow("unique local v6") << "fd12:3456::1" << true;
    QTest::newRow("public v6") << "2001:db8::1" << false;
    QTest::newRow("v4 mapped public") << "::ffff:8.8.8.8" << false;
}

void TstPhoneServer::onlyLocalPeers() {
    QFETCH(QString, address);
    QFETCH(bool, local);
    Served s;
    // Handed straight to handle(), since a test cannot connect from these addresses. The peer is
    // the last field, and "/" needs no token, so only the address decides between 200 and 403.
    TPhoneRequest request{"GET", QStringLiteral("/"), {}, {}, {}, QHostAddress(address)};
    QCOMPARE(TPhoneApi::isLocalPeer(request.peer), local);
    QCOMPARE(s.service->api().handle(request).status, local ? 200 : 403);
}

void TstPhoneServer::listensOnLocalAddressesOnly() {
    // Whatever this machine's networks are, no address outside the local network is taken.
    const QList<QHostAddress> addresses = TPhoneService::localNetworkAddresses();
    for (const QHostAddress& address : addresses) {
        QVERIFY2(TPhoneApi::isLocalPeer(address), qPrintable(address.toString()));
        // isLocalPeer accepts loopback, so this has to be checked separately: another device could
        // not reach the page there.
        QVERIFY(!address.isLoopback() && !address.isLinkLocal());
    }
    Served s;
    // An empty list makes the service use the machine's own local addresses. On a machine without
    // any, the loop above checks nothing and both sizes are 0.
    s.service->setAddresses({});
    QCOMPARE(s.service->pageAddresses().size(), addresses.size());
}

void TstPhoneServer::upgradeAddsThePhoneTables_data() {
    QTest::addColumn<bool>("tablesKept");
    QTest::newRow("a file of the version before") << false;
    QTest::newRow("a file taken back to it, its phone tables kept") << true;
}

void TstPhoneServer::upgradeAddsThePhoneTables() {
    QFETCH(bool, tablesKept);
    TestDatabase db;
    // Written before the data module opens, since the test database already has the phone tables.
    // The hash comes from the same function the lookup relies on, so the device can be found by
    // its token.
    db.exec(QStringLiteral("INSERT INTO phone_device (name, token_hash, paired_at) VALUES ('旧手机', ?, '2026-01-01T00:00:00.000Z')"),
            {Phone::hashOfToken(QStringLiteral("token"))});
    // Either the tables are dropped, and the upgrade has to create them empty, or they stay, and
    // the upgrade has to get past them without losing the device.
    if (!tablesKept)
        for (const QString& statement : RemovalStatements(PhoneStatements())) db.exec(statement);
    // Set last, after the tables are in the wanted state. Opening the data module then sees an old
    // file and upgrades it.
    db.exec("PRAGMA user_version = 10");  // the last version without the phones
    TdataFm* data = db.openDataModule();
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), KestravaSchemaVersion);
    QCOMPARE(Phone::TPhoneBook(data).devices().size(), tablesKept ? 1 : 0);
    QVERIFY(Phone::TPhoneBook(data).deviceOfToken(QStringLiteral("token")).has_value() == tablesKept);
}

QTEST_MAIN(TstPhoneServer)
#include "tst_phoneserver.moc"

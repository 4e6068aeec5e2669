/*
 * Runs one end-to-end pass over the phone bookkeeping page: a headless Chromium opens the page
 * served by a TPhoneService inside the test process, pairs, and records payouts. Browser turns
 * page actions into WebDriver HTTP requests to a chromedriver child process, while the test checks
 * results both in the page and in the database. The steps build on one another, because pairing,
 * the stored rows and the phone's queue carry over from step to step. Without Chromium or
 * chromedriver installed the test is skipped.
 */
#include "data/engine/table.h"
#include "data/ledger/frmdata.h"
#include "data/phone/phonebook.h"
#include "phone/phoneservice.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include "../../bench/phoneclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// A phone-sized headless browser driven through chromedriver's W3C WebDriver interface.
class Browser {
public:
    // Returns false with the reason in error if any stage fails. The other public calls need the
    // session this creates, so they make sense only after it returned true.
    bool start(const QString& chromium, const QString& driver, QString& error) {
        // Listening on port 0 makes the system pick a free port. The probe is closed before
        // chromedriver starts, since chromedriver has to bind that same port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        driver_.setProgram(driver);
        driver_.setArguments({QStringLiteral("--port=%1").arg(port_), QStringLiteral("--allowed-ips=127.0.0.1")});
        driver_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver_.start();
        if (!driver_.waitForStarted(10000)) return (error = QStringLiteral("chromedriver did not start")), false;
        // A started process is not yet a listening one, so /status is polled until chromedriver
        // reports itself ready, for up to 15 seconds.
        if (!waitUntil([&] { return call("GET", QStringLiteral("/status")).json.value(QStringLiteral("value")).toObject().value(QStringLiteral("ready")).toBool(); }, 15000))
            return (error = QStringLiteral("chromedriver did not get ready")), false;
        QStringList args = {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"), QStringLiteral("--disable-dev-shm-usage"),
                            QStringLiteral("--user-data-dir=") + profile_.path(),
                            // Names resolve to nothing but loopback: the browser talks to the test alone.
                            QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                            QStringLiteral("--window-size=390,844")};
        // Chromium refuses to start as root with its sandbox on, which is the usual situation in a
        // container.
        if (geteuid() == 0) args << QStringLiteral("--no-sandbox");
        // Emulated metrics are in CSS pixels: 390 x 844 at a ratio of 2 stands for a screen of 780
        // x 1688 device pixels.
        const QJsonObject options{{QStringLiteral("binary"), chromium},
                                  {QStringLiteral("args"), QJsonArray::fromStringList(args)},
                                  {QStringLiteral("mobileEmulation"),
                                   QJsonObject{{QStringLiteral("deviceMetrics"),
                                                QJsonObject{{QStringLiteral("width"), 390}, {QStringLiteral("height"), 844},
                                                            {QStringLiteral("pixelRatio"), 2}}}}}};
        const PhoneAnswer session = call("POST", QStringLiteral("/session"),
                                         {{QStringLiteral("capabilities"),
                                           QJsonObject{{QStringLiteral("alwaysMatch"),
                                                        QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                                                                    {QStringLiteral("goog:chromeOptions"), options}}}}}});
        session_ = session.json.value(QStringLiteral("value")).toObject().value(QStringLiteral("sessionId")).toString();
        // A refused session has no sessionId, so the start of the raw reply becomes the error
        // text. The empty session_ also tells the destructor that there is nothing to delete.
        if (session_.isEmpty()) return (error = QString::fromUtf8(session.body.left(2000))), false;
        return true;
    }

    // The session is deleted first, while chromedriver can still answer and close the browser it
    // launched. Only then is the driver asked to end, and killed after five seconds. Members are
    // destroyed after this body, so the profile directory outlasts the shutdown.
    ~Browser() {
        if (!session_.isEmpty()) call("DELETE", QStringLiteral("/session/") + session_);
        driver_.terminate();
        if (!driver_.waitForFinished(5000)) driver_.kill();
    }

    void open(const QString& url) { command("POST", QStringLiteral("/url"), {{QStringLiteral("url"), url}}); }

    // WebDriver runs the script as a function body, so it must say "return" to hand back a value;
    // without it the result is null.
    QJsonValue run(const QString& script) {
        return command("POST", QStringLiteral("/execute/sync"), {{QStringLiteral("script"), script}, {QStringLiteral("args"), QJsonArray()}})
            .json.value(QStringLiteral("value"));
    }

    void click(const QString& selector) { command("POST", element(selector) + QStringLiteral("/click"), QJsonObject()); }
    void type(const QString& selector, const QString& text) {
        command("POST", element(selector) + QStringLiteral("/value"), {{QStringLiteral("text"), text}});
    }
    // Clicks one on-screen key per character, so "35.5" becomes clicks on 3, 5, . and 5. Each
    // character needs a button with a matching data-key.
    void pressKeys(const QString& keys) {
        for (const QChar key : keys) click(QStringLiteral("#keypad button[data-key='%1']").arg(key));
    }
    // The selector is pasted into a double-quoted JavaScript string, so it may contain single
    // quotes but no double quotes or backslashes.
    QString text(const QString& selector) {
        return run(QStringLiteral("return document.querySelector(\"%1\").textContent;").arg(selector)).toString();
    }
    // WebDriver delivers the PNG as base64 text. True means that the file opened and took every
    // decoded byte.
    bool screenshot(const QString& file) {
        const QByteArray png = QByteArray::fromBase64(
            command("GET", QStringLiteral("/screenshot")).json.value(QStringLiteral("value")).toString().toLatin1());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(png) == png.size();
    }

private:
    // WebDriver expects a JSON object with every POST, so a command without parameters still sends
    // an empty one; GET and DELETE carry no body.
    PhoneAnswer call(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        PhoneClient client(port_);
        return client.send(method, path, method == "GET" || method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
    }
    PhoneAnswer command(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        return call(method, QStringLiteral("/session/") + session_ + path, body);
    }
    // Looks the element up anew for each action, so no reference goes stale when the page reloads.
    // The long key is the fixed name the W3C standard gives to element references.
    QString element(const QString& selector) {
        const QJsonObject found =
            command("POST", QStringLiteral("/element"), {{QStringLiteral("using"), QStringLiteral("css selector")}, {QStringLiteral("value"), selector}})
                .json.value(QStringLiteral("value")).toObject();
        return QStringLiteral("/element/") + found.value(QStringLiteral("element-6066-11e4-a52e-4f735466cecf")).toString();
    }

    QProcess driver_;
    // A fresh profile per Browser starts with empty localStorage, and keeps what the page stores
    // across reloads within the test.
    QTemporaryDir profile_;
    quint16 port_ = 0;
    QString session_;
};

}  // namespace

class TstPhoneBrowser : public QObject {
    Q_OBJECT
private slots:
    void pairRecordOfflineAndBack();
};

void TstPhoneBrowser::pairRecordOfflineAndBack() {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    if (chromium.isEmpty() || driver.isEmpty())
        QSKIP("chromium and chromedriver are not installed (scripts/install-deps.sh installs them)");

    TestDatabase db;
    db.addFamily(QStringLiteral("妈妈"));
    db.addPayoutItem(QStringLiteral("餐饮"));
    db.addPayoutItem(QStringLiteral("交通"));
    db.addIncomeItem(QStringLiteral("工资"));
    TdataFm* data = db.openDataModule();
    ScriptedDialogs dialogs;
    TPhoneService service(data, db.folder() + QStringLiteral("/kestrava.ini"));
    service.setAddresses({QHostAddress(QHostAddress::LocalHost)});
    service.setPort(0);
    QVERIFY(service.start());
    QSignalSpy arrived(&service, &TPhoneService::recordArrived);
    // Counts the rows by SQL at each call, so it can be polled and does not depend on what the
    // page claims.
    const auto stored = [&] { return db.scalar(QStringLiteral("SELECT count(*) FROM payout")).toInt(); };

    Browser browser;
    QString error;
    QVERIFY2(browser.start(chromium, driver, error), qPrintable(error));

    // Pairing: the QR code's address, a name, and the desktop's yes.
    dialogs.answerNext(Dialogs::Answer::Yes);
    browser.open(service.pairingAddress());
    browser.type(QStringLiteral("#name"), QStringLiteral("妈妈的手机"));
    browser.click(QStringLiteral("#pair"));
    QVERIFY2(waitUntil([&] { return browser.run(QStringLiteral("return !document.getElementById('ledger').hidden;")).toBool(); }, 10000),
             qPrintable(browser.run(QStringLiteral("return location.href + ' ' + document.body.innerText + JSON.stringify(localStorage) + JSON.stringify(sessionStorage);")).toString()));
    QCOMPARE(dialogs.last().text, QStringLiteral("允许“妈妈的手机”记账吗？"));
    QCOMPARE(browser.run(QStringLiteral("return document.getElementById('person').value;")).toString(), QStringLiteral("妈妈"));

    // A payout while the desktop is reachable.
    browser.pressKeys(QStringLiteral("35.5"));
    browser.type(QStringLiteral("#note"), QStringLiteral("午饭"));
    browser.click(QStringLiteral("#save"));
    QVERIFY(waitUntil([&] { return stored() == 1; }));
    // Awaited separately from the row: a stored payout alone does not show that the page has
    // learned of it.
    QVERIFY(waitUntil([&] { return browser.text(QStringLiteral("#status")).contains(QStringLiteral("记好了")); }));

    // Out of reach: kept on the phone, said so, and sent once the desktop is back.
    const quint16 port = service.listeningPort();
    service.stop();
    browser.run(QStringLiteral("document.getElementById('item').value = '交通';"));
    browser.pressKeys(QStringLiteral("12"));
    browser.click(QStringLiteral("#save"));
    QVERIFY(waitUntil([&] { return browser.text(QStringLiteral("#queue")).contains(QStringLiteral("1 笔")); }));
    QVERIFY(browser.text(QStringLiteral("#status")).contains(QStringLiteral("已存在手机里")));
    QCOMPARE(stored(), 1);
    const QString shots = qEnvironmentVariable("KESTRAVA_PHONE_SHOTS");
    if (!shots.isEmpty()) QVERIFY(QDir().mkpath(shots) && browser.screenshot(shots + QStringLiteral("/page-offline-zh.png")));
    service.setPort(port);
    QVERIFY(service.start());
    // Nothing is clicked after the restart, so the second row can arrive only if the page sends
    // its queue by itself.
    QVERIFY(waitUntil([&] { return stored() == 2; }, 10000));
    QVERIFY(waitUntil([&] { return browser.text(QStringLiteral("#queue")).isEmpty(); }));

    // A reload sends nothing again; both are in the desktop's tables and figures once.
    browser.open(service.pageAddress());
    // Waiting for both entries in the reloaded list gives the page time to load before the counts
    // are checked for duplicates.
    QVERIFY(waitUntil([&] { return browser.run(QStringLiteral("return document.querySelectorAll('#recent li.stored').length;")).toInt() == 2; }));
    QCOMPARE(stored(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM phone_entry")).toInt(), 2);
    // 35.5 + 12 = 47.5; an entry stored twice would raise the total.
    QCOMPARE(db.scalar(QStringLiteral("SELECT total(jine) FROM payout")).toDouble(), 47.5);
    QCOMPARE(data->Tbl_Payout->RecordCount(), 2);
    QCOMPARE(arrived.count(), 2);
    QCOMPARE(arrived.last().first().toString(), QStringLiteral("妈妈的手机 记了一笔：交通 12"));

    // The pictures of the page for the guide, when asked for.
    if (!shots.isEmpty()) {
        // Typed but not saved, so the picture shows an amount being entered and the tables stay as
        // they are.
        browser.pressKeys(QStringLiteral("28"));
        QVERIFY(browser.screenshot(shots + QStringLiteral("/page-zh.png")));
        // The language is set before the page is opened again, so that the fresh load picks it up.
        service.api().setLanguage(QStringLiteral("en"));
        browser.open(service.pageAddress());
        QVERIFY(waitUntil([&] { return browser.run(QStringLiteral("return document.querySelectorAll('#recent li.stored').length;")).toInt() == 2; }));
        browser.pressKeys(QStringLiteral("28"));
        QVERIFY(browser.screenshot(shots + QStringLiteral("/page-en.png")));
    }
}

// Supplies main(). As the Q_OBJECT class is defined in a .cpp file, its moc output has to be
// included after it.
QTEST_MAIN(TstPhoneBrowser)
#include "tst_phonebrowser.moc"

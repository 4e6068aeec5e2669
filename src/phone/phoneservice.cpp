/*
 * Runs the phone page's HTTP server on the home network and links it to the program. start listens
 * on the chosen addresses and hands each request to api_, whose reply is written back with fixed
 * headers. Signals from api_ come back here: a pairing becomes a question to the user, while
 * stored and deleted entries become status lines and, after a short quiet time, one
 * ledgersChanged. The port and the start choice are kept in the settings file. Addresses for
 * display and for the QR code are built from the same list that start uses.
 */
#include "phone/phoneservice.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QSettings>
#include <QTimer>

#include "common/language.h"
#include "data/engine/numbers.h"
#include "kit/dialogs.h"

namespace {

const QString kPortKey = QStringLiteral("Phone/Port");
const QString kStartKey = QStringLiteral("Phone/StartWithProgram");

// These names are what TPhoneApi compares with. PUT, HEAD and OTHER match no route there and end
// in a refusal.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

// The values fill TPhoneRequest by position, so their order must follow its fields. Without an
// Authorization header the value is empty, which means no token.
TPhoneRequest requestOf(const QHttpServerRequest& request) {
    return {methodName(request.method()), request.url().path(), request.query(), request.value("Authorization"),
            request.body(), request.remoteAddress()};
}

}  // namespace

TPhoneService::TPhoneService(TdataFm* data, const QString& settingsFile, QObject* parent)
    : QObject(parent), api_(data), data_(data), settingsFile_(settingsFile) {
    const QSettings ini(settingsFile_, QSettings::IniFormat);
    bool valid = false;
    const uint port = ini.value(kPortKey, kDefaultPort).toUInt(&valid);
    // Text that is no number, 0 and anything above 65535 fall back to the default; 70000 would
    // otherwise be cut to 4464 by the cast.
    port_ = valid && port > 0 && port < 65536 ? quint16(port) : kDefaultPort;
    api_.setLanguage(LanguageFor(ReadLanguageChoice(settingsFile_), SystemLanguage()) == UiLanguage::English ? QStringLiteral("en")
                                                                                                              : QStringLiteral("zh"));
    // The question waits for the handler to have answered the phone: no dialog inside a request.
    connect(&api_, &TPhoneApi::pairingAsked, this, &TPhoneService::askToPair, Qt::QueuedConnection);
    // Runs while the phone's request is still being handled, so it only reports the line and
    // starts the timer; the ledgers are shown later.
    connect(&api_, &TPhoneApi::entryStored, this, [this](const Phone::Entry& entry) {
        emit recordArrived(tr("%1 记了一笔：%2 %3").arg(entry.deviceName, entry.item, FloatToStr(entry.amount)));
        noteLedgerChange(false);
    });
    connect(&api_, &TPhoneApi::entryDeleted, this, [this] {
        emit recordRemoved();
        noteLedgerChange(true);
    });
    // A hundred entries sent at once are shown once, not a hundred times.
    ledgerChange_.setSingleShot(true);
    ledgerChange_.setInterval(200);
    connect(&ledgerChange_, &QTimer::timeout, this, [this] {
        // The flag is cleared before the signal goes out, so a removal noted while the receivers
        // run counts for the next round instead of being lost.
        const bool reread = removedSinceShown_;
        removedSinceShown_ = false;
        emit ledgersChanged(reread);
    });
}

// Each call restarts the 200 ms: changes at 0, 50 and 120 ms give one signal at about 320 ms. One
// removal in a burst is enough to ask for a reread, and later arrivals do not take that back.
void TPhoneService::noteLedgerChange(bool removed) {
    removedSinceShown_ = removedSinceShown_ || removed;
    ledgerChange_.start();
}

Phone::Removal TPhoneService::undo(const Phone::Entry& entry) {
    const Phone::Removal removal = Phone::TPhoneBook(data_).undo(entry.deviceId, entry.entryId);
    // Any other result left the record as it was for this call, so nothing is signalled and the
    // caller gets the reason.
    if (removal != Phone::Removal::Done) return removal;
    emit recordRemoved();
    noteLedgerChange(true);
    return removal;
}

// Defined here because the header only declares QHttpServer, and unique_ptr needs the complete
// type to delete it.
TPhoneService::~TPhoneService() = default;

// A running server keeps the port it listens on; the new one is used at the next start.
void TPhoneService::setPort(quint16 port) {
    port_ = port;
    QSettings(settingsFile_, QSettings::IniFormat).setValue(kPortKey, port);
}

bool TPhoneService::startsWithProgram() const {
    return QSettings(settingsFile_, QSettings::IniFormat).value(kStartKey, false).toBool();
}

void TPhoneService::setStartsWithProgram(bool start) {
    QSettings(settingsFile_, QSettings::IniFormat).setValue(kStartKey, start);
}

QList<QHostAddress> TPhoneService::localNetworkAddresses() {
    // The address the QR code shows comes first: Wi-Fi before a cable before anything else
    // (a virtual machine's or a container's bridge), IPv4 before IPv6.
    struct Ranked {
        int rank;
        QHostAddress address;
    };
    QList<Ranked> ranked;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // Interfaces that are down, unplugged or loopback are left out, as no phone could reach
        // the page through them.
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const int kind = interface.type() == QNetworkInterface::Wifi       ? 0
                         : interface.type() == QNetworkInterface::Ethernet ? 1
                                                                           : 2;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress& address = entry.ip();
            // A link-local address needs its interface named by the phone: not one to show.
            if (address.isLoopback() || address.isLinkLocal() || !TPhoneApi::isLocalPeer(address)) continue;
            // Doubling the kind leaves room for the IP version: Wi-Fi gives 0 for IPv4 and 1 for
            // IPv6, Ethernet 2 and 3, anything else 4 and 5. The kind therefore always outweighs
            // the version.
            ranked.append({kind * 2 + (address.protocol() == QAbstractSocket::IPv4Protocol ? 0 : 1), address});
        }
    }
    // Stable, so addresses of equal rank keep the order in which the system lists them and the QR
    // code's address does not jump about.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    QList<QHostAddress> list;
    for (const Ranked& entry : ranked) list << entry.address;
    return list;
}

bool TPhoneService::start() {
    if (server_) return true;
    const QList<QHostAddress> addresses = addresses_.isEmpty() ? localNetworkAddresses() : addresses_;
    if (addresses.isEmpty()) {
        lastError_ = tr("这台电脑没有连上家里的网络（没有找到局域网地址）。");
        return false;
    }
    // Held locally until at least one address listens, so a failed start leaves server_ null and
    // isRunning false.
    auto server = std::make_unique<QHttpServer>();
    // No routes are registered, so every request arrives here and api_ alone decides. The content
    // policy lets the page load only from its own origin: inline scripts or styles in index.html
    // would be blocked, which is why they belong in phone.js and phone.css.
    server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const TPhoneReply reply = api_.handle(requestOf(request));
        responder.write(reply.body,
                        {{"Content-Type", reply.contentType},
                         {"Cache-Control", "no-store"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Referrer-Policy", "no-referrer"},
                         {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"}},
                        QHttpServerResponder::StatusCode(reply.status));
    });
    quint16 port = port_;
    // The first address fixes the port (the system's choice where 0 is asked), the others take it too.
    int listening = 0;
    for (const QHostAddress& address : addresses) {
        // listen gives 0 on failure, and that address is skipped. If port 0 was asked and the
        // first success gives 50123, the remaining addresses are asked for 50123, so one port
        // holds for all.
        const quint16 got = server->listen(address, port);
        if (got == 0) continue;
        port = got;
        ++listening;
    }
    if (listening == 0) {
        lastError_ = tr("无法在端口 %1 上开启：端口可能已被别的程序占用。").arg(port_);
        return false;
    }
    listeningPort_ = port;
    // Port and server are set before the signal, so a receiver that asks isRunning or
    // pageAddresses already sees the running state.
    server_ = std::move(server);
    lastError_.clear();
    emit runningChanged(true);
    return true;
}

void TPhoneService::stop() {
    if (!server_) return;
    // The listening sockets and every open connection belong to the server: all go with it.
    server_.reset();
    listeningPort_ = 0;
    emit runningChanged(false);
}

// IPv6 addresses are put in brackets, since their colons would otherwise run into the port. While
// running, the port is the one really in use, which differs from port_ when 0 was asked.
QStringList TPhoneService::pageAddresses() const {
    QStringList pages;
    for (const QHostAddress& address : addresses_.isEmpty() ? localNetworkAddresses() : addresses_) {
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                 : address.toString();
        pages << QStringLiteral("http://%1:%2/").arg(host).arg(isRunning() ? listeningPort_ : port_);
    }
    return pages;
}

// Empty when there is no address, as value(0) does not fail on an empty list.
QString TPhoneService::pageAddress() const { return pageAddresses().value(0); }

// Not a plain getter: each call issues a new code and ends the previous one, so a QR code already
// on display stops working.
QString TPhoneService::pairingAddress() {
    // The code is in the part after '#', which the browser never sends: it stays out of any log on the way.
    return pageAddress() + QStringLiteral("#pair=") + api_.newPairingCode();
}

// Reached through the event loop after the phone has its pending id. The dialog can stay open
// longer than the pairing lasts; answerPairing then ignores an answer whose request is gone.
void TPhoneService::askToPair(const QString& pendingId, const QString& deviceName) {
    const bool allowed = Dialogs::question(tr("手机记账"), tr("允许“%1”记账吗？").arg(deviceName), Dialogs::Answer::No) ==
                         Dialogs::Answer::Yes;
    api_.answerPairing(pendingId, allowed);
}

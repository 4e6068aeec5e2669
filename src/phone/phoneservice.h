#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "phone/phoneapi.h"

class QHttpServer;
class TdataFm;

// 手机记账 while the program runs: the page served on the home network, its pairing, and
// what arrives from the phones. Off until the user turns it on; its settings live in the
// program's .ini, group Phone (Port, StartWithProgram).
class TPhoneService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 47311;

    TPhoneService(TdataFm* data, const QString& settingsFile, QObject* parent = nullptr);
    ~TPhoneService() override;

    // Listens on the local-network addresses (or the ones set for tests) at the port set.
    // False, with the reason in lastError(), when none can be listened on.
    bool start();
    // Ends the server and every connection to it at once.
    void stop();
    bool isRunning() const { return server_ != nullptr; }
    QString lastError() const { return lastError_; }

    quint16 port() const { return port_; }
    void setPort(quint16 port);
    bool startsWithProgram() const;
    void setStartsWithProgram(bool start);
    // Tests listen on loopback only, at a port of the system's choosing (0).
    void setAddresses(const QList<QHostAddress>& addresses) { addresses_ = addresses; }
    quint16 listeningPort() const { return listeningPort_; }

    // The addresses a phone opens, the likeliest first; the first, and the one the QR code
    // holds with a new pairing code.
    QStringList pageAddresses() const;
    QString pageAddress() const;
    QString pairingAddress();

    TPhoneApi& api() { return api_; }
    TdataFm* data() const { return data_; }
    // 撤销 on the desktop: the phone's record goes to the trash, whenever it was made.
    Phone::Removal undo(const Phone::Entry& entry);
    // The machine's addresses a phone at home can reach: private and unique-local ones.
    static QList<QHostAddress> localNetworkAddresses();

signals:
    void runningChanged(bool running);
    // A phone stored a record; line is the status bar's: "妈妈的手机 记了一笔：餐饮 35.5".
    void recordArrived(const QString& line);
    // A phone's record went (deleted within its minutes, or undone on the desktop).
    void recordRemoved();
    // The ledgers changed through phones: once after a burst of arrivals or removals, when the
    // answers have gone out. reread: a record was removed, so the tables must be read again
    // (an arrival is in them already, through their own save).
    void ledgersChanged(bool reread);

private:
    void askToPair(const QString& pendingId, const QString& deviceName);
    void noteLedgerChange(bool removed);

    TPhoneApi api_;
    TdataFm* data_;
    QString settingsFile_;
    quint16 port_ = kDefaultPort;
    quint16 listeningPort_ = 0;
    QList<QHostAddress> addresses_;
    std::unique_ptr<QHttpServer> server_;
    QString lastError_;
    QTimer ledgerChange_;
    bool removedSinceShown_ = false;
};

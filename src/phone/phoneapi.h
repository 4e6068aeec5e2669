#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include "data/phone/phonebook.h"

class TdataFm;

// One request as the server read it: nothing here is trusted.
struct TPhoneRequest {
    QByteArray method;      // GET, POST, DELETE…
    QString path;           // decoded, without the query
    QUrlQuery query;
    QByteArray authorization;  // the Authorization header's value
    QByteArray body;
    QHostAddress peer;
};

struct TPhoneReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// What the phone page may ask of the program, answered as JSON (the page and its files
// excepted). Nobody but a paired device reads or writes anything but the page; every limit
// is applied here, before any work:
//  - a body over kMaxBody bytes and a path over kMaxPath characters are refused;
//  - a device makes at most kDeviceBurst requests at once, refilled at kDeviceRate a second;
//    a peer without a token the same, counted by its address;
//  - after kPairingFailures wrong pairing codes, pairing stops for kPairingPause seconds.
// Only peers on the local network (private, link-local and loopback addresses) are answered.
class TPhoneApi : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBody = 16 * 1024;
    static constexpr int kMaxPath = 512;
    static constexpr int kDeviceBurst = 60;
    static constexpr double kDeviceRate = 2.0;
    static constexpr int kPairingFailures = 5;
    static constexpr int kPairingPause = 60;

    explicit TPhoneApi(TdataFm* data, QObject* parent = nullptr);

    TPhoneReply handle(const TPhoneRequest& request);

    // The code the window's QR code holds: a new one ends the one before.
    QString newPairingCode() { return codes_.issue(); }
    QDateTime pairingCodeExpires() const { return codes_.expiresAt(); }
    // The user's answer to a pairing asked by pairingAsked: the phone is told at its next poll.
    void answerPairing(const QString& pendingId, bool allowed);

    // The page's language: "zh" or "en".
    void setLanguage(const QString& language) { language_ = language; }
    static bool isLocalPeer(const QHostAddress& address);

signals:
    // A phone with the right code asks to pair: the user answers through answerPairing.
    void pairingAsked(const QString& pendingId, const QString& deviceName);
    void devicesChanged();
    void entryStored(const Phone::Entry& entry);
    void entryDeleted();

private:
    struct Pending {
        QString name;
        QDateTime askedAt;
        enum class State { Waiting, Allowed, Refused } state = State::Waiting;
    };
    struct Bucket {
        double tokens = kDeviceBurst;
        QDateTime refilledAt;
    };

    TPhoneReply dispatch(const TPhoneRequest& request);
    TPhoneReply servePage(const QString& path) const;
    TPhoneReply pair(const TPhoneRequest& request);
    TPhoneReply pairingState(const TPhoneRequest& request);
    TPhoneReply lists(const Phone::Device& device) const;
    TPhoneReply notes(const TPhoneRequest& request) const;
    TPhoneReply entries(const Phone::Device& device) const;
    TPhoneReply store(const Phone::Device& device, const TPhoneRequest& request);
    TPhoneReply remove(const Phone::Device& device, const QString& entryId);
    bool takeFromBucket(const QString& key);
    void forgetOldPending();

    Phone::TPhoneBook book_;
    Phone::TPairingCodes codes_;
    QHash<QString, Pending> pending_;
    QHash<QString, Bucket> buckets_;
    int pairingFailures_ = 0;
    QDateTime pairingPausedUntil_;
    QString language_ = QStringLiteral("zh");
};

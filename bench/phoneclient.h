#pragma once

// A phone's requests to the program's page, made over real sockets: used by the tests of
// 手机记账 and by its benchmark.

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

struct PhoneAnswer {
    int status = 0;  // 0: no answer (refused connection, time out)
    QJsonObject json;
    QByteArray body;
};

class PhoneClient {
public:
    explicit PhoneClient(quint16 port, QString token = {}) : port_(port), token_(std::move(token)) {}

    void setToken(const QString& token) { token_ = token; }
    const QString& token() const { return token_; }
    void setPort(quint16 port) { port_ = port; }

    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toLatin1());
        request.setTransferTimeout(10000);
        return network_.sendCustomRequest(request, method, body);
    }

    static PhoneAnswer finish(QNetworkReply* reply) {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        PhoneAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.json = QJsonDocument::fromJson(answer.body).object();
        reply->deleteLater();
        return answer;
    }

    PhoneAnswer send(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        return finish(start(method, path, body));
    }
    PhoneAnswer post(const QString& path, const QJsonObject& body) {
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

private:
    QNetworkAccessManager network_;
    quint16 port_;
    QString token_;
};

// Waits in the event loop until done() holds or ms have passed; returns whether it held.
// done() is not asked again once it held.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    bool held = done();
    if (held) return true;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!held && (held = done())) loop.quit();
    });
    timer.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return held;
}

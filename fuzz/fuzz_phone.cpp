// The phone page's request handling on mutated requests (method, path with query, the
// Authorization header and the body): never a crash, every answer a status the page knows
// with a JSON body, and the ledger holds no record that a phone's entry does not name.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

#include "data/engine/connection.h"
#include "data/ledger/frmdata.h"
#include "data/ledger/schema.h"
#include "data/phone/phonebook.h"
#include "phone/phoneapi.h"

namespace {

TdataFm* data = nullptr;
TPhoneApi* api = nullptr;
QByteArray token;
QDateTime fuzzClock = QDateTime(QDate(2026, 5, 4), QTime(12, 0));

void exec(const QString& sql) { ExecuteStatement(data->Connect_Data, sql); }

int count(const char* sql) {
    QSqlQuery query = ExecuteStatement(data->Connect_Data, QString::fromLatin1(sql));
    return query.next() ? query.value(0).toInt() : -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrava.db"));
    CreateDatabaseFile(path);
    data = new TdataFm(path, [](const QString&) { std::abort(); });
    data->DataModuleCreate();
    dataFm = data;
    exec(QStringLiteral("INSERT INTO family_Option (xm) VALUES ('妈妈')"));
    exec(QStringLiteral("INSERT INTO Payout_Option (xiangmu) VALUES ('餐饮')"));
    exec(QStringLiteral("INSERT INTO Income_Option (xiangmu) VALUES ('工资')"));
    data->RefreshTable();
    // Each input a minute after the one before: the rate limits never hide the handling.
    Phone::setClock([] { return fuzzClock; });
    api = new TPhoneApi(data);
    token = Phone::TPhoneBook(data).pair(QStringLiteral("fuzz")).toLatin1();
    return 0;
}

// Input: one byte of choices, then the request line's target up to '\n', the Authorization
// header up to the next '\n' (or the paired device's when the choice says so), then the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    fuzzClock = fuzzClock.addSecs(60);
    const QByteArray input(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));
    static const QByteArray methods[] = {"GET", "POST", "DELETE", "PUT"};
    const int choice = bytes[0];
    const qsizetype targetEnd = input.indexOf('\n');
    const QByteArray target = targetEnd < 0 ? input : input.left(targetEnd);
    QByteArray rest = targetEnd < 0 ? QByteArray() : input.mid(targetEnd + 1);
    const qsizetype headerEnd = rest.indexOf('\n');
    QByteArray authorization = headerEnd < 0 ? QByteArray() : rest.left(headerEnd);
    const QByteArray body = headerEnd < 0 ? rest : rest.mid(headerEnd + 1);
    if (choice & 4) authorization = "Bearer " + token;

    const QUrl url(QString::fromUtf8(target));
    TPhoneRequest request{methods[choice & 3], url.path(), QUrlQuery(url), authorization, body,
                          QHostAddress(choice & 8 ? QStringLiteral("192.168.1.20") : QStringLiteral("8.8.8.8"))};
    const TPhoneReply reply = api->handle(request);
    static const int known[] = {200, 201, 202, 400, 401, 403, 404, 405, 409, 413, 414, 422, 429};
    if (std::find(std::begin(known), std::end(known), reply.status) == std::end(known)) std::abort();
    if (reply.contentType.startsWith("application/json") && QJsonDocument::fromJson(reply.body).isNull()) std::abort();
    if (count("SELECT count(*) FROM payout p WHERE NOT EXISTS (SELECT 1 FROM phone_entry e WHERE e.record_id = p.Id "
              "AND e.ledger = 'payout')") != 0)
        std::abort();
    return 0;
}

#include "deadwriter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdlib>

namespace DeadWriter {

int dieMidWrite(const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dying"));
    db.setDatabaseName(database);
    if (!db.open()) return 2;
    QSqlQuery query(db);
    // A cache of two pages: the write spills into the file long before its commit.
    query.exec(QStringLiteral("PRAGMA cache_size = 2"));
    query.exec(QStringLiteral("BEGIN"));
    query.prepare(QStringLiteral("INSERT INTO income (riqi, renyuan, xiangmu, jine) VALUES ('2026-12-14', '半途', '工资', ?)"));
    for (int i = 0; i < 3000; ++i) {
        query.addBindValue(i);
        if (!query.exec()) return 3;
    }
    std::_Exit(kDiedMidWrite);
}

}  // namespace DeadWriter

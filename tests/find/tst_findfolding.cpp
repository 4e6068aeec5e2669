// Find folds the case of every Latin letter, accented ones included, and the search index
// answers as a pass over the records does: in notes and in names, for words of one, two and
// more characters.
#include <QtTest>

#include "data/engine/rowscan.h"
#include "data/find/search.h"
#include "support/testdatabase.h"

namespace {

QString names(const QList<TFindHit>& hits) {
    static const char* letters = "?ipb";
    QStringList list;
    for (const TFindHit& hit : hits) list << QLatin1Char(letters[int(hit.ledger)]) + QString::number(hit.id);
    return list.join(QLatin1Char(' '));
}

}  // namespace

class TestFindFolding : public QObject {
    Q_OBJECT

private slots:
    void latinLettersInEitherCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals, accent included") << "CAFÉ" << "p2 p1";
        QTest::newRow("small letters") << "café" << "p2 p1";
        QTest::newRow("mixed") << "cAfÉ" << "p2 p1";
        QTest::newRow("one accented letter") << "É" << "p3 p2 p1";
        QTest::newRow("two letters") << "ÅS" << "p4";
        QTest::newRow("a name, in small letters") << "crêpe" << "p5";
        QTest::newRow("one letter of a name") << "ê" << "p5";
        QTest::newRow("Vietnamese") << "PHỞ" << "p6";
        QTest::newRow("ASCII still folds") << "noir" << "p1";
        QTest::newRow("accent is not dropped") << "cafe" << "";
        QTest::newRow("Chinese beside Latin") << "咖啡 CAFÉ" << "p2";
    }
    void latinLettersInEitherCase() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestDatabase db;
        db.exec("INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu) VALUES "
                "('2024-03-01', '张三', '餐饮', 18, 'Café Noir'), ('2024-03-02', '张三', '餐饮', 22, '咖啡 CAFÉ au lait'), "
                "('2024-03-03', '李四', '杂项', 5, 'é'), ('2024-03-04', '李四', '杂项', 7, 'Ås 旅行'), "
                "('2024-03-05', '李四', 'CRÊPE', 9, NULL), ('2024-03-06', '李四', '餐饮', 30, 'phở bò')");
        TReadHandle handle({QFile::encodeName(db.path()), 1000});
        const TFinder finder(handle);
        TFindCriteria criteria;
        criteria.text = text;
        // Through the index, and by a pass that reads every record.
        QCOMPARE(names(finder.first(criteria, 100)), expected);
        QCOMPARE(names(finder.everyByPass(criteria)), expected);
        QCOMPARE(finder.totals(criteria).count(), expected.isEmpty() ? 0 : expected.split(' ').size());
        QCOMPARE(finder.totals(criteria).sum(TLedgerKind::Payout), finder.totalsByPass(criteria).sum(TLedgerKind::Payout));
    }
};

QTEST_MAIN(TestFindFolding)
#include "tst_findfolding.moc"

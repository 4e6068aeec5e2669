// On a screen scaled by 1.5 or 2 the program's pictures hold the pixels the screen shows, so
// nothing is drawn blurred by enlarging a small picture.
#include <QApplication>
#include <QtTest>

#include "app/frmmain.h"
#include "editors/editorcore.h"
#include "kit/pictures.h"

class TestHiDpi : public QObject {
    Q_OBJECT

    static qreal ratio() { return qApp->devicePixelRatio(); }

    static void verifySharp(const QPixmap& picture, int logicalSize) {
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(logicalSize, logicalSize));
        QVERIFY2(picture.width() >= logicalSize * ratio(),
                 qPrintable(QStringLiteral("%1 px for %2 logical px at %3x").arg(picture.width()).arg(logicalSize).arg(ratio())));
    }

private slots:
    void initTestCase() { QVERIFY(ratio() >= 1.5); }

    void mainWindowPictures() {
        TMainFm window;
        for (const QPixmap& picture : window.ImgLst_16) verifySharp(picture, 16);
        for (const QPixmap& picture : window.ImgLst_32) verifySharp(picture, 32);
    }

    void drawnPictures() {
        for (const QPixmap& picture : LedgerButtonImages()) verifySharp(picture, 16);
        verifySharp(LedgerBadge(Qt::red, QStringLiteral("收")), 32);
        verifySharp(BlankPicture(24), 24);
    }
};

// The scale is read when the application starts: 1.5 and 2 are each run as a process of their own.
int main(int argc, char** argv) {
    const QByteArray scale = qEnvironmentVariableIsSet("KESTRAVA_TEST_SCALE") ? qgetenv("KESTRAVA_TEST_SCALE") : "2";
    qputenv("QT_SCALE_FACTOR", scale);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hidpi.moc"

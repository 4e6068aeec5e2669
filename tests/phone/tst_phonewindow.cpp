/*
 * Operates the phone window and the main window as a user would and checks what they show against
 * the service, the database and the settings file. Window sets up ledger, service and phone window
 * but leaves the service off, so a test has to click Chk_On before it can pair a phone. Requests
 * then arrive over loopback from a PhoneClient, and the lists, the code and the status bar must
 * follow. The main window test builds the program's global forms itself and has to destroy them
 * before its database goes.
 */
#include "app/application.h"
#include "app/frmmain.h"
#include "data/ledger/frmdata.h"
#include "data/phone/phonebook.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "kit/statusbar.h"
#include "kit/stringgrid.h"
#include "phone/frmphone.h"
#include "phone/phoneservice.h"
#include "stats/frmhomepage.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

#include "../../bench/phoneclient.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>

namespace {

// Dated today, because no test clock is set here and the service runs on real time.
QJsonObject payout(const QString& id) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("ledger"), QStringLiteral("payout")},
            {QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("person"), QStringLiteral("妈妈")},
            {QStringLiteral("item"), QStringLiteral("餐饮")},
            {QStringLiteral("amount"), QStringLiteral("35.5")}};
}

struct Window {
    TestDatabase db;
    ScriptedDialogs dialogs;
    TdataFm* data = nullptr;
    std::unique_ptr<TPhoneService> service;
    // Holds a plain pointer to the service, so it is declared after it and destroyed before it.
    std::unique_ptr<TPhoneFm> window;

    Window() {
        db.addFamily(QStringLiteral("妈妈"));
        db.addPayoutItem(QStringLiteral("餐饮"));
        data = db.openDataModule();
        service = std::make_unique<TPhoneService>(data, db.folder() + QStringLiteral("/kestrava.ini"));
        service->setAddresses({QHostAddress(QHostAddress::LocalHost)});
        service->setPort(0);
        window = std::make_unique<TPhoneFm>(service.get());
    }
    template <class T>
    T* find(const char* name) const {
        T* child = window->findChild<T*>(QLatin1String(name));
        // Stops the run with the name, so a renamed widget is reported clearly instead of being
        // used as a null pointer.
        if (!child) qFatal("no %s", name);
        return child;
    }
    // Needs a running service, as it asks for the listening port. It makes its own code instead of
    // reading the one on the screen, and the user always agrees.
    QString pair(const QString& name) {
        PhoneClient phone(service->listeningPort());
        dialogs.answerNext(Dialogs::Answer::Yes);
        const QString pending = phone.post(QStringLiteral("/api/pair"),
                                           {{QStringLiteral("code"), service->api().newPairingCode()}, {QStringLiteral("name"), name}})
                                    .json.value(QStringLiteral("pending"))
                                    .toString();
        QString token;
        // Waits for the token itself and not for a change of state, so a refused pairing would
        // only end when waitUntil gives up.
        waitUntil([&] {
            token = phone.send("GET", QStringLiteral("/api/pair?pending=") + pending).json.value(QStringLiteral("token")).toString();
            return !token.isEmpty();
        });
        return token;
    }
};

}  // namespace

class TstPhoneWindow : public QObject {
    Q_OBJECT
private slots:
    void offUntilTurnedOnThenAddressAndCode();
    void removeAndUndoEndAtOnce();
    void startWithProgramIsKept();
    void mainWindowShowsArrivals();
};

void TstPhoneWindow::offUntilTurnedOnThenAddressAndCode() {
    Window w;
    QVERIFY(!w.service->isRunning());
    QVERIFY(!w.find<QCheckBox>("Chk_On")->isChecked());
    QVERIFY(w.find<QLabel>("Lbl_QrCode")->pixmap().isNull());
    w.find<QCheckBox>("Chk_On")->click();
    QVERIFY(w.service->isRunning());
    QVERIFY(w.find<QLabel>("Lbl_Address")->text().contains(QStringLiteral("http://127.0.0.1:%1/").arg(w.service->listeningPort())));
    QVERIFY(!w.find<QLabel>("Lbl_QrCode")->pixmap().isNull());
    QVERIFY(!w.find<QSpinBox>("Spn_Port")->isEnabled());
    // The code shown pairs once; a used one is replaced by a new one on the screen.
    const QImage before = w.find<QLabel>("Lbl_QrCode")->pixmap().toImage();
    QVERIFY(!w.pair(QStringLiteral("妈妈的手机")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(w.find<QLabel>("Lbl_QrCode")->pixmap().toImage() != before, 3000);
    QCOMPARE(w.find<QTreeWidget>("Lst_Devices")->topLevelItemCount(), 1);
    QCOMPARE(w.find<QTreeWidget>("Lst_Devices")->topLevelItem(0)->text(0), QStringLiteral("妈妈的手机"));

    // Pictures of the window are saved only when this variable names a folder; an ordinary run
    // skips the block. What it adds is not looked at by the checks after it.
    const QString shots = qEnvironmentVariable("KESTRAVA_PHONE_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        w.window->resize(w.window->sizeHint().expandedTo(QSize(1000, 560)));
        w.window->show();
        // Gives the window time to lay itself out and paint before it is grabbed.
        QTest::qWait(200);
        QVERIFY(w.window->grab().save(shots + QStringLiteral("/window.png")));
        // Pairs in the book directly, which asks no question and returns the token at once.
        PhoneClient phone(w.service->listeningPort(), Phone::TPhoneBook(w.data).pair(QStringLiteral("爸爸的手机")));
        QJsonObject entry = payout(QStringLiteral("entry-0001"));
        entry.insert(QStringLiteral("note"), QStringLiteral("午饭"));
        QCOMPARE(phone.post(QStringLiteral("/api/entries"), entry).status, 201);
        w.find<QTabWidget>("Tab_Lists")->setCurrentIndex(1);
        QTest::qWait(100);
        QVERIFY(w.window->grab().save(shots + QStringLiteral("/window-entries.png")));
    }
    w.find<QCheckBox>("Chk_On")->click();
    QVERIFY(!w.service->isRunning());
    QVERIFY(w.find<QLabel>("Lbl_QrCode")->pixmap().isNull());
}

void TstPhoneWindow::removeAndUndoEndAtOnce() {
    Window w;
    w.find<QCheckBox>("Chk_On")->click();
    PhoneClient phone(w.service->listeningPort(), w.pair(QStringLiteral("妈妈的手机")));
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    auto* entries = w.find<QTreeWidget>("Lst_Entries");
    QCOMPARE(entries->topLevelItemCount(), 1);
    QCOMPARE(entries->topLevelItem(0)->text(6), QStringLiteral("35.5"));

    // The button acts on the current row, so one has to be chosen first, and it asks before it
    // undoes.
    entries->setCurrentItem(entries->topLevelItem(0));
    w.dialogs.answerNext(Dialogs::Answer::Yes);
    w.find<QPushButton>("Btn_Undo")->click();
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM payout")).toInt(), 0);
    // The row is fetched again instead of kept in a variable, since the undo may rebuild the list.
    // The entry stays in it, marked as undone.
    QCOMPARE(entries->topLevelItem(0)->text(8), QStringLiteral("已撤销"));

    auto* devices = w.find<QTreeWidget>("Lst_Devices");
    devices->setCurrentItem(devices->topLevelItem(0));
    // Answering no must leave the phone paired, which the 200 below proves. The row stays
    // selected, so the second click needs no new choice.
    w.dialogs.answerNext(Dialogs::Answer::No);
    w.find<QPushButton>("Btn_Remove")->click();
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 200);
    w.dialogs.answerNext(Dialogs::Answer::Yes);
    w.find<QPushButton>("Btn_Remove")->click();
    QCOMPARE(w.dialogs.last().text, QStringLiteral("移除“妈妈的手机”吗？它将不能再记账，已记的账保留。"));
    QCOMPARE(phone.send("GET", QStringLiteral("/api/lists")).status, 401);
    QCOMPARE(devices->topLevelItemCount(), 0);
}

void TstPhoneWindow::startWithProgramIsKept() {
    Window w;
    QVERIFY(!w.service->startsWithProgram());
    w.find<QCheckBox>("Chk_StartWithProgram")->click();
    // The port can be changed because the service is off; the field is disabled while it runs.
    // Both settings must be in the file at once, without closing the window.
    w.find<QSpinBox>("Spn_Port")->setValue(50123);
    const QSettings ini(w.db.folder() + QStringLiteral("/kestrava.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Phone/StartWithProgram")).toBool(), true);
    QCOMPARE(ini.value(QStringLiteral("Phone/Port")).toInt(), 50123);
    // A second service on the same file stands for the next start of the program. It reads both
    // settings, but being built does not start it, even when it is set to start with the program.
    TPhoneService again(w.data, w.db.folder() + QStringLiteral("/kestrava.ini"));
    QCOMPARE(again.port(), quint16(50123));
    QVERIFY(again.startsWithProgram());
    QVERIFY(!again.isRunning());
}

void TstPhoneWindow::mainWindowShowsArrivals() {
    TestDatabase db;
    ScriptedDialogs dialogs;
    db.addFamily(QStringLiteral("妈妈"));
    db.addPayoutItem(QStringLiteral("餐饮"));
    db.addIncomeItem(QStringLiteral("工资"));
    // Sends the window placement to the test's folder, so the run does not touch the user's own.
    TMainFm::setPlacementFile(db.folder() + QStringLiteral("/kestrava.ini"));
    // The forms are globals that the program's code reaches by name, so they are made here by
    // hand.
    MainFm = new TMainFm;
    HomepageFm = new THomepageFm;
    IncomeFm = new TIncomeFm;
    PayoutFm = new TPayoutFm;
    BankFm = new TBankFm;
    db.openDataModule();
    MainFm->show();
    // Showing the window goes on after show() returns, so the checks wait until it reports that it
    // is done.
    QVERIFY(QTest::qWaitFor([] { return MainFm->FormShowDone(); }));
    QCOMPARE(MainFm->N_Phone->text(), QStringLiteral("手机记账…"));
    QVERIFY(MainFm->T1->actions().contains(MainFm->N_Phone));
    // Off at start unless chosen.
    TPhoneService* service = MainFm->phoneService();
    QVERIFY(!service->isRunning());
    // Restricts the service to loopback and a free port; both must be set before it starts.
    service->setAddresses({QHostAddress(QHostAddress::LocalHost)});
    service->setPort(0);
    QVERIFY(service->start());
    const QString token = Phone::TPhoneBook(dataFm).pair(QStringLiteral("妈妈的手机"));
    PhoneClient phone(service->listeningPort(), token);
    QCOMPARE(phone.post(QStringLiteral("/api/entries"), payout(QStringLiteral("entry-0001"))).status, 201);
    // The status bar already has the message when the answer reaches the phone, so no wait is
    // needed, unlike for the table below.
    QCOMPARE(MainFm->RzStatusPane1->Caption(), QStringLiteral("妈妈的手机 记了一笔：餐饮 35.5"));
    // The home page's payout table shows it, once the answer has gone out.
    const auto shown = [] {
        const auto* grid = MainFm->PanWorkArea->findChild<TStringGrid*>(QStringLiteral("Strgrd_Payout"));
        for (int row = 0; grid && row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                if (grid->Cells(col, row) == QLatin1String("35.5")) return true;
        return false;
    };
    // The table must not have been refreshed yet: that work comes after the answer, so the phone
    // does not wait for it.
    QVERIFY(!shown());
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 3000);
    // The windows go while the database still exists, and the placement file is reset only after
    // that, so anything they save on closing still lands in the test's folder.
    DestroyWindows();
    TMainFm::setPlacementFile(QString());
}

QTEST_MAIN(TstPhoneWindow)
#include "tst_phonewindow.moc"

#include "app/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/singleinstance.h"
#include "common/hostedview.h"
#include "data/files/databasefiles.h"
#include "data/files/datalocation.h"
#include "data/ledger/frmdata.h"
#include "editors/frmBank.h"
#include "editors/frmIncome.h"
#include "editors/frmPayout.h"
#include "kit/dialogs.h"
#include "kit/guard.h"
#include "kit/statusbar.h"
#include "options/frmSystemSet.h"
#include "stats/frmhomepage.h"

QString DefaultDatabasePath() { return CurrentDataLocation().databasePath(); }

void UseDataLocationQuietly() {
    SetCurrentDataLocation(
        ResolveDataLocation(QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationFilePath()));
}

UiLanguage StartLanguage() {
    // The settings file does not move with the ledger, so it is known before any question.
    const TDataLocation location = ResolveDataLocation(QProcessEnvironment::systemEnvironment(),
                                                       QCoreApplication::applicationFilePath());
    return LanguageFor(ReadLanguageChoice(location.settingsFile), SystemLanguage());
}

void ChooseDataLocation() {
    TDataLocation location =
        ResolveDataLocation(QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationFilePath());
    if (!location.olderLedgerFolder.isEmpty()) {
        const QString question =
            QCoreApplication::translate(
                "Application",
                "在 %1 找到以前使用的账本。\n\n是否继续使用它？\n选“否”则在 %2 新建一个空账本，"
                "原来的账本留在原处，不会被移动或改动。")
                .arg(QDir::toNativeSeparators(location.olderLedgerFolder),
                     QDir::toNativeSeparators(location.dataFolder));
        if (Dialogs::question(QStringLiteral("Kestrava"), question, Dialogs::Answer::Yes) == Dialogs::Answer::Yes) {
            location.dataFolder = location.olderLedgerFolder;
            location.firstStart = false;
            RememberOlderLedger(location);
        }
    }
    // A first start that cannot make its folder goes on: opening then reports the missing file.
    guardedCall([&] { PrepareDataFolder(location); });
    SetCurrentDataLocation(location);
}

void PrepareLedgerFolder(const QString& databasePath) {
    try {
        DatabaseFiles::RemoveLeftoverWorkFiles({databasePath, DatabaseFiles::ManualBackup(databasePath)});
    } catch (const Exception& e) {
        // The next command tries again, and a leftover harms nothing meanwhile.
        qWarning("Kestrava: %s", qUtf8Printable(e.message()));
    }
    WarnOnceOfNetworkFileSystem(databasePath);
}

void WarnOnceOfNetworkFileSystem(const QString& databasePath) {
    const QString kind = TInstanceLock::networkFileSystem(databasePath);
    if (kind.isEmpty()) return;
    const QString canonical = TInstanceLock::canonicalDatabasePath(databasePath);
    QSettings ini(TMainFm::placementFile(), QSettings::IniFormat);
    const QString key = QStringLiteral("NetworkFileSystem/WarnedFor");
    if (ini.value(key).toString() == canonical) return;
    Dialogs::message(Dialogs::applicationTitle(), TSingleInstance::networkWarning(databasePath, kind),
                     Dialogs::Icon::Warning, Dialogs::Buttons::Ok, Dialogs::Answer::Ok);
    ini.setValue(key, canonical);
}

namespace {

void createWindows() {
    MainFm = new TMainFm;
    HomepageFm = new THomepageFm;
    IncomeFm = new TIncomeFm;
    PayoutFm = new TPayoutFm;
    BankFm = new TBankFm;
    SystemSetFm = new TSystemSetFm(MainFm);
}

void openDataModule(const QString& databasePath) {
    dataFm = new TdataFm(databasePath, [](const QString& text) { Dialogs::showMessage(text); });
    // Damage that the background check finds is told once; reading goes on, writing stops.
    QObject::connect(dataFm->Connect_Data, &TConnection::damageFound, MainFm,
                     guarded([](const QString& message) { Dialogs::reportError(message); }));
    // A database that cannot be opened is reported, and start-up goes on.
    guardedCall([] { dataFm->DataModuleCreate(); });
}

// The language InstallLanguage set; start-up loads Qt's own texts in it.
UiLanguage spokenLanguage = UiLanguage::Chinese;

}  // namespace

bool InstallLanguage(UiLanguage language) {
    spokenLanguage = language;
    if (language == UiLanguage::Chinese) return InstallQtTranslations();
    // The translations are linked in from a static library.
    Q_INIT_RESOURCE(kestrava_ui_translations);
    static QTranslator* ours = nullptr;
    if (ours) return true;
    auto* loaded = new QTranslator(qApp);
    if (!loaded->load(QStringLiteral(":/i18n/kestrava_en.qm"))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    ours = loaded;
    return true;
}

bool InstallQtTranslations() {
    // Qt's own texts (the buttons of message boxes, the file and print dialogs) in Chinese,
    // like every text of ours, whatever language the system is set to.
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* loaded = new QTranslator(qApp);
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void StartKestrava(const QString& databasePath, bool withSplash) {
    // The pictures and the icon are linked in from a static library.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("Kestrava"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrava"));
    // Qt's own texts speak the language of ours; English is their own.
    if (spokenLanguage == UiLanguage::Chinese) InstallQtTranslations();
    // Every window is laid out for Tahoma 8 pt; where there is no Tahoma the nearest sans
    // face stands in at the same size, so labels fit the designed widths.
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrava.png")));
    // Dates are shown and matched as yyyy-MM-dd everywhere; Linux has no user-wide
    // short-date setting to change, so nothing is written here.
    // The work of starting is done while the splash runs its second: the main window then
    // appears with its home page filled.
    const std::vector<std::function<void()>> steps{
        [] { createWindows(); },
        [&databasePath] { openDataModule(databasePath); },
        [] { MainFm->prepareBeforeShow(); },
    };
    if (withSplash) {
        TSplashFm splash;
        splash.FormCreate(steps);
        splash.close();
    } else {
        for (const std::function<void()>& step : steps) step();
    }
    MainFm->show();
}

namespace {

// Watches the main window from its first painting on; see ReportStartWhenAsked.
class StartReport : public QObject {
public:
    explicit StartReport(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && !shown_) {
            shown_ = true;
            // Told once the painting has reached the screen.
            QTimer::singleShot(0, this, [this] {
                say("shown");
                waitForQuiet();
            });
        }
        return false;
    }

private:
    static void say(const char* state) {
        std::printf("kestrava-start %s\n", state);
        std::fflush(stdout);
    }
    // The window is yet to do what it does once on the screen (FormShow), the pane shows a
    // percentage, or a view's timer is yet to set it back.
    static bool settling() {
        if (!MainFm->FormShowDone() || MainFm->RzProgressStatus1->Percent() != 0) return true;
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* widget) {
            const auto* view = qobject_cast<const THostedView*>(widget);
            return view && view->Timer1->isActive();
        });
    }
    void waitForQuiet() {
        if (!settling()) {
            say("quiet");
            deleteLater();
            return;
        }
        QTimer::singleShot(10, this, [this] { waitForQuiet(); });
    }

    QWidget* window_;
    bool shown_ = false;
};

}  // namespace

void ReportStartWhenAsked() {
    if (MainFm && qEnvironmentVariableIsSet("KESTRAVA_REPORT_START")) new StartReport(MainFm);
}

void WhenLedgerChecked(QObject* context, const std::function<void()>& then) {
    if (dataFm)
        dataFm->Connect_Data->whenFileChecked(context, then);
    else
        then();
}

void DestroyWindows() {
    delete SystemSetFm;
    SystemSetFm = nullptr;
    // Views replaced by later openings are children of nobody: they live until the end.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<THostedView*>(widget)) widget->deleteLater();
    HomepageFm = nullptr;
    IncomeFm = nullptr;
    PayoutFm = nullptr;
    BankFm = nullptr;
    delete MainFm;
    MainFm = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void EndKestrava() {
    DestroyWindows();
    // Closed as the program closes it at maintenance: the file goes back to the rollback
    // journal and nothing of the write-ahead log stays beside it.
    if (dataFm) guardedCall([] { dataFm->closeconnect(); });
    delete dataFm;
    dataFm = nullptr;
}

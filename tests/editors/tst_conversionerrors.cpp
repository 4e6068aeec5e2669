// The conversion errors a user meets while typing a date, an amount or a whole number: a
// sentence in Chinese ending with Chinese punctuation, and the English one with the English
// translation, as the standard error report shows them.
#include <QCoreApplication>
#include <QTest>
#include <QScopeGuard>
#include <QTranslator>
#include <functional>

#include "data/engine/errors.h"
#include "data/ledger/frmdata.h"
#include "data/engine/table.h"
#include "data/engine/field.h"
#include "kit/dialogs.h"
#include "support/scripteddialogs.h"
#include "support/testdatabase.h"

namespace {

// What the standard error report shows for the conversion, in the language installed now.
QString reported(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const EConvertError& e) {
        return Dialogs::errorReportText(e.message());
    }
    return QStringLiteral("(no error)");
}

}  // namespace

class TstConversionErrors : public QObject {
    Q_OBJECT

private slots:
    void errorsInBothLanguages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        const QString dateChinese = QStringLiteral("“%1”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。");
        const QString dateEnglish =
            QStringLiteral("'%1' is not a valid date: dates are written yyyy-MM-dd and must be a day the calendar has.");
        for (const char* typed : {"2/29", "4-31", "2025-02-29", "2026-04-31", "2026-13-01", "明天"})
            QTest::addRow("date %s", typed) << "date" << typed << dateChinese.arg(QString::fromUtf8(typed))
                                            << dateEnglish.arg(QString::fromUtf8(typed));
        QTest::newRow("amount with a comma") << "number" << "12,5" << "“12,5”不是有效的数字。"
                                             << "'12,5' is not a valid floating point value.";
        QTest::newRow("amount in words") << "number" << "五十" << "“五十”不是有效的数字。"
                                         << "'五十' is not a valid floating point value.";
        QTest::newRow("whole number") << "integer" << "20x6" << "“20x6”不是有效的整数。"
                                      << "'20x6' is not a valid integer value.";
        QTest::newRow("yes or no") << "boolean" << "是" << "“是”不是有效的是非值：应为 True 或 False。"
                                   << "'是' is not a valid boolean value: True or False is expected.";
    }

    void errorsInBothLanguages() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        TestDatabase db;
        TdataFm* dm = db.openDataModule();
        // Each as the user meets it: typed into a record's field (date, amount), or read as a
        // whole number or a yes-or-no value.
        const auto convert = [&] {
            if (kind == QLatin1String("date") || kind == QLatin1String("number")) {
                dm->Tbl_Payout->Append();
                const auto cancel = qScopeGuard([dm] { dm->Tbl_Payout->Cancel(); });
                dm->Tbl_Payout->FieldByName(kind == QLatin1String("date") ? QStringLiteral("riqi") : QStringLiteral("jine"))
                    ->setAsString(typed);
            } else if (kind == QLatin1String("integer")) {
                throw ConvertErrors::notAnInteger(typed);
            } else {
                throw ConvertErrors::notABoolean(typed);
            }
        };
        QCOMPARE(reported(convert), chinese);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/kestrava_en.qm")));
        QCoreApplication::installTranslator(&translator);
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QCOMPARE(reported(convert), english);
    }
};

QTEST_MAIN(TstConversionErrors)
#include "tst_conversionerrors.moc"

/*
 * Turns a bill's format into the texts that stand for it: a short source key, a program name and a
 * display name. The display names start from one table of Chinese literals, which billFormatName
 * translates and billFormatStoredName returns untouched. billFormatShownName goes the other way,
 * finding the format whose stored name matches and translating that. The literals therefore serve
 * both as translation keys and as the values old log entries are matched by.
 */
#include "bills/billrow.h"

#include <QCoreApplication>
#include <QHash>

// Layouts of one origin return the same key, so both WeChat formats give "wechat" and both GnuCash
// ones "gnucash". otherProgramName looks up these same strings, so the two must change together.
QString billSource(BillFormat format) {
    switch (format) {
    case BillFormat::AlipayApp:
    case BillFormat::AlipayClassic:
    case BillFormat::AlipayWeb: return QStringLiteral("alipay");
    case BillFormat::WeChatCsv:
    case BillFormat::WeChatXlsx: return QStringLiteral("wechat");
    case BillFormat::MerchantsBank: return QStringLiteral("cmb");
    case BillFormat::ColumnProfile: return QStringLiteral("profile");
    case BillFormat::Qif: return QStringLiteral("qif");
    case BillFormat::Ofx: return QStringLiteral("ofx");
    case BillFormat::HomeBank: return QStringLiteral("homebank");
    case BillFormat::GnuCash:
    case BillFormat::GnuCashSqlite: return QStringLiteral("gnucash");
    case BillFormat::MoneyManagerEx: return QStringLiteral("mmex");
    case BillFormat::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Relies on the order of the enum: whatever is declared from Qif on counts, except Ofx. A format
// added after Qif is included unless it is excluded here too.
bool bringsOwnCategories(BillFormat format) { return format >= BillFormat::Qif && format != BillFormat::Ofx; }

QString otherProgramName(const QString& source) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("qif"), QStringLiteral("QIF")},
        {QStringLiteral("homebank"), QStringLiteral("HomeBank")},
        {QStringLiteral("gnucash"), QStringLiteral("GnuCash")},
        {QStringLiteral("mmex"), QStringLiteral("Money Manager Ex")}};
    // The second argument is the fallback, so "mmex" gives "Money Manager Ex" while "ofx" comes
    // back as it is.
    return names.value(source, source);
}

namespace {

// QT_TRANSLATE_NOOP only marks a literal for translation and yields it unchanged. Its context must
// stay "BillRow", as billFormatName looks it up under that.
const char* formatSourceName(BillFormat format) {
    switch (format) {
    case BillFormat::AlipayApp: return QT_TRANSLATE_NOOP("BillRow", "支付宝交易明细（2023 年起）");
    case BillFormat::AlipayClassic: return QT_TRANSLATE_NOOP("BillRow", "支付宝交易明细（2021–2023）");
    case BillFormat::AlipayWeb: return QT_TRANSLATE_NOOP("BillRow", "支付宝网页版交易记录");
    case BillFormat::WeChatCsv: return QT_TRANSLATE_NOOP("BillRow", "微信支付账单（CSV）");
    case BillFormat::WeChatXlsx: return QT_TRANSLATE_NOOP("BillRow", "微信支付账单（Excel）");
    case BillFormat::MerchantsBank: return QT_TRANSLATE_NOOP("BillRow", "银行借记卡交易明细（CSV）");
    case BillFormat::ColumnProfile: return QT_TRANSLATE_NOOP("BillRow", "列映射方案");
    case BillFormat::Qif: return QT_TRANSLATE_NOOP("BillRow", "QIF 文件");
    case BillFormat::Ofx: return QT_TRANSLATE_NOOP("BillRow", "OFX 对账单");
    case BillFormat::HomeBank: return QT_TRANSLATE_NOOP("BillRow", "HomeBank 文件");
    case BillFormat::GnuCash: return QT_TRANSLATE_NOOP("BillRow", "GnuCash 账簿（XML）");
    case BillFormat::GnuCashSqlite: return QT_TRANSLATE_NOOP("BillRow", "GnuCash 账簿（SQLite）");
    case BillFormat::MoneyManagerEx: return QT_TRANSLATE_NOOP("BillRow", "Money Manager Ex 数据库");
    case BillFormat::Unknown: break;
    }
    return QT_TRANSLATE_NOOP("BillRow", "未知格式");
}

// The formats billFormatShownName searches. One left out would have its stored name shown in
// Chinese whatever the user's language.
const QList<BillFormat> everyFormat = {BillFormat::AlipayApp,  BillFormat::AlipayClassic, BillFormat::AlipayWeb,
                                       BillFormat::WeChatCsv,  BillFormat::WeChatXlsx,    BillFormat::MerchantsBank,
                                       BillFormat::ColumnProfile, BillFormat::Qif,        BillFormat::Ofx,
                                       BillFormat::HomeBank,      BillFormat::GnuCash,    BillFormat::GnuCashSqlite,
                                       BillFormat::MoneyManagerEx, BillFormat::Unknown};

}  // namespace

QString billFormatName(BillFormat format) {
    return QCoreApplication::translate("BillRow", formatSourceName(format));
}

QString billFormatStoredName(BillFormat format) { return QString::fromUtf8(formatSourceName(format)); }

// A text matching no format is returned as given, which is also what happens to names logged
// before a literal was reworded.
QString billFormatShownName(const QString& stored) {
    for (BillFormat format : everyFormat)
        if (stored == billFormatStoredName(format)) return billFormatName(format);
    return stored;
}

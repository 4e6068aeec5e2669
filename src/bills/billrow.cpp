/*
 * Maps a bill's layout to two strings: a fixed source key, which several layouts can share, and a
 * translated name for display. Both functions are plain switches over the enum and keep no state.
 */
#include "bills/billrow.h"

#include <QCoreApplication>

// These keys bypass translate(), so they stay the same in every interface language; changing one
// would stop it matching keys already recorded.
QString billSource(BillFormat format) {
    switch (format) {
    case BillFormat::AlipayApp:
    case BillFormat::AlipayClassic:
    case BillFormat::AlipayWeb: return QStringLiteral("alipay");
    case BillFormat::WeChatCsv:
    case BillFormat::WeChatXlsx: return QStringLiteral("wechat");
    case BillFormat::MerchantsBank: return QStringLiteral("cmb");
    case BillFormat::ColumnProfile: return QStringLiteral("profile");
    // With no default label, a compiler that checks enum switches can point out a layout added
    // without a case.
    case BillFormat::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString billFormatName(BillFormat format) {
    switch (format) {
    case BillFormat::AlipayApp: return QCoreApplication::translate("BillRow", "支付宝交易明细（2023 年起）");
    case BillFormat::AlipayClassic:
        return QCoreApplication::translate("BillRow", "支付宝交易明细（2021–2023）");
    case BillFormat::AlipayWeb: return QCoreApplication::translate("BillRow", "支付宝网页版交易记录");
    case BillFormat::WeChatCsv: return QCoreApplication::translate("BillRow", "微信支付账单（CSV）");
    case BillFormat::WeChatXlsx: return QCoreApplication::translate("BillRow", "微信支付账单（Excel）");
    case BillFormat::MerchantsBank:
        return QCoreApplication::translate("BillRow", "银行借记卡交易明细（CSV）");
    case BillFormat::ColumnProfile: return QCoreApplication::translate("BillRow", "列映射方案");
    case BillFormat::Unknown: break;
    }
    return QCoreApplication::translate("BillRow", "未知格式");
}

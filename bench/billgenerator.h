#pragma once

// Made-up bills for the import benchmarks: a wallet's CSV bill in the 2023-on layout (GBK, as
// the wallet delivers it) and a QIF file of a cash account, of any number of rows.
#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "bills/billtext.h"

inline const QStringList& generatedQifItems() {
    static const QStringList items = {QStringLiteral("餐饮:午饭"), QStringLiteral("交通"), QStringLiteral("日用"),
                                      QStringLiteral("房租"), QStringLiteral("医疗:药品")};
    return items;
}

// Dates over ten years, amounts from 1.00 to 500.99.
inline QDate generatedDay(int i) { return QDate(2015, 1, 1).addDays(i % 3650); }
inline double generatedAmount(int i) { return 1 + (i * 37 % 50000) / 100.0; }

// One QIF record of a cash payment: date (month first), amount, payee, category, memo.
inline QString qifRecord(int i) {
    return QStringLiteral("D%1\nT-%2\nP商户%3\nL%4\nM备注%5\n^\n")
        .arg(generatedDay(i).toString(QStringLiteral("MM/dd/yyyy")), QString::number(generatedAmount(i), 'f', 2))
        .arg(i % 400)
        .arg(generatedQifItems().at(i % generatedQifItems().size()))
        .arg(i % 97);
}

inline QString qifHeader() { return QStringLiteral("!Account\nN现金\nTCash\n^\n!Type:Cash\n"); }

// A wallet bill's row: mostly payments, every 50th a wage, a move into the fund and a partial
// refund of the payment before it; each with an order number of its own.
inline QString walletRecord(int i) {
    static const QStringList categories = {QStringLiteral("餐饮美食"), QStringLiteral("交通出行"), QStringLiteral("日用百货"),
                                           QStringLiteral("服饰装扮"), QStringLiteral("医疗健康")};
    const QDate day = generatedDay(i);
    const QString when = QStringLiteral("%1 %2:%3:%4")
                             .arg(day.toString(Qt::ISODate))
                             .arg(i % 24, 2, 10, QLatin1Char('0'))
                             .arg(i / 24 % 60, 2, 10, QLatin1Char('0'))
                             .arg(i / 1440 % 60, 2, 10, QLatin1Char('0'));
    const auto orderOf = [](int row) {
        return generatedDay(row).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("220011") +
               QStringLiteral("%1").arg(row, 14, 10, QLatin1Char('0'));
    };
    QString order = orderOf(i);
    QString direction = QStringLiteral("支出");
    QString product = QStringLiteral("商品%1").arg(i % 300);
    QString status = QStringLiteral("交易成功");
    double amount = generatedAmount(i);
    if (i % 50 == 7) direction = QStringLiteral("收入"), product = QStringLiteral("工资");
    if (i % 50 == 9) direction = QStringLiteral("不计收支"), product = QStringLiteral("余额宝-自动转入");
    if (i % 50 == 11) {
        // A part of the payment of row i - 1 comes back.
        order = orderOf(i - 1) + QStringLiteral("_R1");
        product = QStringLiteral("退款-商品%1").arg((i - 1) % 300);
        status = QStringLiteral("退款成功");
        direction = QStringLiteral("不计收支");
        amount = 0.5;
    }
    return QStringLiteral("%1,%2,商户%3,/,%4,%5,%6,余额宝,%7,%8\t,/,/,\n")
        .arg(when, categories.at(i % categories.size()))
        .arg(i % 400)
        .arg(product, direction, QString::number(amount, 'f', 2), status, order);
}

inline QString walletHeader(int rows) {
    return QStringLiteral("------------------------------------------------------------------------------------\n"
                          "导出信息：\n姓名：测试\n共%1笔记录\n\n"
                          "------------------------支付宝（中国）网络技术有限公司  电子客户回单------------------------\n"
                          "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n")
        .arg(rows);
}

// Writes the header and the rows in blocks, so that a bill of millions of rows is never held whole.
template <class Record>
void writeGenerated(QIODevice& out, const QString& header, int rows, Record record, TextEncoding encoding) {
    out.write(encodeText(header, encoding));
    QString block;
    for (int i = 0; i < rows; ++i) {
        block += record(i);
        if (block.size() > (1 << 20) || i + 1 == rows) {
            out.write(encodeText(block, encoding));
            block.clear();
        }
    }
}

inline void writeWalletBill(QIODevice& out, int rows) { writeGenerated(out, walletHeader(rows), rows, walletRecord, TextEncoding::Gb18030); }
inline void writeQifFile(QIODevice& out, int rows) { writeGenerated(out, qifHeader(), rows, qifRecord, TextEncoding::Utf8); }

#pragma once

#include <QObject>
#include <functional>

#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/query.h"
#include "data/engine/table.h"

// The data module: owns the connection, every table and query and the data sources that
// the windows bind to. Tables carry Tag 1 and are opened, refreshed and cleared as a group;
// queries carry Tag 0 and stay closed until their user runs them.
class TdataFm : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<void(const QString&)>;

    // databasePath: the file to open; showMessage: the plain message shown when it cannot be.
    TdataFm(const QString& databasePath, MessageHandler showMessage, QObject* parent = nullptr);

    // Opens the database; when that fails, shows the message and tries once more through
    // openconnect, whose error is left to the caller's standard error report.
    void DataModuleCreate();
    void openconnect();
    void closeconnect();
    // Ends pending list records (posting changed ones) and re-reads every table; a ledger
    // record pending in its editor is left to that editor. A refused record raises after
    // every other table has been re-read.
    void RefreshTable();
    // Empties the eight tables, the trash, the schedules and the budgets, in one transaction.
    void DeleteTableTable();

    const QString& DatabasePath() const { return databasePath_; }

    TConnection* Connect_Data;

    TTable* Tbl_Income;
    TTable* Tbl_Payout;
    TTable* Tbl_Bank;
    TTable* Tbl_Income_Option;
    TTable* Tbl_Payout_option;
    TTable* Tbl_family_option;
    TTable* Tbl_Bank_Option;
    TTable* Tbl_Debt_Option;

    TQuery* Qry_income_stat_renyuan;
    TQuery* Qry_income_stat_jine;
    TQuery* Qry_Income_Xiangmu;
    TQuery* Qry_Payout_Xiangmu;
    TQuery* Qry_Bank_Stat1;
    TQuery* Qry_Payout_stat1;
    TQuery* Qry_Payout_stat2;
    TQuery* Qry_Bank_Stat2;
    TQuery* Qry_income_stat3;
    TQuery* Qry_income_stat4;
    TQuery* Qry_Payout_stat3;
    TQuery* Qry_Payout_stat4;
    TQuery* QryIncomeData;
    TQuery* QryPayoutData;
    TQuery* QryBankList;

    TDataSource* Ds_income;
    TDataSource* Ds_payout;
    TDataSource* Ds_bank;
    TDataSource* Ds_Income_Option;
    TDataSource* Ds_payout_option;
    TDataSource* Ds_family_option;
    TDataSource* Ds_Bank_option;
    TDataSource* Ds_Debt_Option;
    TDataSource* DsIncomeData;
    TDataSource* DsPayoutData;
    TDataSource* DsBankList;

private:
    TTable* createTable(const char* name, const char* tableName);
    TQuery* createQuery(const char* name);
    TDataSource* createSource(const char* name, TDataSet* dataSet);
    void defineLedgerFields(TTable* table, bool withCard);

    QString databasePath_;
    MessageHandler showMessage_;
};

// The application's one data module.
extern TdataFm* dataFm;

/*
 * Builds the data layer that the windows bind to: one connection, the tables and queries on it,
 * and a data source for each dataset that gets bound. The constructor only creates and wires these
 * objects; DataModuleCreate then points the connection at the file and hands over to openconnect,
 * which opens the tables. Opening, refreshing and emptying walk the connection's own dataset list
 * and pick out members by Tag, so a table built through createTable joins them without being named
 * there. The ledgers get extra settings on top: shared field definitions, saving by their editors
 * and deletion to the trash.
 */
#include "data/ledger/frmdata.h"

#include "data/budget/budgets.h"
#include "data/engine/errors.h"
#include "data/schedules/schedules.h"
#include "data/trash/trash.h"

// Starts null and is not set by the constructor, so whoever creates the module must assign it
// before other code uses it.
TdataFm* dataFm = nullptr;

namespace {
// Marks the datasets that the group loops act on; createTable sets it, while createQuery sets 0 so
// that those loops pass queries by.
const int kGroupTag = 1;
}

// Opens nothing: the path is only stored until DataModuleCreate. The handler may be empty, which
// is why each use tests it first.
TdataFm::TdataFm(const QString& databasePath, MessageHandler showMessage, QObject* parent)
    : QObject(parent), databasePath_(databasePath), showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("dataFm"));
    // Must exist before the first createTable or createQuery call, since both hand this pointer to
    // the dataset they make.
    Connect_Data = new TConnection(this);
    Connect_Data->setObjectName(QStringLiteral("Connect_Data"));
    // Passing this as the context object ends the connection with the module, so the lambda can't
    // run on a destroyed one.
    connect(Connect_Data, &TConnection::logSetAside, this, [this](const QString& notice) {
        if (showMessage_) showMessage_(notice);
    });

    // The order of creation is the order in which the operations below visit the datasets.
    Tbl_Income = createTable("Tbl_Income", "income");
    defineLedgerFields(Tbl_Income, false);
    Tbl_Payout = createTable("Tbl_Payout", "payout");
    defineLedgerFields(Tbl_Payout, false);
    Tbl_Bank = createTable("Tbl_Bank", "bank");
    defineLedgerFields(Tbl_Bank, true);
    // A ledger record is stored only by its editor's save, never as a side effect.
    for (TTable* ledger : {Tbl_Income, Tbl_Payout, Tbl_Bank}) ledger->setEditorOwned(true);
    // What the user deletes waits in the trash, to be given back.
    for (TTable* ledger : {Tbl_Income, Tbl_Payout, Tbl_Bank}) ledger->setDeletesToTrash(true);

    Tbl_Income_Option = createTable("Tbl_Income_Option", "Income_Option");
    Tbl_Income_Option->addPersistentField("Tbl_Income_Optionxiangmu", "xiangmu", TFieldType::ftString, 50);
    Tbl_Income_Option->addPersistentField("Tbl_Income_Optiondisplay", "display", TFieldType::ftBoolean);

    Tbl_Payout_option = createTable("Tbl_Payout_option", "Payout_Option");
    Tbl_Payout_option->addPersistentField("Tbl_Payout_optionId", "Id", TFieldType::ftAutoInc);
    Tbl_Payout_option->addPersistentField("Tbl_Payout_optionxiangmu", "xiangmu", TFieldType::ftString, 50);
    Tbl_Payout_option->addPersistentField("Tbl_Payout_optiondisplay", "display", TFieldType::ftBoolean);

    Tbl_family_option = createTable("Tbl_family_option", "family_Option");

    Tbl_Bank_Option = createTable("Tbl_Bank_Option", "Bank_Option");
    Tbl_Bank_Option->addPersistentField("Tbl_Bank_OptionId", "Id", TFieldType::ftAutoInc);
    Tbl_Bank_Option->addPersistentField("Tbl_Bank_Optionyhmc", "yhmc", TFieldType::ftString, 50);
    Tbl_Bank_Option->addPersistentField("Tbl_Bank_Optionkhr", "khr", TFieldType::ftString, 10);
    Tbl_Bank_Option->addPersistentField("Tbl_Bank_Optionzh", "zh", TFieldType::ftString, 50);
    Tbl_Bank_Option->addPersistentField("Tbl_Bank_Optionbz", "bz", TFieldType::ftString, 100);

    Tbl_Debt_Option = createTable("Tbl_Debt_Option", "Debt_Option");

    Qry_income_stat_renyuan = createQuery("Qry_income_stat_renyuan");
    Qry_income_stat_jine = createQuery("Qry_income_stat_jine");
    Qry_Income_Xiangmu = createQuery("Qry_Income_Xiangmu");
    Qry_Payout_Xiangmu = createQuery("Qry_Payout_Xiangmu");
    Qry_Bank_Stat1 = createQuery("Qry_Bank_Stat1");
    Qry_Payout_stat1 = createQuery("Qry_Payout_stat1");
    Qry_Payout_stat2 = createQuery("Qry_Payout_stat2");
    Qry_Bank_Stat2 = createQuery("Qry_Bank_Stat2");
    Qry_income_stat3 = createQuery("Qry_income_stat3");
    Qry_income_stat4 = createQuery("Qry_income_stat4");
    Qry_Payout_stat3 = createQuery("Qry_Payout_stat3");
    Qry_Payout_stat4 = createQuery("Qry_Payout_stat4");
    QryIncomeData = createQuery("QryIncomeData");
    QryPayoutData = createQuery("QryPayoutData");
    QryBankList = createQuery("QryBankList");

    // The sources come last because createSource takes the dataset pointers by value; made
    // earlier, they would receive members not yet set.
    Ds_income = createSource("Ds_income", Tbl_Income);
    Ds_payout = createSource("Ds_payout", Tbl_Payout);
    Ds_bank = createSource("Ds_bank", Tbl_Bank);
    Ds_Income_Option = createSource("Ds_Income_Option", Tbl_Income_Option);
    Ds_payout_option = createSource("Ds_payout_option", Tbl_Payout_option);
    Ds_family_option = createSource("Ds_family_option", Tbl_family_option);
    Ds_Bank_option = createSource("Ds_Bank_option", Tbl_Bank_Option);
    Ds_Debt_Option = createSource("Ds_Debt_Option", Tbl_Debt_Option);
    DsIncomeData = createSource("DsIncomeData", QryIncomeData);
    DsPayoutData = createSource("DsPayoutData", QryPayoutData);
    DsBankList = createSource("DsBankList", QryBankList);
}

// The module becomes the table's QObject parent and so deletes it. The object name set here is
// also what defineLedgerFields builds its field names from.
TTable* TdataFm::createTable(const char* name, const char* tableName) {
    auto* table = new TTable(Connect_Data, this);
    table->setObjectName(QLatin1String(name));
    table->setTableName(QLatin1String(tableName));
    table->Tag = kGroupTag;
    return table;
}

TQuery* TdataFm::createQuery(const char* name) {
    auto* query = new TQuery(Connect_Data, this);
    query->setObjectName(QLatin1String(name));
    query->Tag = 0;
    return query;
}

TDataSource* TdataFm::createSource(const char* name, TDataSet* dataSet) {
    auto* source = new TDataSource(this);
    source->setObjectName(QLatin1String(name));
    source->setDataSet(dataSet);
    return source;
}

// Gives the three ledgers one column layout, differing only in kahao. Field object names are the
// table's object name followed by the column, so Tbl_Bank and "kahao" give "Tbl_Bankkahao"; the
// table must therefore be named before this runs.
void TdataFm::defineLedgerFields(TTable* table, bool withCard) {
    const QString prefix = table->objectName();
    const auto add = [&](const char* field, TFieldType type, int size) {
        table->addPersistentField(prefix + QLatin1String(field), QLatin1String(field), type, size);
    };
    // Only the text columns carry a length; the others pass 0.
    add("Id", TFieldType::ftAutoInc, 0);
    add("riqi", TFieldType::ftDate, 0);
    add("renyuan", TFieldType::ftString, 10);
    if (withCard) add("kahao", TFieldType::ftString, 50);
    add("xiangmu", TFieldType::ftString, 50);
    add("jine", TFieldType::ftFloat, 0);
    add("beizhu", TFieldType::ftString, 200);
}

// A first failure is caught and reported, then control still reaches openconnect, whose own Open
// is the second attempt.
void TdataFm::DataModuleCreate() {
    try {
        // Closed before the path changes, so the Open below works on databasePath_ even if the
        // connection was already open.
        Connect_Data->Close();
        Connect_Data->setDatabasePath(databasePath_);
        Connect_Data->Open();
    } catch (const Exception&) {
        if (showMessage_) showMessage_(tr("打开数据库失败！请检查数据库文件。"));
    }
    // Stands outside the try block so that a second failure leaves this method as an exception.
    openconnect();
}

// Can be called again while tables are open: those are refreshed, and only the closed ones are
// opened.
void TdataFm::openconnect() {
    Connect_Data->Open();
    for (int i = 0; i < Connect_Data->DataSetCount(); ++i) {
        TDataSet* dataSet = Connect_Data->DataSets(i);
        if (dataSet->Tag != kGroupTag) continue;
        // A table opened just now holds a fresh read, which is all a refresh would give.
        if (dataSet->Active())
            dataSet->Refresh();
        else
            dataSet->Open();
    }
    // The ledgers' amounts read left-aligned in the editors' grids.
    for (TTable* ledger : {Tbl_Income, Tbl_Payout, Tbl_Bank})
        if (TField* amount = ledger->FindField(QStringLiteral("jine")))
            amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TdataFm::closeconnect() { Connect_Data->Close(); }

// Works in two passes over the tagged datasets: the first re-reads those not being edited and sets
// the others aside, the second refreshes those set aside.
void TdataFm::RefreshTable() {
    // Tables without a pending record are re-read first: a pending record that the database
    // refuses then stops nothing but itself, and stays pending for the user to mend.
    QList<TDataSet*> pending;
    for (int i = 0; i < Connect_Data->DataSetCount(); ++i) {
        TDataSet* dataSet = Connect_Data->DataSets(i);
        if (dataSet->Tag != kGroupTag) continue;
        if (dataSet->Editing())
            pending << dataSet;
        else
            dataSet->Refresh();
    }
    for (TDataSet* dataSet : pending) dataSet->Refresh();
}

void TdataFm::DeleteTableTable() {
    // All eight tables and the trash are emptied in one transaction: all or nothing.
    QList<TTable*> tables;
    // The cast gives null for a dataset that is no TTable, and the null test comes first so that
    // Tag is read only from a real table.
    for (int i = 0; i < Connect_Data->DataSetCount(); ++i)
        if (auto* table = qobject_cast<TTable*>(Connect_Data->DataSets(i)); table && table->Tag == kGroupTag)
            tables << table;
    // Leaves each table open on a fresh read before the transaction begins, including one that was
    // closed until now.
    for (TTable* table : tables) {
        table->Close();
        table->Open();
    }
    TTransaction transaction(Connect_Data);
    for (TTable* table : tables) table->EmptyTable();
    // The recurring entries are made of the lists' names and go with them.
    Schedules::TScheduleBook::emptyAll(Connect_Data);
    Trash::empty(Connect_Data);
    // The budgets are set on the payout items and go with them.
    Budgets::TBudgetBook::emptyAll(Connect_Data);
    // An exception in any step above skips both this commit and the refresh below.
    transaction.commit();
    // Runs after the commit, so the tables and the windows bound to them show the emptied state.
    for (TTable* table : tables) table->Refresh();
}

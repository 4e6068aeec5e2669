#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class TdataFm;

// A fresh Kestrava database in a temporary folder, laid out as beside the executable
// (Data/Kestrava.db), with helpers to fill the few rows a test needs.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    QString folder() const { return dir_.path(); }
    QString path() const;

    // Runs one statement on a connection of its own, values bound in order.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // The same on any database file.
    static void execOn(const QString& path, const QString& sql, const QVariantList& values = {});
    // First column of the first row of a select.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    static QVariant scalarOn(const QString& path, const QString& sql, const QVariantList& values = {});
    // Takes a database of this schema back to version 2, as a file of that release holds it:
    // without the bill import's tables, the search index, the recurring entries and the trash,
    // records kept.
    static void makeVersionTwo(const QString& path);

    void addIncome(const QString& riqi, const QString& renyuan, const QString& xiangmu, double jine,
                   const QString& beizhu = {}) const;
    void addPayout(const QString& riqi, const QString& renyuan, const QString& xiangmu, double jine,
                   const QString& beizhu = {}) const;
    void addBank(const QString& riqi, const QString& renyuan, const QString& kahao,
                 const QString& xiangmu, double jine) const;
    void addFamily(const QString& xm) const;
    void addIncomeItem(const QString& xiangmu, bool display = true) const;
    void addPayoutItem(const QString& xiangmu, bool display = true) const;
    void addBankAccount(const QString& yhmc, const QString& zh) const;

    // Breaks the file's list of free pages, which nothing but a write or the page-by-page
    // check reads: every table reads as before, PRAGMA quick_check reports the damage. The
    // header stays sound.
    void damageFreePages() const;

    // A data module on this database, opened as at start-up, and made the application's
    // dataFm for the fixture's lifetime.
    TdataFm* openDataModule();

private:
    QTemporaryDir dir_;
    std::unique_ptr<TdataFm> dataModule_;
};

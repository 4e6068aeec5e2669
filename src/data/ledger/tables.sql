-- The Kestrava database: three ledgers and five lists. The first part of the whole schema
-- (schema.sql, written from the parts by `cmake --build build --target update_schema`).
-- Dates are TEXT yyyy-MM-dd; amounts are REAL; booleans are 0/1.
-- The database enforces the column sizes and the names that the lists need, and keeps
-- amounts finite and below 1E15 in magnitude, so that the statistics can always add them.
-- A ledger record's Id is never given again once used, so that a copy of the program still
-- showing a deleted record cannot mistake a newer one for it.
-- user_version 1 lacked the amount limit, 2 the bill import tables, 3 the search index
-- (search.sql), 4 the recurring entries (schedules.sql), 5 the trash (trash.sql), 6 the note
-- counts behind the editors' suggestions (suggestions.sql), 7 the payout date index that holds
-- items and amounts (dayindex.sql) and the find view's totals (findtotals.sql), 8 the guards
-- against replaces (replaceguard.sql) and the totals' overflow, 9 the time, counterpart and
-- order-number kind of each imported bill row, 10 the entries from phones (phone.sql), 11 the
-- file's mark (file_mark), 12 the budgets (budget.sql), 13 the items remembered for other
-- programs' categories (import_category_choice); opening such a file upgrades it (schema.cpp).
PRAGMA application_id = 1263752278;
PRAGMA user_version = 14;

CREATE TABLE income (
    Id      INTEGER PRIMARY KEY AUTOINCREMENT,
    riqi    DATE CHECK (riqi IS NULL OR (length(riqi) = 10 AND date(riqi) IS riqi)),
    renyuan TEXT(10) CHECK (length(renyuan) <= 10),
    xiangmu TEXT(50) CHECK (length(xiangmu) <= 50),
    jine    DOUBLE CHECK (jine IS NULL OR (typeof(jine) IN ('real', 'integer') AND abs(jine) < 1e15)),
    beizhu  TEXT(200) CHECK (length(beizhu) <= 200)
);

CREATE TABLE payout (
    Id      INTEGER PRIMARY KEY AUTOINCREMENT,
    riqi    DATE CHECK (riqi IS NULL OR (length(riqi) = 10 AND date(riqi) IS riqi)),
    renyuan TEXT(10) CHECK (length(renyuan) <= 10),
    xiangmu TEXT(50) CHECK (length(xiangmu) <= 50),
    jine    DOUBLE CHECK (jine IS NULL OR (typeof(jine) IN ('real', 'integer') AND abs(jine) < 1e15)),
    beizhu  TEXT(200) CHECK (length(beizhu) <= 200)
);

CREATE TABLE bank (
    Id      INTEGER PRIMARY KEY AUTOINCREMENT,
    riqi    DATE CHECK (riqi IS NULL OR (length(riqi) = 10 AND date(riqi) IS riqi)),
    renyuan TEXT(10) CHECK (length(renyuan) <= 10),
    kahao   TEXT(50) CHECK (length(kahao) <= 50),
    xiangmu TEXT(50) CHECK (length(xiangmu) <= 50),
    jine    DOUBLE CHECK (jine IS NULL OR (typeof(jine) IN ('real', 'integer') AND abs(jine) < 1e15)),
    beizhu  TEXT(200) CHECK (length(beizhu) <= 200)
);

-- A new item is shown in the editors unless the user says otherwise.
CREATE TABLE Income_Option (
    xiangmu TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50),
    display BOOLEAN NOT NULL DEFAULT 1 CHECK (display IN (0, 1))
);

CREATE TABLE Payout_Option (
    Id      INTEGER PRIMARY KEY,
    xiangmu TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50),
    display BOOLEAN NOT NULL DEFAULT 1 CHECK (display IN (0, 1))
);

CREATE TABLE family_Option (
    xm   TEXT(10) NOT NULL CHECK (length(xm) <= 10),
    cw   TEXT(10) CHECK (length(cw) <= 10),
    csny TEXT(20) CHECK (length(csny) <= 20),
    gzdw TEXT(50) CHECK (length(gzdw) <= 50),
    bz   TEXT(100) CHECK (length(bz) <= 100)
);

CREATE TABLE Bank_Option (
    Id   INTEGER PRIMARY KEY,
    yhmc TEXT(50) NOT NULL CHECK (length(yhmc) <= 50),
    khr  TEXT(10) CHECK (length(khr) <= 10),
    zh   TEXT(50) NOT NULL CHECK (length(zh) <= 50),
    bz   TEXT(100) CHECK (length(bz) <= 100)
);

CREATE TABLE Debt_Option (
    rq  TEXT(20) CHECK (length(rq) <= 20),
    jh  TEXT(10) CHECK (length(jh) <= 10),
    jsr TEXT(10) CHECK (length(jsr) <= 10),
    xgr TEXT(10) CHECK (length(xgr) <= 10),
    je  TEXT(20) CHECK (length(je) <= 20),
    bz  TEXT(100) CHECK (length(bz) <= 100)
);

-- Bill import (user_version 3). Each import is logged; each bill row it stored is kept with
-- its source and order number, so no row is imported twice, and with the record as stored,
-- so undoing the import removes exactly the records nobody has changed since.
CREATE TABLE import_log (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT,
    file        TEXT NOT NULL,
    format      TEXT NOT NULL,
    renyuan     TEXT(10) CHECK (length(renyuan) <= 10),
    imported_at TEXT NOT NULL,
    rows_read   INTEGER NOT NULL,
    rows_stored INTEGER NOT NULL,
    undone_at   TEXT
);

CREATE TABLE import_row (
    source    TEXT NOT NULL,
    order_no  TEXT NOT NULL,
    merchant_no TEXT,
    import_id INTEGER NOT NULL REFERENCES import_log (Id),
    ledger    TEXT NOT NULL CHECK (ledger IN ('payout', 'income')),
    record_id INTEGER NOT NULL,
    riqi      DATE,
    renyuan   TEXT,
    xiangmu   TEXT,
    jine      DOUBLE,
    beizhu    TEXT,
    -- The bill's own time (hh:mm:ss, empty where it had none) and counterpart, and whether
    -- order_no is the bill's own number (1) or made from date, time, amount and counterpart
    -- (0): a re-saved copy of the bill, its order numbers lost, is recognised by them.
    shijian     TEXT,
    counterpart TEXT,
    order_known INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (source, order_no)
);

-- Keyword rules: the first by priority whose keyword the field contains gives the item.
CREATE TABLE import_rule (
    Id       INTEGER PRIMARY KEY,
    priority INTEGER NOT NULL,
    field    TEXT NOT NULL CHECK (field IN ('counterpart', 'product', 'category')),
    keyword  TEXT NOT NULL CHECK (length(keyword) > 0),
    ledger   TEXT NOT NULL CHECK (ledger IN ('payout', 'income')),
    xiangmu  TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50)
);

-- The item the user last imported a counterpart's row under.
CREATE TABLE import_choice (
    ledger      TEXT NOT NULL CHECK (ledger IN ('payout', 'income')),
    counterpart TEXT NOT NULL,
    xiangmu     TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50),
    PRIMARY KEY (ledger, counterpart)
);

-- The item the user imported a category of another program's file under (user_version 14), by
-- the program the file came from (its import source): GnuCash's Food:Lunch says nothing of a
-- QIF file's category of the same text.
CREATE TABLE import_category_choice (
    source   TEXT NOT NULL CHECK (length(source) > 0),
    ledger   TEXT NOT NULL CHECK (ledger IN ('payout', 'income')),
    category TEXT NOT NULL CHECK (length(category) > 0),
    xiangmu  TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50),
    PRIMARY KEY (source, ledger, category)
);

-- Column mappings for statements of no known layout, by name.
CREATE TABLE import_profile (
    name     TEXT PRIMARY KEY CHECK (length(name) > 0),
    settings TEXT NOT NULL
);

CREATE INDEX import_row_import ON import_row (import_id);
CREATE INDEX import_row_record ON import_row (ledger, record_id);
CREATE INDEX import_row_merchant ON import_row (source, merchant_no);
CREATE INDEX import_row_day ON import_row (source, riqi);
-- The check of bill rows against records typed by hand reads the ledgers by date.
CREATE INDEX income_riqi ON income (riqi);

-- The mark of this file (user_version 12): a random text the program writes anew while the file
-- is in the write-ahead log, each time the log has been copied into it whole. The same mark is
-- kept beside the file with the log, so that a log is only ever played into the file it
-- belongs to; a copy the program makes of the file carries no mark.
CREATE TABLE file_mark (
    id   INTEGER PRIMARY KEY CHECK (id = 1),
    mark TEXT NOT NULL
);

-- The whole Kestrava schema: every table, index and trigger of a new database, in one file
-- that any SQLite tool can build a sound database from. Written from its parts in
-- src/data by `cmake --build build --target update_schema`; edit the parts, not this file.

-- ==== ledger/tables.sql ====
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

-- ==== find/search.sql ====
-- The search index (schema version 4): finds any part of a record's person, item, card number
-- and note in the three ledgers without reading them.
--
-- search_index holds each record under its key: its date's day number, then its Id, then its
-- ledger (1 income, 2 payout, 3 bank), so that the index gives the newest records first and a
-- date range is a range of keys. It keeps no copy of the texts (content='') and no positions
-- (detail=none): a query asks for trigrams, and the program checks each record it names
-- against the record itself.
-- A note is held as its trigrams, framed by char(1), so that every part of one or two
-- characters lies inside some trigram. Persons, items and card numbers are few and repeat in
-- every record, so each is held as one code of its own, a trigram no text holds: char(2) and
-- two characters from the private use area, made from its row in search_names. A query finds
-- the names that hold it there, and asks the index for their codes.
-- search_notes holds every note the ledgers have held: a query of one or two characters looks
-- there for the notes that hold it, and asks the index for a trigram of each.
-- Neither list forgets a text: a name's code must stay what it was while a record holds it, and
-- a note no longer held only costs a lookup.
-- Every record also holds the trigram char(3, 3, 3) (column every), through which the index
-- lists all records by key; it costs less than the sizes of columns that the index would
-- otherwise keep for each record (columnsize=0).
-- Triggers keep all three current with every write, whoever writes.
CREATE VIRTUAL TABLE search_index USING fts5(note, person, item, card, every, tokenize = 'trigram',
                                             content = '', detail = none, columnsize = 0);

CREATE TABLE search_names (
    id   INTEGER PRIMARY KEY,
    word TEXT NOT NULL UNIQUE
);

CREATE TABLE search_notes (
    word TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

-- What the index holds for each record, from the ledgers themselves: the triggers below write
-- the same, and building the index anew reads it here. The names must be listed first.
CREATE VIEW search_source (key, note, person, item, card, every) AS
    SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 1), char(1) || ifnull(beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = renyuan), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = xiangmu), NULL, char(3, 3, 3) FROM income
    UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 2), char(1) || ifnull(beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = renyuan), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = xiangmu), NULL, char(3, 3, 3) FROM payout
    UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 3), char(1) || ifnull(beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = renyuan), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = xiangmu), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = kahao), char(3, 3, 3) FROM bank;

CREATE VIEW search_source_names (word) AS
    SELECT renyuan FROM income WHERE renyuan <> '' UNION SELECT xiangmu FROM income WHERE xiangmu <> ''
    UNION SELECT renyuan FROM payout WHERE renyuan <> '' UNION SELECT xiangmu FROM payout WHERE xiangmu <> ''
    UNION SELECT renyuan FROM bank WHERE renyuan <> '' UNION SELECT xiangmu FROM bank WHERE xiangmu <> ''
    UNION SELECT kahao FROM bank WHERE kahao <> '';

CREATE VIEW search_source_notes (word) AS
    SELECT beizhu FROM income WHERE beizhu <> '' UNION SELECT beizhu FROM payout WHERE beizhu <> ''
    UNION SELECT beizhu FROM bank WHERE beizhu <> '';

CREATE TRIGGER income_search_insert AFTER INSERT ON income BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 1),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER income_search_delete AFTER DELETE ON income BEGIN
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 1),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER income_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, beizhu ON income BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 1),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), NULL, char(3, 3, 3));
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 1),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER payout_search_insert AFTER INSERT ON payout BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 2),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER payout_search_delete AFTER DELETE ON payout BEGIN
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 2),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER payout_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, beizhu ON payout BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 2),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), NULL, char(3, 3, 3));
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 2),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), NULL, char(3, 3, 3));
END;

CREATE TRIGGER bank_search_insert AFTER INSERT ON bank BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.kahao)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 3),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.kahao), char(3, 3, 3));
END;

CREATE TRIGGER bank_search_delete AFTER DELETE ON bank BEGIN
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 3),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.kahao), char(3, 3, 3));
END;

CREATE TRIGGER bank_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, kahao, beizhu ON bank BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, note, person, item, card, every) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 3),
        char(1) || ifnull(old.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.xiangmu), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = old.kahao), char(3, 3, 3));
    INSERT INTO search_names (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.kahao)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_names WHERE word = w);
    INSERT INTO search_notes (word) SELECT new.beizhu
        WHERE new.beizhu <> '' AND NOT EXISTS (SELECT 1 FROM search_notes WHERE word = new.beizhu);
    INSERT INTO search_index (rowid, note, person, item, card, every) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 3),
        char(1) || ifnull(new.beizhu, '') || char(1), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.renyuan),
        (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.xiangmu), (SELECT char(2, 57344 + id % 6400, 57344 + id / 6400) FROM search_names WHERE word = new.kahao), char(3, 3, 3));
END;

-- ==== schedules/schedules.sql ====
-- Recurring entries (schema version 5). A schedule is a record to be made again and again
-- (its ledger, person, card for the bank, item, amount, note) and the rule of its dates.
-- Nothing is posted by itself: each date the rule gives is due until the user confirms,
-- skips or postpones it, and what was done is kept in schedule_mark under the schedule and
-- the date, so no date is ever settled twice. A NULL amount is asked for each time.
-- every: 'month' on day `day` (the month's last day when shorter) every `step` months from the
-- start's month; 'year' on month/day every `step` years; 'week' on weekday `day` (1 Monday to
-- 7 Sunday) every `step` weeks from the start's week. Dates before resumed (set when a paused
-- schedule goes on again) are not listed.
CREATE TABLE schedule (
    Id      INTEGER PRIMARY KEY AUTOINCREMENT,
    ledger  TEXT NOT NULL CHECK (ledger IN ('income', 'payout', 'bank')),
    renyuan TEXT(10) NOT NULL CHECK (length(renyuan) BETWEEN 1 AND 10),
    kahao   TEXT(50) CHECK (length(kahao) <= 50),
    xiangmu TEXT(50) NOT NULL CHECK (length(xiangmu) BETWEEN 1 AND 50),
    jine    DOUBLE CHECK (jine IS NULL OR (typeof(jine) IN ('real', 'integer') AND abs(jine) < 1e15)),
    beizhu  TEXT(200) CHECK (length(beizhu) <= 200),
    every   TEXT NOT NULL CHECK (every IN ('month', 'year', 'week')),
    step    INTEGER NOT NULL DEFAULT 1 CHECK (step BETWEEN 1 AND 99),
    day     INTEGER NOT NULL CHECK (day BETWEEN 1 AND 31),
    month   INTEGER CHECK (month IS NULL OR month BETWEEN 1 AND 12),
    start   DATE NOT NULL CHECK (length(start) = 10 AND date(start) IS start),
    until   DATE CHECK (until IS NULL OR (length(until) = 10 AND date(until) IS until)),
    paused  BOOLEAN NOT NULL DEFAULT 0 CHECK (paused IN (0, 1)),
    resumed DATE CHECK (resumed IS NULL OR (length(resumed) = 10 AND date(resumed) IS resumed))
);

-- One row per settled or postponed date of a schedule; the key makes a second confirmation
-- of the same date write nothing. A confirmed date names the record it posted.
CREATE TABLE schedule_mark (
    schedule_id INTEGER NOT NULL,
    due         DATE NOT NULL,
    state       TEXT NOT NULL CHECK (state IN ('confirmed', 'skipped', 'postponed')),
    record_id   INTEGER CHECK ((state = 'confirmed') = (record_id IS NOT NULL)),
    moved_to    DATE CHECK ((state = 'postponed') = (moved_to IS NOT NULL)),
    PRIMARY KEY (schedule_id, due)
) WITHOUT ROWID;

-- ==== trash/trash.sql ====
-- The trash (schema version 6): ledger records that the user deleted, kept whole with their
-- ledger and Id, so that they can be put back as they were. The records of one user action
-- (one 删除, one import undone) share a deletion number, so that they come back together.
-- A record removed by undoing an import keeps what the import knew of its bill row, so that
-- it comes back known as imported and is not imported twice.
-- Statistics and the search index read the ledgers alone: a record in here counts nowhere.
CREATE TABLE trash (
    Id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    deletion           INTEGER NOT NULL,
    ledger             TEXT NOT NULL CHECK (ledger IN ('income', 'payout', 'bank')),
    record_id          INTEGER NOT NULL,
    riqi               DATE,
    renyuan            TEXT,
    kahao              TEXT,
    xiangmu            TEXT,
    jine               DOUBLE,
    beizhu             TEXT,
    deleted_at         TEXT NOT NULL,
    import_id          INTEGER,
    import_source      TEXT,
    import_order_no    TEXT,
    import_merchant_no TEXT
);

CREATE INDEX trash_deletion ON trash (deletion);
-- Entries older than the days the trash keeps them are removed by their time of deletion.
CREATE INDEX trash_deleted_at ON trash (deleted_at);

-- ==== suggestions/suggestions.sql ====
-- The note suggestions (schema version 7): for each ledger, item and note, how many records
-- hold that note under that item, and the latest date among them. The editors offer an item's
-- notes from here, most used first, and fill the item of a note that only one item has held,
-- without reading the ledgers. A record without a note counts nowhere; a record without an
-- item counts under the empty item.
-- Triggers keep it current in the transaction of every write, whoever writes: the editors,
-- the batch, imports, the trash giving a record back, another program. A row whose last
-- record goes is removed. A delete leaves last_used as it was: it only orders notes used
-- equally often, and finding the date before would mean reading the ledger.
CREATE TABLE note_use (
    ledger    TEXT NOT NULL CHECK (ledger IN ('income', 'payout', 'bank')),
    item      TEXT NOT NULL,
    note      TEXT NOT NULL,
    uses      INTEGER NOT NULL,
    last_used DATE,
    PRIMARY KEY (ledger, item, note)
) WITHOUT ROWID;

-- Which items a note was filed under, and the notes that start with a text whatever their item.
CREATE INDEX note_use_note ON note_use (ledger, note);

CREATE TRIGGER income_note_use_insert AFTER INSERT ON income WHEN new.beizhu <> '' BEGIN
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'income', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

CREATE TRIGGER income_note_use_delete AFTER DELETE ON income WHEN old.beizhu <> '' BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'income' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'income' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
END;

CREATE TRIGGER income_note_use_update AFTER UPDATE OF riqi, xiangmu, beizhu ON income BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'income' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'income' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'income', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

CREATE TRIGGER payout_note_use_insert AFTER INSERT ON payout WHEN new.beizhu <> '' BEGIN
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'payout', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

CREATE TRIGGER payout_note_use_delete AFTER DELETE ON payout WHEN old.beizhu <> '' BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'payout' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'payout' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
END;

CREATE TRIGGER payout_note_use_update AFTER UPDATE OF riqi, xiangmu, beizhu ON payout BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'payout' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'payout' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'payout', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

CREATE TRIGGER bank_note_use_insert AFTER INSERT ON bank WHEN new.beizhu <> '' BEGIN
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'bank', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

CREATE TRIGGER bank_note_use_delete AFTER DELETE ON bank WHEN old.beizhu <> '' BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'bank' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'bank' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
END;

CREATE TRIGGER bank_note_use_update AFTER UPDATE OF riqi, xiangmu, beizhu ON bank BEGIN
    UPDATE note_use SET uses = uses - 1 WHERE ledger = 'bank' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu;
    DELETE FROM note_use WHERE ledger = 'bank' AND item = ifnull(old.xiangmu, '') AND note = old.beizhu AND uses <= 0;
    INSERT INTO note_use (ledger, item, note, uses, last_used)
        SELECT 'bank', ifnull(new.xiangmu, ''), new.beizhu, 1, new.riqi WHERE new.beizhu <> ''
        ON CONFLICT (ledger, item, note) DO UPDATE SET uses = uses + 1, last_used = max(ifnull(last_used, ''), ifnull(excluded.last_used, ''));
END;

-- ==== ledger/dayindex.sql ====
-- The payout date index (schema version 8) holds each record's item and amount beside its
-- date, so that a month's payouts per day and item are summed from the index alone: with the
-- date alone in the index, every record of the month cost a lookup in the table, one page
-- read each where the month's records lie scattered. It takes the place of that index (every
-- read by date uses this one as well), so the file grows by the items and amounts only.
CREATE INDEX payout_day ON payout (riqi, xiangmu, jine);

-- ==== find/findtotals.sql ====
-- The count and sums behind the find view (schema version 8; units kept exact from 9): for each
-- ledger (1 income, 2 payout, 3 bank), month, person, item and card number, how many records there
-- are and the exact sum of their amounts. A search whose words all lie in the names adds these up for the
-- months inside its date range instead of reading the records: a word found in one person or
-- item stands for a large share of the ledgers.
--
-- month is yyyy-MM, '' for records without a date; a name the record lacks is ''.
-- units is the sum of the amounts with at most four decimals below 2^52 / 10^4 in magnitude, in
-- units of 10^-4: those amounts are the only ones SQL can add exactly, and for them
-- round(jine * 10000) / 10000.0 = jine tells them apart (in that range no other amount of four
-- decimals rounds to the same double). others counts the rest of the amounts (NULL ones add
-- nothing and are not counted there); the records of a group with any are read instead.
-- units is exact or NULL, never near: a group whose units reach 2^62 in magnitude gets NULL from
-- its next change on (no single amount's units reach 2^52, so no addition before it can pass the
-- engine's integers and turn units into a real that a later subtraction would bring back as a
-- wrong integer), and a rebuild past 2^53 leaves it NULL; the records of such a group are read.
-- Triggers keep it in the transaction of every write, whoever writes; a group whose last
-- record goes is removed.
CREATE TABLE find_totals (
    ledger  INTEGER NOT NULL,
    month   TEXT NOT NULL,
    person  TEXT NOT NULL,
    item    TEXT NOT NULL,
    card    TEXT NOT NULL,
    records INTEGER NOT NULL,
    units   INTEGER,
    others  INTEGER NOT NULL,
    PRIMARY KEY (ledger, month, person, item, card)
) WITHOUT ROWID;

-- The records of a month that the totals cannot give (the edges of a date range, groups with
-- other amounts) are read by date.
CREATE INDEX bank_riqi ON bank (riqi);

-- The same groups, made from the ledgers themselves: building the totals anew reads them here.
CREATE VIEW find_totals_source (ledger, month, person, item, card, units, others) AS
    SELECT 1, ifnull(substr(riqi, 1, 7), ''), ifnull(renyuan, ''), ifnull(xiangmu, ''), '',
        CASE WHEN (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN CAST(round(jine * 10000) AS INTEGER) ELSE 0 END,
        CASE WHEN jine IS NULL OR (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN 0 ELSE 1 END FROM income
    UNION ALL SELECT 2, ifnull(substr(riqi, 1, 7), ''), ifnull(renyuan, ''), ifnull(xiangmu, ''), '',
        CASE WHEN (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN CAST(round(jine * 10000) AS INTEGER) ELSE 0 END,
        CASE WHEN jine IS NULL OR (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN 0 ELSE 1 END FROM payout
    UNION ALL SELECT 3, ifnull(substr(riqi, 1, 7), ''), ifnull(renyuan, ''), ifnull(xiangmu, ''), ifnull(kahao, ''),
        CASE WHEN (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN CAST(round(jine * 10000) AS INTEGER) ELSE 0 END,
        CASE WHEN jine IS NULL OR (abs(jine) < 450359962737.0496 AND round(jine * 10000) / 10000.0 = jine) THEN 0 ELSE 1 END FROM bank;

CREATE TRIGGER income_totals_insert AFTER INSERT ON income BEGIN
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (1, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), '', 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

CREATE TRIGGER income_totals_delete AFTER DELETE ON income BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 1 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '';
    DELETE FROM find_totals WHERE ledger = 1 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '' AND records <= 0;
END;

CREATE TRIGGER income_totals_update AFTER UPDATE OF riqi, renyuan, xiangmu, jine ON income BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 1 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '';
    DELETE FROM find_totals WHERE ledger = 1 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '' AND records <= 0;
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (1, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), '', 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

CREATE TRIGGER payout_totals_insert AFTER INSERT ON payout BEGIN
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (2, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), '', 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

CREATE TRIGGER payout_totals_delete AFTER DELETE ON payout BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 2 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '';
    DELETE FROM find_totals WHERE ledger = 2 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '' AND records <= 0;
END;

CREATE TRIGGER payout_totals_update AFTER UPDATE OF riqi, renyuan, xiangmu, jine ON payout BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 2 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '';
    DELETE FROM find_totals WHERE ledger = 2 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = '' AND records <= 0;
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (2, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), '', 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

CREATE TRIGGER bank_totals_insert AFTER INSERT ON bank BEGIN
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (3, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), ifnull(new.kahao, ''), 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

CREATE TRIGGER bank_totals_delete AFTER DELETE ON bank BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 3 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = ifnull(old.kahao, '');
    DELETE FROM find_totals WHERE ledger = 3 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = ifnull(old.kahao, '') AND records <= 0;
END;

CREATE TRIGGER bank_totals_update AFTER UPDATE OF riqi, renyuan, xiangmu, kahao, jine ON bank BEGIN
    UPDATE find_totals SET records = records - 1,
        units = CASE WHEN abs(units) < 4611686018427387904 THEN units - (CASE WHEN (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN CAST(round(old.jine * 10000) AS INTEGER) ELSE 0 END) END,
        others = others - (CASE WHEN old.jine IS NULL OR (abs(old.jine) < 450359962737.0496 AND round(old.jine * 10000) / 10000.0 = old.jine) THEN 0 ELSE 1 END)
        WHERE ledger = 3 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = ifnull(old.kahao, '');
    DELETE FROM find_totals WHERE ledger = 3 AND month = ifnull(substr(old.riqi, 1, 7), '') AND person = ifnull(old.renyuan, '') AND item = ifnull(old.xiangmu, '') AND card = ifnull(old.kahao, '') AND records <= 0;
    INSERT INTO find_totals (ledger, month, person, item, card, records, units, others)
        VALUES (3, ifnull(substr(new.riqi, 1, 7), ''), ifnull(new.renyuan, ''), ifnull(new.xiangmu, ''), ifnull(new.kahao, ''), 1,
                CASE WHEN (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN CAST(round(new.jine * 10000) AS INTEGER) ELSE 0 END,
                CASE WHEN new.jine IS NULL OR (abs(new.jine) < 450359962737.0496 AND round(new.jine * 10000) / 10000.0 = new.jine) THEN 0 ELSE 1 END)
        ON CONFLICT (ledger, month, person, item, card)
        DO UPDATE SET records = records + 1, units = CASE WHEN abs(units) < 4611686018427387904 THEN units + excluded.units END, others = others + excluded.others;
END;

-- ==== ledger/replaceguard.sql ====
-- Guards of the kept tables (schema version 9). A replace (INSERT OR REPLACE, REPLACE INTO,
-- UPDATE OR REPLACE) on an Id that a record holds deletes that record without running its delete
-- triggers (the engine runs none for a replace while recursive_triggers is off, its default), so
-- find_totals, search_index and note_use would go on counting the record it replaced, for good.
-- The sqlite3 shell or a sync tool may write that way; such a write is refused here, whoever
-- writes, with the advice to change the record by UPDATE. Plain inserts on a used Id fail all the
-- same (with this text rather than the engine's), and an upsert or INSERT OR IGNORE on one is
-- refused too: the guard runs before the engine looks at the conflict. The program's own writers
-- never give an Id that a record holds (the trash looks first before it puts a record back).
-- The engine gives a BEFORE INSERT trigger an Id of -1 where the insert names none, so only the
-- Ids a ledger gives out (1 and up) are looked up.
CREATE TRIGGER income_replace_guard BEFORE INSERT ON income WHEN new.Id > 0 BEGIN
    SELECT RAISE(ABORT, 'income already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM income WHERE Id = new.Id);
END;

CREATE TRIGGER income_replace_guard_id BEFORE UPDATE OF Id ON income WHEN new.Id IS NOT old.Id BEGIN
    SELECT RAISE(ABORT, 'income already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM income WHERE Id = new.Id);
END;

CREATE TRIGGER payout_replace_guard BEFORE INSERT ON payout WHEN new.Id > 0 BEGIN
    SELECT RAISE(ABORT, 'payout already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM payout WHERE Id = new.Id);
END;

CREATE TRIGGER payout_replace_guard_id BEFORE UPDATE OF Id ON payout WHEN new.Id IS NOT old.Id BEGIN
    SELECT RAISE(ABORT, 'payout already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM payout WHERE Id = new.Id);
END;

CREATE TRIGGER bank_replace_guard BEFORE INSERT ON bank WHEN new.Id > 0 BEGIN
    SELECT RAISE(ABORT, 'bank already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM bank WHERE Id = new.Id);
END;

CREATE TRIGGER bank_replace_guard_id BEFORE UPDATE OF Id ON bank WHEN new.Id IS NOT old.Id BEGIN
    SELECT RAISE(ABORT, 'bank already holds a record with this Id: change it with UPDATE')
        WHERE EXISTS (SELECT 1 FROM bank WHERE Id = new.Id);
END;

-- ==== phone/phone.sql ====
-- Entries from phones on the home network (schema version 11).
--
-- A paired device is known by the hash of its token: the token itself is only ever on the
-- phone. A removed device keeps its row (its entries still name it) but loses its hash, so no
-- request can be made under it again.
CREATE TABLE phone_device (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT,
    name        TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 20),
    token_hash  TEXT UNIQUE CHECK (token_hash IS NULL OR length(token_hash) = 64),
    paired_at   TEXT NOT NULL,
    last_used   TEXT,
    last_person TEXT,
    removed_at  TEXT
);

-- One row per entry a phone made, keyed by the device and the id the phone gave it: written in
-- the transaction of its ledger record, so an id is stored at most once whatever the retries.
-- The values are the record as stored, given back to a phone that sends the same id again.
CREATE TABLE phone_entry (
    device_id  INTEGER NOT NULL REFERENCES phone_device (Id),
    entry_id   TEXT NOT NULL CHECK (length(entry_id) BETWEEN 8 AND 64),
    ledger     TEXT NOT NULL CHECK (ledger IN ('payout', 'income')),
    record_id  INTEGER NOT NULL,
    riqi       TEXT NOT NULL,
    renyuan    TEXT NOT NULL,
    xiangmu    TEXT NOT NULL,
    jine       DOUBLE NOT NULL,
    beizhu     TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    undone_at  TEXT,
    PRIMARY KEY (device_id, entry_id)
) WITHOUT ROWID;

CREATE INDEX phone_entry_created ON phone_entry (device_id, created_at);

-- ==== budget/budget.sql ====
-- Budgets (schema version 13): an amount per payout item per month. A row says that from its
-- month on the item's budget is jine, until a later row of the same item changes it; a row
-- whose jine is NULL ends the budget from its month on. The item '' holds the one optional
-- budget for the whole month. month is yyyy-MM.
CREATE TABLE budget (
    xiangmu TEXT(50) NOT NULL CHECK (length(xiangmu) <= 50),
    month   TEXT NOT NULL CHECK (length(month) = 7 AND date(month || '-01') IS month || '-01'),
    jine    DOUBLE CHECK (jine IS NULL OR (typeof(jine) IN ('real', 'integer') AND jine >= 0 AND jine < 1e15)),
    PRIMARY KEY (xiangmu, month)
) WITHOUT ROWID;

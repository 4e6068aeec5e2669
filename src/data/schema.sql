-- The Kestrava database: three ledgers and five lists.
-- Dates are TEXT yyyy-MM-dd; amounts are REAL; booleans are 0/1.
-- The database enforces the column sizes and the names that the lists need, and keeps
-- amounts finite and below 1E15 in magnitude, so that the statistics can always add them.
-- A ledger record's Id is never given again once used, so that a copy of the program still
-- showing a deleted record cannot mistake a newer one for it.
-- user_version 1 lacked the amount limit, 2 the search index (search.sql); opening such a file
-- upgrades it (schema.cpp).
PRAGMA application_id = 1263752278;
PRAGMA user_version = 4;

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

-- The payout editor's per-day table reads one month of payouts by date.
CREATE INDEX payout_riqi ON payout (riqi);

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

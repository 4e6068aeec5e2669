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

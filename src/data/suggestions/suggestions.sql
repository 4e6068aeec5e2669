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

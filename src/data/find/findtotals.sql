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

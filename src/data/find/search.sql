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

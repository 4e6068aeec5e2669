-- The search index (schema version 4): finds any part of a record's person, item, card number
-- and note in the three ledgers without reading them.
-- search_index holds each record's texts as trigrams. It keeps no copy of the texts
-- (content='') and no positions (detail=none): a query asks for its trigrams and the program
-- checks each record it names against the record itself. A record's rowid there is its key:
-- its date's day number, then its Id, then its ledger (1 income, 2 payout, 3 bank), so the
-- index gives the newest records first and a date range is a range of keys. The texts are
-- joined and framed by char(1), which no typed text holds, so that every part of one or two
-- characters lies inside some trigram.
-- search_words holds every text that any of those fields has held: a query of one or two
-- characters looks there for the texts that hold it, and asks the index for a trigram of each.
-- A text no longer held stays until the file is compacted; it only costs a lookup.
-- Triggers keep both current with every write, whoever writes.
CREATE VIRTUAL TABLE search_index USING fts5(t, tokenize = 'trigram', content = '', detail = none);

-- What the index holds for each record, from the ledgers themselves: the triggers below write
-- the same key and text, and building the index anew reads them here.
CREATE VIEW search_source (key, t) AS
    SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 1), char(1) || ifnull(renyuan, '') || char(1) || ifnull(xiangmu, '') || char(1) || '' || char(1) || ifnull(beizhu, '') || char(1) FROM income
    UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 2), char(1) || ifnull(renyuan, '') || char(1) || ifnull(xiangmu, '') || char(1) || '' || char(1) || ifnull(beizhu, '') || char(1) FROM payout
    UNION ALL SELECT ((ifnull(CAST(julianday(riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (Id << 2) + 3), char(1) || ifnull(renyuan, '') || char(1) || ifnull(xiangmu, '') || char(1) || ifnull(kahao, '') || char(1) || ifnull(beizhu, '') || char(1) FROM bank;

CREATE VIEW search_source_words (word) AS
    SELECT renyuan FROM income WHERE renyuan <> '' UNION SELECT xiangmu FROM income WHERE xiangmu <> ''
    UNION SELECT beizhu FROM income WHERE beizhu <> ''
    UNION SELECT renyuan FROM payout WHERE renyuan <> '' UNION SELECT xiangmu FROM payout WHERE xiangmu <> ''
    UNION SELECT beizhu FROM payout WHERE beizhu <> ''
    UNION SELECT renyuan FROM bank WHERE renyuan <> '' UNION SELECT xiangmu FROM bank WHERE xiangmu <> ''
    UNION SELECT kahao FROM bank WHERE kahao <> '' UNION SELECT beizhu FROM bank WHERE beizhu <> '';

CREATE TABLE search_words (
    word TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

CREATE TRIGGER income_search_insert AFTER INSERT ON income BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 1),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || '' || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

CREATE TRIGGER income_search_delete AFTER DELETE ON income BEGIN
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 1),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || '' || char(1) || ifnull(old.beizhu, '') || char(1));
END;

CREATE TRIGGER income_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, beizhu ON income BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 1),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || '' || char(1) || ifnull(old.beizhu, '') || char(1));
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 1),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || '' || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

CREATE TRIGGER payout_search_insert AFTER INSERT ON payout BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 2),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || '' || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

CREATE TRIGGER payout_search_delete AFTER DELETE ON payout BEGIN
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 2),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || '' || char(1) || ifnull(old.beizhu, '') || char(1));
END;

CREATE TRIGGER payout_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, beizhu ON payout BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 2),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || '' || char(1) || ifnull(old.beizhu, '') || char(1));
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 2),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || '' || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

CREATE TRIGGER bank_search_insert AFTER INSERT ON bank BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 3),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || ifnull(new.kahao, '') || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.kahao UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

CREATE TRIGGER bank_search_delete AFTER DELETE ON bank BEGIN
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 3),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || ifnull(old.kahao, '') || char(1) || ifnull(old.beizhu, '') || char(1));
END;

CREATE TRIGGER bank_search_update AFTER UPDATE OF Id, riqi, renyuan, xiangmu, kahao, beizhu ON bank BEGIN
    SELECT RAISE(ABORT, 'Id too large for the search index') WHERE new.Id >= 274877906944;
    INSERT INTO search_index (search_index, rowid, t) VALUES ('delete', ((ifnull(CAST(julianday(old.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (old.Id << 2) + 3),
        char(1) || ifnull(old.renyuan, '') || char(1) || ifnull(old.xiangmu, '') || char(1) || ifnull(old.kahao, '') || char(1) || ifnull(old.beizhu, '') || char(1));
    INSERT INTO search_index (rowid, t) VALUES (((ifnull(CAST(julianday(new.riqi) - 1721059.5 AS INTEGER) + 1, 0) << 40) + (new.Id << 2) + 3),
        char(1) || ifnull(new.renyuan, '') || char(1) || ifnull(new.xiangmu, '') || char(1) || ifnull(new.kahao, '') || char(1) || ifnull(new.beizhu, '') || char(1));
    INSERT INTO search_words (word)
        SELECT w FROM (SELECT new.renyuan AS w UNION SELECT new.xiangmu UNION SELECT new.kahao UNION SELECT new.beizhu)
        WHERE w <> '' AND NOT EXISTS (SELECT 1 FROM search_words WHERE word = w);
END;

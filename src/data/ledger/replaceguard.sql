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

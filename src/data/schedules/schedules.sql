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

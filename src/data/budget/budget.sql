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

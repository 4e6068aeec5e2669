-- The payout date index (schema version 8) holds each record's item and amount beside its
-- date, so that a month's payouts per day and item are summed from the index alone: with the
-- date alone in the index, every record of the month cost a lookup in the table, one page
-- read each where the month's records lie scattered. It takes the place of that index (every
-- read by date uses this one as well), so the file grows by the items and amounts only.
CREATE INDEX payout_day ON payout (riqi, xiangmu, jine);

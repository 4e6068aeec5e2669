# Writes src/data/ledger/schema.sql, the whole schema of a new database in one file, from its
# parts in the order the program reads them (schema.cpp): run by
# `cmake --build build --target update_schema` after a part changes; tst_datamodule fails
# while the file lags behind its parts.
set(parts
  ledger/tables.sql
  find/search.sql
  schedules/schedules.sql
  trash/trash.sql
  suggestions/suggestions.sql
  ledger/dayindex.sql
  find/findtotals.sql
  ledger/replaceguard.sql
  phone/phone.sql
  budget/budget.sql)
set(text "-- The whole Kestrava schema: every table, index and trigger of a new database, in one file\n")
string(APPEND text "-- that any SQLite tool can build a sound database from. Written from its parts in\n")
string(APPEND text "-- src/data by `cmake --build build --target update_schema`; edit the parts, not this file.\n")
foreach(part IN LISTS parts)
  file(READ "${DATA_DIR}/${part}" content)
  string(APPEND text "\n-- ==== ${part} ====\n${content}")
endforeach()
file(WRITE "${DATA_DIR}/ledger/schema.sql" "${text}")

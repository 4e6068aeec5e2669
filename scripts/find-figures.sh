#!/usr/bin/env bash
# The command line's figures on a ledger of a million records: time and peak memory of
# `kestrava --find` and its --limit and --total-only, as the README gives them.
#   scripts/find-figures.sh [BUILD]     BUILD: the build folder (default build/)
# The ledger (450,000 incomes, 450,000 payouts, 100,000 bank movements, every record with a
# note "note N", one payout in eight of the item 餐饮) is written once into
# build/find-figures/Data/Kestrava.db and reused by later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=$build/find-figures
ledger=$home/Data/Kestrava.db
if [ ! -f "$ledger" ]; then
  mkdir -p "$home/Data"
  "$build/kestrava_mkdb" "$ledger.new"
  sqlite3 "$ledger.new" >/dev/null <<'EOF'
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
BEGIN;
INSERT INTO family_Option (xm) VALUES ('张三'), ('李四'), ('王五');
INSERT INTO Payout_Option (xiangmu, display) VALUES ('餐饮', 1), ('交通', 1), ('水电', 1), ('服装', 1),
  ('日用', 1), ('医疗', 1), ('教育', 1), ('娱乐', 1);
INSERT INTO Income_Option (xiangmu, display) VALUES ('工资', 1), ('奖金', 1);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450000)
INSERT INTO income (riqi, renyuan, xiangmu, jine, beizhu)
  SELECT date('2018-01-01', '+' || (i * 7919 % 2555) || ' days'),
         CASE i % 3 WHEN 0 THEN '张三' WHEN 1 THEN '李四' ELSE '王五' END,
         CASE i % 5 WHEN 0 THEN '奖金' ELSE '工资' END, (i * 37 % 100000) / 10.0, 'note ' || (i % 997) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450000)
INSERT INTO payout (riqi, renyuan, xiangmu, jine, beizhu)
  SELECT date('2018-01-01', '+' || (i * 7919 % 2555) || ' days'),
         CASE i % 3 WHEN 0 THEN '张三' WHEN 1 THEN '李四' ELSE '王五' END,
         CASE i % 8 WHEN 0 THEN '餐饮' WHEN 1 THEN '交通' WHEN 2 THEN '水电' WHEN 3 THEN '服装'
                    WHEN 4 THEN '日用' WHEN 5 THEN '医疗' WHEN 6 THEN '教育' ELSE '娱乐' END,
         (i * 53 % 50000) / 100.0, 'note ' || (i % 991) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO bank (riqi, renyuan, kahao, xiangmu, jine, beizhu)
  SELECT date('2018-01-01', '+' || (i * 7919 % 2555) || ' days'), '张三', '工行-62220' || (i % 4),
         CASE i % 3 WHEN 0 THEN '存入' WHEN 1 THEN '取出' ELSE '贷款扣除' END, (i * 71 % 300000) / 10.0,
         'note ' || (i % 983) FROM n;
COMMIT;
EOF
  mv "$ledger.new" "$ledger"
fi

echo "command | matches listed | wall | peak memory"
for arguments in "--find 餐" "--find note" "--find note --limit 10" "--find note --total-only" "--find 餐 --total-only"; do
  # shellcheck disable=SC2086  # the arguments are words
  KESTRAVA_HOME=$home /usr/bin/time -f "%e s | %M" -o "$home/time.txt" "$build/kestrava" $arguments >"$home/listing.txt"
  lines=$(($(wc -l <"$home/listing.txt") - 1))
  IFS='|' read -r wall memory <"$home/time.txt"
  echo "kestrava $arguments | $lines | $wall| $((memory / 1024)) MB"
done

# What each table and index of the ledger takes, from the engine's page statistics.
echo
echo "table or index | MB"
sqlite3 -separator ' | ' "$ledger" \
  "SELECT name, round(sum(pgsize) / 1048576.0, 1) FROM dbstat GROUP BY name HAVING sum(pgsize) > 262144 ORDER BY sum(pgsize) DESC"
echo "whole file | $(($(stat -c %s "$ledger") / 1048576))"

-- The SQL peer of the export: the same six files from the same data, in the sqlite3 shell.
-- Run in the folder that receives the files, on a database that sqlite_peer.py loaded; the run's
-- options come in as data (run_params.csv, run_warehouses.csv, run_groups.csv), never as SQL.
--
-- Texts are UTF-8 here; the export writes Windows-1250. Both end every line with CR LF.
.bail on
.headers off
.mode list
.separator "" "\r\n"
.nullvalue "<NULL>"
.output /dev/null
PRAGMA temp_store = MEMORY;
PRAGMA cache_size = -1048576;
PRAGMA mmap_size = 4294967296;
.output stdout

CREATE TEMP TABLE run_params(key TEXT PRIMARY KEY, value TEXT);
.import --csv run_params.csv run_params
CREATE TEMP TABLE run_warehouses(n INTEGER PRIMARY KEY);
.import --csv run_warehouses.csv run_warehouses
CREATE TEMP TABLE run_groups(n INTEGER PRIMARY KEY);
.import --csv run_groups.csv run_groups

-- Export date form: the host's display form DD.MM.YYYY with "-" for ".".
CREATE TEMP VIEW run AS SELECT
  (SELECT value FROM run_params WHERE key = 'from') AS date_from,
  (SELECT value FROM run_params WHERE key = 'to') AS date_to,
  (SELECT value FROM run_params WHERE key = 'symbol') AS symbol;

-- Lines the document scans accept, with what the rows need of their document.
CREATE TEMP TABLE accepted AS
SELECT l.doc, l.lineno, d.family, l.product, l.warehouse, l.quantity, l.unit,
       CASE WHEN d.value_mode & 1 THEN l.value1 ELSE l.value2 END AS value, l.pairing
FROM docs d JOIN lines l ON l.doc = d.idx
WHERE d.date >= (SELECT date_from FROM run) AND d.date <= (SELECT date_to FROM run)
  AND l.product <> 0 AND (l.excluded & 1) = 0 AND l.quantity <> 0
  AND l.warehouse IN run_warehouses AND l.grp IN run_groups
  AND l.category NOT IN excluded_categories;

-- Family 103 merging. Within one document, product, warehouse and pairing class ({f, ~f}) the
-- lines carrying the class's first flag each open a slot, and every line with the other flag
-- joins the first slot. This is the scan's slot search exactly, as long as a line with the
-- merge exclusion marker is the first of its class (the generator keeps to that).
CREATE TEMP TABLE invoice_lines AS
SELECT doc, slot AS lineno, product, warehouse, sum(quantity) AS quantity, sum(value) AS value,
       max(CASE WHEN lineno = slot THEN unit END) AS unit
FROM (SELECT doc, lineno, product, warehouse, quantity, value, unit,
             CASE WHEN pairing = first_value(pairing) OVER w THEN lineno
                  ELSE first_value(lineno) OVER w END AS slot
      FROM accepted WHERE family = 103
      WINDOW w AS (PARTITION BY doc, product, warehouse,
                   CASE WHEN pairing >= 0 THEN pairing ELSE -pairing - 1 END ORDER BY lineno))
GROUP BY doc, slot
UNION ALL
SELECT doc, lineno, product, warehouse, quantity, value, unit FROM accepted WHERE family = 811;

CREATE TEMP TABLE exported_docs AS
SELECT d.*, CASE WHEN d.customer <> 0 THEN d.customer ELSE d.customer2 END AS cust
FROM docs d WHERE d.idx IN (SELECT doc FROM accepted);

-- One row per product and warehouse sold, with the product record when the host has one.
CREATE TEMP TABLE sold AS
SELECT s.product, s.warehouse, printf('%03d%06d', s.warehouse, s.product) AS id,
       p.number IS NOT NULL AS known, p.name, p.ean, p.unit, p.stock
FROM (SELECT DISTINCT product, warehouse FROM invoice_lines) s
LEFT JOIN products p ON p.number = s.product AND p.warehouse = s.warehouse;

-- ---- PRODUKTY.TXT ---------------------------------------------------------------------------
-- Quote doubling keeps whole pairs only: a field cut in the middle of a doubled quote loses the
-- lone half (an odd run of quotes at its end), as the export's quoting does.
.output PRODUKTY.TXT
SELECT 'IdProduktu;NazwaProduktu;EAN';
SELECT '"' || id || '";"'
       || CASE WHEN (length(name_q) - length(rtrim(name_q, '"'))) % 2 = 1
               THEN substr(name_q, 1, length(name_q) - 1) ELSE name_q END || '";"'
       || CASE WHEN (length(ean_q) - length(rtrim(ean_q, '"'))) % 2 = 1
               THEN substr(ean_q, 1, length(ean_q) - 1) ELSE ean_q END || '"'
FROM (SELECT id,
             CASE WHEN known THEN substr(replace(substr(name, 1, 100), '"', '""'), 1, 100)
                  ELSE 'Nieznany towar' END AS name_q,
             CASE WHEN known THEN substr(replace(substr(ean, 1, 14), '"', '""'), 1, 14)
                  ELSE 'Nieznany towar' END AS ean_q
      FROM sold)
ORDER BY id;

-- ---- ODBIORCY.TXT ---------------------------------------------------------------------------
-- The address is split as the export splits it, for addresses with at most one postal code,
-- one street prefix and no other "-" (the generator's). Positions are 0-based, as the split's.
.output ODBIORCY.TXT
SELECT 'IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP';
WITH customer AS MATERIALIZED (
  SELECT e.cust,
         coalesce(nullif(substr(c.name, 1, 255), ''), substr(e.name, 1, 255)) AS name,
         coalesce(nullif(substr(c.address, 1, 100), ''), substr(e.address, 1, 100)) AS a,
         coalesce(nullif(c.nip, ''), e.nip) AS nip
  FROM (SELECT cust, name, address, nip FROM exported_docs GROUP BY cust) e
  LEFT JOIN customers c ON c.number = e.cust),
found AS MATERIALIZED (
  SELECT *, length(a) AS n,
         CASE WHEN instr(a, '-') >= 3
                   AND substr(a, instr(a, '-') - 2, 6) GLOB '[0-9][0-9]-[0-9][0-9][0-9]'
                   AND substr(a, instr(a, '-') + 4, 1) NOT GLOB '[0-9]'
              THEN instr(a, '-') - 3 END AS code,
         max(instr(lower(a), 'ul.'), instr(lower(a), 'os.'), instr(lower(a), 'al.')) - 1
           AS prefix
  FROM customer),
positions AS MATERIALIZED (
  SELECT *,
         CASE WHEN code IS NOT NULL AND code + 7 <= n THEN code + 7 END AS city_at,
         CASE WHEN prefix >= 0 THEN prefix
              WHEN code = 0 THEN 25
              WHEN code IS NOT NULL THEN 0 END AS street_at
  FROM found),
parts AS (
  SELECT cust, name, nip,
         CASE WHEN code < city_at AND city_at < street_at THEN substr(a, street_at + 1)
              WHEN street_at < code AND code < city_at THEN substr(a, street_at + 1, code - street_at)
              ELSE '' END AS street,
         CASE WHEN (code < city_at AND city_at < street_at) OR (street_at < code AND code < city_at)
              THEN substr(a, code + 1, 6) ELSE '' END AS postal,
         CASE WHEN code < city_at AND city_at < street_at
                THEN substr(a, city_at + 1, min(street_at - city_at, 50))
              WHEN street_at < code AND code < city_at THEN substr(a, city_at + 1, 50)
              WHEN code IS NULL AND prefix < 0 THEN substr(a, 1, 50)
              ELSE '' END AS city
  FROM positions),
quoted AS (
  SELECT cust, nip, postal,
         substr(replace(name, '"', '""'), 1, 255) AS name_q,
         substr(replace(substr(trim(street, ' '), 1, 100), '"', '""'), 1, 100) AS street_q,
         substr(replace(trim(city, ' '), '"', '""'), 1, 50) AS city_q
  FROM parts),
whole AS (
  SELECT cust, nip, postal,
         CASE WHEN (length(name_q) - length(rtrim(name_q, '"'))) % 2 = 1
              THEN substr(name_q, 1, length(name_q) - 1) ELSE name_q END AS name,
         CASE WHEN (length(street_q) - length(rtrim(street_q, '"'))) % 2 = 1
              THEN substr(street_q, 1, length(street_q) - 1) ELSE street_q END AS street,
         CASE WHEN (length(city_q) - length(rtrim(city_q, '"'))) % 2 = 1
              THEN substr(city_q, 1, length(city_q) - 1) ELSE city_q END AS city
  FROM quoted)
SELECT '"' || printf('%06d', cust) || '";"'
       || replace(replace(replace(name, char(9), ' '), char(10), ' '), char(13), ' ') || '";"'
       || replace(replace(replace(street, char(9), ' '), char(10), ' '), char(13), ' ') || '";"'
       || replace(replace(replace(city, char(9), ' '), char(10), ' '), char(13), ' ') || '";"'
       || trim(postal, ' ') || '";"'
       || replace(replace(replace(substr(replace(nip, '-', ''), 1, 50),
                                  char(9), ' '), char(10), ' '), char(13), ' ') || '"'
FROM whole ORDER BY printf('%06d', cust);

-- ---- FAKT_NAG.TXT ---------------------------------------------------------------------------
.output FAKT_NAG.TXT
SELECT 'NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca';
SELECT '"' || substr(number, 1, 50) || '";"' || printf('%06d', cust) || '";"'
       || substr(date, 9, 2) || '-' || substr(date, 6, 2) || '-' || substr(date, 1, 4) || '";"'
       || CASE WHEN family = 103 THEN substr(number2, 1, 50) ELSE '' END || '";"'
       || substr(seller, 1, 50) || '"'
FROM exported_docs ORDER BY family <> 103, idx;

-- ---- FAKT_POZ.TXT ---------------------------------------------------------------------------
-- Quantities are whole thousandths and values whole grosze, so both are written exactly with
-- integer arithmetic (a value with finer digits falls back to the shell's own rounding).
.output FAKT_POZ.TXT
SELECT 'NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka';
SELECT '"' || printf('%04d', i.lineno) || '";"' || substr(d.number, 1, 50) || '";"'
       || printf('%03d%06d', i.warehouse, i.product) || '";'
       || printf('%s%d.%03d', CASE WHEN i.quantity < 0 THEN '-' ELSE '' END,
                 abs(i.quantity) / 1000, abs(i.quantity) % 1000) || ';'
       || CASE WHEN i.value = CAST(i.value AS INTEGER) AND CAST(i.value AS INTEGER) % 100 = 0
               THEN printf('%s%d.%02d', CASE WHEN i.value < 0 THEN '-' ELSE '' END,
                           abs(CAST(i.value AS INTEGER)) / 10000,
                           abs(CAST(i.value AS INTEGER)) / 100 % 100)
               ELSE printf('%.2f', i.value / 10000.0) END || ';'
       || substr(i.unit, 1, 50)
FROM invoice_lines i JOIN docs d ON d.idx = i.doc
ORDER BY d.family <> 103, i.doc, i.lineno;

-- ---- STANY.TXT ------------------------------------------------------------------------------
.output STANY.TXT
SELECT 'Data;IdProduktu;Stan;Jednostka;SymbolHali';
SELECT '"' || (SELECT substr(date_to, 9, 2) || '-' || substr(date_to, 6, 2) || '-'
                      || substr(date_to, 1, 4) FROM run) || '";"' || id || '";'
       || CASE WHEN known THEN printf('%s%d.%03d', CASE WHEN stock < 0 THEN '-' ELSE '' END,
                                      abs(stock) / 1000, abs(stock) % 1000)
               ELSE '0.0' END || ';"'
       || CASE WHEN known THEN substr(unit, 1, 50) ELSE 'Nieznany towar' END || '";""'
FROM sold ORDER BY id;

-- ---- INFO.TXT -------------------------------------------------------------------------------
.output INFO.TXT
SELECT 'Symbol;NIP;DataOd;DataDo;Producent';
SELECT '"' || CASE WHEN (length(symbol_q) - length(rtrim(symbol_q, '"'))) % 2 = 1
                   THEN substr(symbol_q, 1, length(symbol_q) - 1) ELSE symbol_q END || '";"'
       || (SELECT replace(nip, '-', '') FROM company) || '";"'
       || substr(date_from, 9, 2) || '-' || substr(date_from, 6, 2) || '-' || substr(date_from, 1, 4)
       || '";"'
       || substr(date_to, 9, 2) || '-' || substr(date_to, 6, 2) || '-' || substr(date_to, 1, 4)
       || '";"Borvik"'
FROM (SELECT *, substr(replace(substr(symbol, 1, 20), '"', '""'), 1, 20) AS symbol_q FROM run);
.output stdout

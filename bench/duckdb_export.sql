-- The DuckDB peer of the export: the same six files from the same data, with the rules of
-- peer_export.sql (the sqlite3 peer) in DuckDB's dialect. Run by duckdb_peer.mjs in the folder
-- that receives the files, on a database that duckdb_peer.py loaded; the run's options come in
-- as data (run_params.csv, run_warehouses.csv, run_groups.csv), never as SQL.
--
-- Texts are UTF-8 here; the export writes Windows-1250. Both end every line with CR LF. Each file
-- is one COPY of one text column, without quoting, in the order of its sort key.

CREATE TEMP TABLE run_params AS SELECT * FROM read_csv('run_params.csv', header = false,
  columns = {'key': 'VARCHAR', 'value': 'VARCHAR'}, nullstr = '<none>');
CREATE TEMP TABLE run_warehouses AS SELECT * FROM read_csv('run_warehouses.csv', header = false,
  columns = {'n': 'INTEGER'});
CREATE TEMP TABLE run_groups AS SELECT * FROM read_csv('run_groups.csv', header = false,
  columns = {'n': 'INTEGER'});

CREATE TEMP TABLE run AS SELECT
  (SELECT value FROM run_params WHERE key = 'from') AS date_from,
  (SELECT value FROM run_params WHERE key = 'to') AS date_to,
  (SELECT value FROM run_params WHERE key = 'symbol') AS symbol;

-- Lines the document scans accept, with what the rows need of their document.
CREATE TEMP TABLE accepted AS
SELECT l.doc, l.lineno, d.family, l.product, l.warehouse, l.quantity, l.unit,
       CASE WHEN (d.value_mode & 1) <> 0 THEN l.value1 ELSE l.value2 END AS value, l.pairing
FROM docs d JOIN lines l ON l.doc = d.idx
WHERE d.date >= (SELECT date_from FROM run) AND d.date <= (SELECT date_to FROM run)
  AND l.product <> 0 AND (l.excluded & 1) = 0 AND l.quantity <> 0
  AND l.warehouse IN (SELECT n FROM run_warehouses) AND l.grp IN (SELECT n FROM run_groups)
  AND l.category NOT IN (SELECT category FROM excluded_categories);

-- Family 103 merging, as in peer_export.sql: within one document, product, warehouse and
-- pairing class ({f, ~f}) the lines carrying the class's first flag each open a slot, and every
-- line with the other flag joins the first slot.
CREATE TEMP TABLE invoice_lines AS
SELECT doc, slot AS lineno, any_value(product) AS product, any_value(warehouse) AS warehouse,
       sum(quantity) AS quantity, sum(value) AS value,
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

-- A quoted field cut in the middle of a doubled quote loses the lone half (an odd run of quotes
-- at its end), as the export's quoting does.
CREATE TEMP MACRO whole_pairs(q) AS
  CASE WHEN (length(q) - length(rtrim(q, '"'))) % 2 = 1 THEN substr(q, 1, length(q) - 1)
       ELSE q END;
CREATE TEMP MACRO no_controls(t) AS
  replace(replace(replace(t, chr(9), ' '), chr(10), ' '), chr(13), ' ');
CREATE TEMP MACRO export_date(iso) AS
  substr(iso, 9, 2) || '-' || substr(iso, 6, 2) || '-' || substr(iso, 1, 4);
CREATE TEMP MACRO thousandths(n) AS
  printf('%s%d.%03d', CASE WHEN n < 0 THEN '-' ELSE '' END, abs(n) // 1000, abs(n) % 1000);

-- ---- PRODUKTY.TXT ---------------------------------------------------------------------------
COPY (SELECT line FROM (
  SELECT 0 AS part, '' AS k, 'IdProduktu;NazwaProduktu;EAN' AS line
  UNION ALL
  SELECT 1, id, '"' || id || '";"' || whole_pairs(name_q) || '";"' || whole_pairs(ean_q) || '"'
  FROM (SELECT id,
               CASE WHEN known THEN substr(replace(substr(name, 1, 100), '"', '""'), 1, 100)
                    ELSE 'Nieznany towar' END AS name_q,
               CASE WHEN known THEN substr(replace(substr(ean, 1, 14), '"', '""'), 1, 14)
                    ELSE 'Nieznany towar' END AS ean_q
        FROM sold))
  ORDER BY part, k)
TO 'PRODUKTY.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

-- ---- ODBIORCY.TXT ---------------------------------------------------------------------------
-- The address is split as the export splits it, for addresses with at most one postal code,
-- one street prefix and no other "-" (the generator's). Positions are 0-based, as the split's.
COPY (
WITH customer AS MATERIALIZED (
  SELECT e.cust,
         coalesce(nullif(substr(c.name, 1, 255), ''), substr(e.name, 1, 255)) AS name,
         coalesce(nullif(substr(c.address, 1, 100), ''), substr(e.address, 1, 100)) AS a,
         coalesce(nullif(c.nip, ''), e.nip) AS nip
  FROM (SELECT cust, any_value(name) AS name, any_value(address) AS address,
               any_value(nip) AS nip FROM exported_docs GROUP BY cust) e
  LEFT JOIN customers c ON c.number = e.cust),
found AS MATERIALIZED (
  SELECT *, length(a) AS n,
         CASE WHEN instr(a, '-') >= 3
                   AND substr(a, instr(a, '-') - 2, 6) GLOB '[0-9][0-9]-[0-9][0-9][0-9]'
                   AND NOT (substr(a, instr(a, '-') + 4, 1) GLOB '[0-9]')
              THEN instr(a, '-') - 3 END AS code,
         greatest(instr(lower(a), 'ul.'), instr(lower(a), 'os.'), instr(lower(a), 'al.')) - 1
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
                THEN substr(a, city_at + 1, least(street_at - city_at, 50))
              WHEN street_at < code AND code < city_at THEN substr(a, city_at + 1, 50)
              WHEN code IS NULL AND prefix < 0 THEN substr(a, 1, 50)
              ELSE '' END AS city
  FROM positions),
quoted AS (
  SELECT cust, nip, postal,
         substr(replace(name, '"', '""'), 1, 255) AS name_q,
         substr(replace(substr(trim(street, ' '), 1, 100), '"', '""'), 1, 100) AS street_q,
         substr(replace(trim(city, ' '), '"', '""'), 1, 50) AS city_q
  FROM parts)
SELECT line FROM (
  SELECT 0 AS part, '' AS k, 'IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP' AS line
  UNION ALL
  SELECT 1, printf('%06d', cust),
         '"' || printf('%06d', cust) || '";"'
         || no_controls(whole_pairs(name_q)) || '";"'
         || no_controls(whole_pairs(street_q)) || '";"'
         || no_controls(whole_pairs(city_q)) || '";"'
         || trim(postal, ' ') || '";"'
         || no_controls(substr(replace(nip, '-', ''), 1, 50)) || '"'
  FROM quoted)
ORDER BY part, k)
TO 'ODBIORCY.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

-- ---- FAKT_NAG.TXT ---------------------------------------------------------------------------
COPY (SELECT line FROM (
  SELECT 0 AS part, false AS f, 0 AS k,
         'NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca' AS line
  UNION ALL
  SELECT 1, family <> 103, idx,
         '"' || substr(number, 1, 50) || '";"' || printf('%06d', cust) || '";"'
         || export_date(date) || '";"'
         || CASE WHEN family = 103 THEN substr(number2, 1, 50) ELSE '' END || '";"'
         || substr(seller, 1, 50) || '"'
  FROM exported_docs)
  ORDER BY part, f, k)
TO 'FAKT_NAG.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

-- ---- FAKT_POZ.TXT ---------------------------------------------------------------------------
-- Quantities are whole thousandths and values whole grosze, so both are written exactly with
-- integer arithmetic (a value with finer digits falls back to the formatted print).
COPY (SELECT line FROM (
  SELECT 0 AS part, false AS f, 0 AS k, 0 AS n,
         'NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka' AS line
  UNION ALL
  SELECT 1, d.family <> 103, i.doc, i.lineno,
         '"' || printf('%04d', i.lineno) || '";"' || substr(d.number, 1, 50) || '";"'
         || printf('%03d%06d', i.warehouse, i.product) || '";'
         || thousandths(i.quantity) || ';'
         || CASE WHEN i.value = trunc(i.value) AND CAST(trunc(i.value) AS BIGINT) % 100 = 0
                 THEN printf('%s%d.%02d', CASE WHEN i.value < 0 THEN '-' ELSE '' END,
                             abs(CAST(trunc(i.value) AS BIGINT)) // 10000,
                             abs(CAST(trunc(i.value) AS BIGINT)) // 100 % 100)
                 ELSE printf('%.2f', i.value / 10000.0) END || ';'
         || substr(i.unit, 1, 50)
  FROM invoice_lines i JOIN docs d ON d.idx = i.doc)
  ORDER BY part, f, k, n)
TO 'FAKT_POZ.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

-- ---- STANY.TXT ------------------------------------------------------------------------------
COPY (SELECT line FROM (
  SELECT 0 AS part, '' AS k, 'Data;IdProduktu;Stan;Jednostka;SymbolHali' AS line
  UNION ALL
  SELECT 1, id,
         '"' || (SELECT export_date(date_to) FROM run) || '";"' || id || '";'
         || CASE WHEN known THEN thousandths(stock) ELSE '0.0' END || ';"'
         || CASE WHEN known THEN substr(unit, 1, 50) ELSE 'Nieznany towar' END || '";""'
  FROM sold)
  ORDER BY part, k)
TO 'STANY.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

-- ---- INFO.TXT -------------------------------------------------------------------------------
COPY (SELECT line FROM (
  SELECT 0 AS part, 'Symbol;NIP;DataOd;DataDo;Producent' AS line
  UNION ALL
  SELECT 1, '"' || whole_pairs(symbol_q) || '";"'
         || (SELECT replace(nip, '-', '') FROM company) || '";"'
         || export_date(date_from) || '";"' || export_date(date_to) || '";"Borvik"'
  FROM (SELECT *, substr(replace(substr(symbol, 1, 20), '"', '""'), 1, 20) AS symbol_q FROM run))
  ORDER BY part)
TO 'INFO.TXT' (FORMAT csv, HEADER false, QUOTE '', ESCAPE '', NEW_LINE '\r\n');

"""The export files in the tools a producer's analyst reads them with: the recipes of
docs/export-format.md (its patterns, LibreOffice Calc's options, DuckDB's SQL, the Python code,
each taken from the document as printed there), and zolt-check's --csv and --sqlite, run on real
exports of random data sets, every cell compared with what the data set means.

Each test prints what it measured (cells read right of cells in all) on standard error."""

import csv
import datetime
import decimal
import os
import re
import sqlite3
import subprocess
import sys
import unittest

import clients
import producer_data as pd
import zolt

DOC = os.path.join(zolt.SOURCE_DIR, "docs", "export-format.md")
FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT",
         "INFO.TXT"]
HEADERS = {
    "PRODUKTY.TXT": ["IdProduktu", "NazwaProduktu", "EAN"],
    "ODBIORCY.TXT": ["IdOdbiorcy", "Nazwa", "Adres", "Miasto", "Kod", "NIP"],
    "FAKT_NAG.TXT": ["NumerFaktury", "IdOdbiorcy", "DataWystawienia", "NumerFakturyK",
                     "Sprzedawca"],
    "FAKT_POZ.TXT": ["NrPozycji", "NumerFaktury", "IdProduktu", "Ilosc", "WartoscNettoPoUpuscie",
                     "Jednostka"],
    "STANY.TXT": ["Data", "IdProduktu", "Stan", "Jednostka", "SymbolHali"],
    "INFO.TXT": ["Symbol", "NIP", "DataOd", "DataDo", "Producent"],
}
# The columns whose quotes are doubled, and the decimals of the number columns (the DuckDB
# recipe's types).
DOUBLED = {"PRODUKTY.TXT": {0, 1, 2}, "ODBIORCY.TXT": {1, 2, 3}, "INFO.TXT": {0}}
DECIMALS = {("FAKT_POZ.TXT", 3): 3, ("FAKT_POZ.TXT", 4): 2, ("STANY.TXT", 2): 3}
TRICKY_SEEDS = (1, 2, 3)
PLAIN_SEED = 10


def doc_blocks():
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"^```(\w*)\n(.*?)^```\n", text, re.S | re.M)


def doc_table(suffix):
    """The doc's block of lines 'NAME.<suffix>  value', as {NAME.TXT: value}."""
    for kind, body in doc_blocks():
        lines = body.splitlines()
        if kind == "text" and lines and all(re.match(r"[A-Z_]+\.%s +\S" % suffix, line)
                                            for line in lines):
            return {line.split()[0].rsplit(".", 1)[0] + ".TXT": line.split(None, 1)[1]
                    for line in lines}
    raise AssertionError("no block of %s lines in %s" % (suffix, DOC))


def doc_code(kind):
    return [body for k, body in doc_blocks() if k == kind]


def note(what, right, total, extra=""):
    print("\n%s: %d of %d cells read right%s" % (what, right, total, extra), file=sys.stderr)


def read_folder_with(read_file, folder):
    return {name: read_file(os.path.join(folder, name), name) for name in FILES}


class Exports:
    """The random exports every test reads, made once."""
    made = None

    @classmethod
    def get(cls):
        if cls.made is None:
            build = zolt.native_build()
            if not build.exists():
                raise AssertionError("native build not found: %s" % build.program)
            tricky = []
            for seed in TRICKY_SEEDS:
                data = pd.random_data_set(seed)
                tricky.append((pd.export_data_set(build, data), pd.expected_cells(data)))
            data = pd.random_data_set(PLAIN_SEED, tricky=False)
            plain = (pd.export_data_set(build, data), pd.expected_cells(data))
            cls.made = (tricky, plain)
        return cls.made


class ToolsTestCase(unittest.TestCase):
    def setUp(self):
        why = clients.missing()
        if why:
            self.fail(why)
        self.tricky, self.plain = Exports.get()

    def assert_all_right(self, what, results):
        """results: (right, total, wrong, left out) per export; every cell read must be right.
        The cells of the ambiguous lines are left out and counted."""
        right = sum(r[0] for r in results)
        total = sum(r[1] for r in results)
        wrong = [w for r in results for w in r[2]]
        left_out = sum(r[3] for r in results)
        left_right = sum(r[4] for r in results)
        note(what, right, total, "; the ambiguous lines left out: %d cells, %d of them as the "
             "data set has them" % (left_out, left_right) if left_out else "")
        self.assertEqual(wrong[:10], [])
        self.assertGreater(total, 3000)


def counts(expected, read, guessed_types=False):
    """(right, total, wrong) over the lines that can be read back, and (right, total) over the
    ambiguous lines, which are left out of the first."""
    ambiguous = pd.ambiguous_lines(expected)
    others = {(name, i) for name, rows in expected.items() for i in range(len(rows))} - ambiguous
    right, total, wrong = pd.compare(expected, read, ambiguous, guessed_types)
    ambiguous_right, ambiguous_total, _ = pd.compare(expected, read, others, guessed_types)
    return right, total, wrong, ambiguous_total, ambiguous_right


class PatternsAndPython(ToolsTestCase):
    def test_the_documented_patterns_are_the_checkers(self):
        sys.path.insert(0, os.path.join(zolt.SOURCE_DIR, "checker"))
        from zolt_check import formats, patterns
        documented = doc_table("TXT")
        self.assertEqual(documented, {f.name: patterns.pattern_text(f) for f in formats.FILES})
        namespace = {}
        exec(doc_code("python")[0], namespace)
        for name, pattern in namespace["PATTERNS"].items():
            self.assertEqual(pattern.decode("ascii"), documented[name], name)

    def test_the_python_recipe_reads_every_cell(self):
        namespace = {}
        exec(doc_code("python")[0], namespace)
        results = []
        for folder, expected in self.tricky + [self.plain]:
            read = {}
            for name in FILES:
                header, rows = namespace["read_export_file"](os.path.join(folder, name))
                self.assertEqual(header, HEADERS[name])
                read[name] = rows
            skip = pd.ambiguous_lines(expected)
            results.append(counts(expected, read))
        self.assertTrue(all(r[3] for r in results[:-1]), "each tricky export has the case")
        # what the documentation promises stands in the exports read: negative identifiers,
        # -0.00, leading zeros, Polish letters
        cells = {c for _, expected in self.tricky for rows in expected.values() for row in rows
                 for c in row}
        self.assertTrue({"-00005", "001-00007", "-0.00"} <= cells)
        self.assertTrue(any(c.startswith("0") and c.isdigit() and len(c) < 9 for c in cells))
        self.assertTrue(any(set(c) & set("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") for c in cells))
        self.assert_all_right("Python recipe (csv module and patterns)", results)

    def test_the_ambiguous_lines_are_read_as_documented_and_warned_of(self):
        """The pattern gives NumerFakturyK everything up to the last '";"'; zolt-check warns of
        each such line."""
        folder, expected = self.tricky[0]
        namespace = {}
        exec(doc_code("python")[0], namespace)
        _, rows = namespace["read_export_file"](os.path.join(folder, "FAKT_NAG.TXT"))
        lines = sorted(i for _, i in pd.ambiguous_lines(expected))
        self.assertTrue(lines)
        for i in lines:
            want = expected["FAKT_NAG.TXT"][i]
            joined = want[3] + '";"' + want[4]
            k = max(at for at in range(len(joined)) if joined.startswith('";"', at)
                    and at <= 50 and len(joined) - at - 3 <= 50)
            self.assertEqual(rows[i][3:], [joined[:k], joined[k + 3:]])
        done = subprocess.run([sys.executable, zolt.CHECKER, folder], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        warned = {int(m) - 2 for m in re.findall(r"^FAKT_NAG\.TXT:(\d+):4: warning: "
                                                 r"NumerFakturyK and Sprzedawca", done.stdout,
                                                 re.M)}
        self.assertEqual(warned, set(lines))
        strict = subprocess.run([sys.executable, zolt.CHECKER, folder, "--strict"],
                                capture_output=True, timeout=120)
        self.assertEqual(strict.returncode, 1)


def duckdb_recipe(name, pattern):
    """The DuckDB recipe's statement for one file: its lines cut by its pattern into typed
    columns."""
    columns = []
    for i, column in enumerate(HEADERS[name]):
        cell = "m.%s" % column
        if i in DOUBLED.get(name, ()):
            cell = "replace(%s, '\"\"', '\"')" % cell
        elif i in pd.DATES.get(name, ()):
            cell = "strptime(%s, '%%d-%%m-%%Y')::DATE" % cell
        elif (name, i) in DECIMALS:
            cell = "CAST(NULLIF(%s, '') AS DECIMAL(20,%d))" % (cell, DECIMALS[name, i])
        columns.append("%s AS %s" % (cell, column))
    names = ", ".join("'%s'" % c for c in HEADERS[name])
    source = os.path.splitext(name)[0] + ".utf8"
    return ("SELECT %s FROM (SELECT regexp_extract(line, '%s', [%s]) AS m FROM read_csv('%s', "
            "columns = {'line': 'VARCHAR'}, delim = chr(1), quote = '', escape = '', "
            "header = true, auto_detect = false))" % (", ".join(columns), pattern, names, source))


def duckdb_rows(result):
    return [[clients.typed(v, t) for v, t in zip(row, result["types"])]
            for row in result["rows"]]


class DuckDB(ToolsTestCase):
    def convert(self, folder):
        """The six files in UTF-8 (NAME.utf8), in a folder of their own."""
        out = zolt.temp_folder("zolt-duckdb-")
        for name in FILES:
            clients.to_utf8(os.path.join(folder, name),
                            os.path.join(out, os.path.splitext(name)[0] + ".utf8"))
        return out

    def test_the_duckdb_recipe_reads_every_cell(self):
        patterns = doc_table("TXT")
        documented = doc_code("sql")[0]
        results = []
        for folder, expected in self.tricky + [self.plain]:
            utf8 = self.convert(folder)
            statements = [duckdb_recipe(name, patterns[name]) for name in FILES]
            # the document's own statement for FAKT_POZ.TXT, run as printed
            statements.append(documented.rstrip().rstrip(";")
                              .replace("CREATE TABLE fakt_poz AS\n", ""))
            done = clients.duckdb(statements, cwd=utf8)
            read = {name: duckdb_rows(r) for name, r in zip(FILES, done["results"])}
            self.assertEqual(duckdb_rows(done["results"][-1]), read["FAKT_POZ.TXT"])
            skip = pd.ambiguous_lines(expected)
            results.append(counts(expected, read))
        self.assert_all_right("DuckDB recipe (%s, regexp_extract)" % done["version"], results)

    def test_the_typed_csv_reader_reads_a_strict_export(self):
        """An export without quotes or ';' in its texts: DuckDB's CSV reader with the columns
        given, as the recipe's second statement, reads every cell."""
        folder, expected = self.plain
        utf8 = self.convert(folder)
        documented = doc_code("sql")[1]
        types = {}
        for name in FILES:
            types[name] = ["DATE" if i in pd.DATES.get(name, ()) else
                           "DECIMAL(20,%d)" % DECIMALS[name, i] if (name, i) in DECIMALS
                           else "VARCHAR" for i in range(len(HEADERS[name]))]
        statements = [documented.rstrip().rstrip(";")]
        for name in FILES:
            columns = ", ".join("'%s': '%s'" % ct for ct in zip(HEADERS[name], types[name]))
            statements.append(
                "SELECT * FROM read_csv('%s.utf8', delim = ';', quote = '\"', escape = '\"', "
                "header = true, auto_detect = false, dateformat = '%%d-%%m-%%Y', "
                "columns = {%s})" % (os.path.splitext(name)[0], columns))
        done = clients.duckdb(statements, cwd=utf8)
        read = {name: duckdb_rows(r) for name, r in zip(FILES, done["results"][1:])}
        self.assertEqual(duckdb_rows(done["results"][0]), read["PRODUKTY.TXT"])
        right, total, wrong = pd.compare(expected, read)
        note("DuckDB read_csv with typed columns, strict export", right, total)
        self.assertEqual(wrong[:10], [])


class LibreOfficeCalc(ToolsTestCase):
    @classmethod
    def setUpClass(cls):
        cls.calc = clients.LibreOffice()

    def read(self, folder, options, suffix):
        read = {}
        for name in FILES:
            path = os.path.join(folder, os.path.splitext(name)[0] + suffix)
            rows = self.calc.open(path, options[name])
            self.assertEqual(rows[0], HEADERS[name])
            read[name] = rows[1:]
        return read

    def test_the_recipes_options_read_every_cell_of_a_strict_export(self):
        folder, expected = self.plain
        read = self.read(folder, self.options("TXT"), ".TXT")
        right, total, wrong = pd.compare(expected, read)
        note("LibreOffice Calc (%s), recipe's options, strict export" % self.calc.version(),
             right, total)
        self.assertEqual(wrong[:10], [])

    def test_a_plain_import_misreads_the_lines_zolt_check_warns_of(self):
        """The lines with a single quote or a ';' where the format does not escape them: a CSV
        import shifts their cells; zolt-check names each of them."""
        options = self.options("TXT")
        right_all, total_all = 0, 0
        for folder, expected in self.tricky:
            read = self.read(folder, options, ".TXT")
            right, total, wrong = pd.compare(expected, read)
            right_all, total_all = right_all + right, total_all + total
            done = subprocess.run([sys.executable, zolt.CHECKER, folder], capture_output=True,
                                  text=True, timeout=120)
            warned = {(m[0], int(m[1]) - 2) for m in
                      re.findall(r"^([A-Z_]+\.TXT):(\d+):\d+: warning:", done.stdout, re.M)}
            first_wrong = {}
            for name, i, _, _, _ in wrong:
                first_wrong.setdefault(name, i)
            # in each file the first line read wrong is one the checker warned of (a line
            # after it may be read wrong too: the quoted cell that ran over swallowed it)
            for name, i in first_wrong.items():
                self.assertIn((name, i), warned, name)
        note("LibreOffice Calc, recipe's options on files with such lines", right_all,
             total_all)
        self.assertLess(right_all, total_all)

    @staticmethod
    def options(suffix):
        """The recipe's options string of each file: the second block of 'NAME.TXT' lines
        (the first holds the patterns), or the block of 'NAME.csv' lines."""
        if suffix == "csv":
            return doc_table("csv")
        blocks = [body for kind, body in doc_blocks() if kind == "text"
                  and body.startswith("PRODUKTY.TXT  59,")]
        return {line.split()[0]: line.split()[1] for line in blocks[0].splitlines()}

    def test_the_short_options_read_every_cell_of_zolt_checks_csv(self):
        options = self.options("csv")
        results = []
        for folder, expected in self.tricky:
            out = zolt.temp_folder("zolt-csv-")
            done = subprocess.run([sys.executable, zolt.CHECKER, "--csv", out, folder],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            read = self.read(out, options, ".csv")
            results.append(counts(expected, read))
        self.assert_all_right("LibreOffice Calc, short options, zolt-check --csv", results)


class StandardCsv(ToolsTestCase):
    """zolt-check --csv: read by Python's csv module and by DuckDB with their defaults."""

    def write_csv(self, folder, separator):
        out = zolt.temp_folder("zolt-csv-")
        done = subprocess.run([sys.executable, zolt.CHECKER, "--csv", out, "--separator",
                               separator, folder], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(out)), sorted(n[:-4] + ".csv" for n in FILES))
        return out

    def test_pythons_csv_module_with_its_defaults(self):
        results = []
        for folder, expected in self.tricky:
            out = self.write_csv(folder, ",")
            read = {}
            for name in FILES:
                with open(os.path.join(out, name[:-4] + ".csv"), encoding="utf-8",
                          newline="") as f:
                    rows = list(csv.reader(f))
                self.assertEqual(rows[0], HEADERS[name])
                read[name] = rows[1:]
            results.append(counts(expected, read))
        self.assert_all_right("Python csv defaults, zolt-check --csv", results)

    def test_duckdb_with_its_defaults(self):
        results = []
        for folder, expected in self.tricky:
            out = self.write_csv(folder, ";")
            done = clients.duckdb(["SELECT * FROM '%s'" % os.path.join(out, n[:-4] + ".csv")
                                   for n in FILES])
            read = {}
            for name, result in zip(FILES, done["results"]):
                self.assertEqual(result["names"], HEADERS[name])
                read[name] = duckdb_rows(result)
            results.append(counts(expected, read, guessed_types=True))
        self.assert_all_right("DuckDB defaults (types guessed), zolt-check --csv", results)

    def test_a_folder_with_faults_is_refused_unless_told(self):
        folder, _ = self.tricky[0]
        broken = os.path.join(zolt.temp_folder(), os.path.basename(folder))
        subprocess.run(["cp", "-r", folder, broken], check=True)
        with open(os.path.join(broken, "STANY.TXT"), "ab") as f:
            f.write(b'"10-03-2024";"bad"\r\n')
        out = os.path.join(zolt.temp_folder(), "csv")
        done = subprocess.run([sys.executable, zolt.CHECKER, "--csv", out, broken],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 1)
        self.assertIn("nothing written", done.stderr)
        self.assertFalse(os.path.exists(out))
        done = subprocess.run([sys.executable, zolt.CHECKER, "--csv", out, "--accept-faults",
                               broken], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(out, "STANY.csv"), encoding="utf-8", newline="") as f:
            self.assertNotIn("bad", f.read())


class SqliteLoad(ToolsTestCase):
    def load(self, database, folder, *extra):
        done = subprocess.run([sys.executable, zolt.CHECKER, "--sqlite", database, folder,
                               *extra], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stderr

    def test_every_cell_of_the_tables_is_the_data_sets(self):
        """Each table of a loaded folder, in rowid order, against the data set: texts as they
        are, numbers as numbers, dates as ISO dates, NrPozycji as an integer."""
        database = os.path.join(zolt.temp_folder(), "zolt.db")
        results = []
        for folder, expected in self.tricky:
            self.load(database, folder)
            db = sqlite3.connect(database)
            export_id, = db.execute("SELECT max(export_id) FROM exports").fetchone()
            read = {}
            for table, name in zip(("produkty", "odbiorcy", "fakt_nag", "fakt_poz", "stany",
                                    "info"), FILES):
                columns = ", ".join(HEADERS[name])
                rows = db.execute("SELECT %s FROM %s WHERE export_id = ? ORDER BY rowid"
                                  % (columns, table), (export_id,)).fetchall()
                read[name] = [[self.cell(name, j, v) for j, v in enumerate(row)]
                              for row in rows]
            db.close()
            results.append(counts(expected, read))
        self.assert_all_right("SQLite tables, zolt-check --sqlite", results)

    @staticmethod
    def cell(name, column, value):
        if value is None:
            return None
        if column in pd.DATES.get(name, ()):
            return datetime.date.fromisoformat(value)
        if name == "FAKT_POZ.TXT" and column == 0:
            return "%04d" % value
        if isinstance(value, (int, float)):
            return decimal.Decimal(value) if isinstance(value, int) else value
        return value

    def test_two_senders_weeks_give_the_data_sets_totals_and_a_second_load_replaces(self):
        build = zolt.native_build()
        senders, datas = [], []
        for seed, symbol in ((21, "HURTA"), (22, "HURTB")):
            data = pd.random_data_set(seed)
            data["company"]["nip"] = "PL %d" % seed
            datas.append(data)
            senders.append((symbol, pd.export_data_set(build, data, symbol=symbol),
                            pd.expected_cells(data, symbol)))
        database = os.path.join(zolt.temp_folder(), "zolt.db")
        for _, folder, _ in senders:
            self.load(database, folder)
        self.assertIn("replacing", self.load(database, senders[0][1]))

        db = sqlite3.connect(database)
        self.assertEqual(db.execute("SELECT count(*) FROM exports").fetchone(), (2,))
        by_customer = {}
        for symbol, customer, total in db.execute(
                "SELECT n.sender_symbol, n.IdOdbiorcy, sum(p.WartoscNettoPoUpuscie) "
                "FROM fakt_poz p JOIN fakt_nag n USING (export_id, dokument) "
                "GROUP BY n.sender_symbol, n.IdOdbiorcy"):
            by_customer[symbol, customer] = decimal.Decimal("%.2f" % total)
        by_product = {(s, p): (decimal.Decimal("%.3f" % q), decimal.Decimal("%.2f" % v))
                      for s, p, q, v in db.execute(
                          "SELECT sender_symbol, IdProduktu, sum(Ilosc), "
                          "sum(WartoscNettoPoUpuscie) FROM fakt_poz GROUP BY 1, 2")}
        # the join by number alone counts the lines of the shared number twice
        naive = db.execute("SELECT count(*) FROM fakt_poz p JOIN fakt_nag n "
                           "ON p.export_id = n.export_id AND p.NumerFaktury = n.NumerFaktury"
                           ).fetchone()[0]
        lines = db.execute("SELECT count(*) FROM fakt_poz").fetchone()[0]
        self.assertGreater(naive, lines)

        want_customer, want_product = {}, {}
        for (symbol, _, expected), data in zip(senders, datas):
            headers = expected["FAKT_NAG.TXT"]
            for line, document in zip(expected["FAKT_POZ.TXT"], pd.documents_of_lines(data)):
                key = (symbol, headers[document][1])
                want_customer[key] = want_customer.get(key, 0) + decimal.Decimal(line[4])
                qty, value = want_product.get((symbol, line[2]), (0, 0))
                want_product[symbol, line[2]] = (qty + decimal.Decimal(line[3]),
                                                 value + decimal.Decimal(line[4]))
        self.assertEqual(by_customer, want_customer)
        self.assertEqual(by_product, want_product)
        self.assertEqual(lines, sum(len(e["FAKT_POZ.TXT"]) for _, _, e in senders))
        print("\nSQLite: %d per-customer and %d per-product totals of two senders, each equal "
              "to its data set's" % (len(by_customer), len(by_product)), file=sys.stderr)

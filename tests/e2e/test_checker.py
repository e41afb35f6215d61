"""zolt-check: a good export passes; each broken folder (one fault made in a copy of a good
export) fails with exactly that fault; --show prints aligned tables; and the checker's table of
the six files agrees with the module's own definitions in the sources."""

import os
import re
import shutil
import subprocess
import sys
import unittest

import zolt
from test_export import FOLDER, SAMPLE_ANSWERS, export

sys.path.insert(0, os.path.join(zolt.SOURCE_DIR, "checker"))
from zolt_check import formats  # noqa: E402

LOG = "ExportZOLT.log"


def run_checker(*args):
    done = subprocess.run([sys.executable, zolt.CHECKER, *args], capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def faults_of(stdout):
    """(file, line, column, text) per reported fault."""
    found = []
    for line in stdout.splitlines():
        m = re.fullmatch(r"([^:]+):(\d+):(\d+): (.*)", line)
        assert m, "not a fault line: %r" % line
        found.append((m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)))
    return found


# Each change works on the bytes of one file (cp1250 text with CR LF) of a copy of the good
# export of the sample; the sample's lines are those of tests/golden/wholesaler-week.
def rewrite(path, edit):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(edit(data))


def replace(name, old, new):
    def edit(data):
        assert old in data, (name, old)
        return data.replace(old, new, 1)
    return lambda folder: rewrite(os.path.join(folder, name), edit)


def edit_lines(name, edit):
    """edit(list of the lines, without CR LF) changes the list in place; None drops a line."""
    def edit_data(data):
        lines = data.split(b"\r\n")
        edit(lines)
        return b"\r\n".join(line for line in lines if line is not None)
    return lambda folder: rewrite(os.path.join(folder, name), edit_data)


def edit_line(name, number, edit):
    """edit(bytes of line number) -> its new bytes (may hold several lines)."""
    def edit_one(lines):
        lines[number - 1] = edit(lines[number - 1])
    return edit_lines(name, edit_one)


def drop_line(name, number):
    return edit_line(name, number, lambda line: None)


def swap_lines(name, a, b):
    def swap(lines):
        lines[a - 1], lines[b - 1] = lines[b - 1], lines[a - 1]
    return edit_lines(name, swap)


def in_log(edit):
    """A change of the export log, which lies beside the folder."""
    return lambda folder: rewrite(os.path.join(os.path.dirname(folder), LOG), edit)


def cp(text):
    return text.encode("cp1250")


# name, change, the one fault (file, line, column, a piece of its text), with the log or not
BROKEN = [
    ("byte not in Windows-1250", replace("ODBIORCY.TXT", cp("Lipą"), b"Lip\x81"),
     ("ODBIORCY.TXT", 2, 2, "no Windows-1250 character"), False),
    ("UTF-8 text", replace("FAKT_NAG.TXT", cp("Małgorzata Wiśniewska"),
                             "Małgorzata Wiśniewska".encode("utf-8")),
     ("FAKT_NAG.TXT", 2, 5, "UTF-8 text"), False),
    ("control byte", replace("PRODUKTY.TXT", b"Kasza gryczana", b"Kasza\tgryczana"),
     ("PRODUKTY.TXT", 4, 2, "control byte 0x09"), False),
    ("byte-order mark", replace("INFO.TXT", b"Symbol;", b"\xef\xbb\xbfSymbol;"),
     ("INFO.TXT", 1, 0, "byte-order mark"), False),
    ("line feed without carriage return", replace("STANY.TXT", b';""\r\n', b';""\n'),
     ("STANY.TXT", 2, 0, "without a carriage return"), False),
    ("carriage return inside a line", replace("FAKT_NAG.TXT", b"Jan Kowalski", b"Jan\rKowalski"),
     ("FAKT_NAG.TXT", 3, 0, "carriage return inside"), False),
    ("no line end after the last line", replace("INFO.TXT", b'"Borvik"\r\n', b'"Borvik"'),
     ("INFO.TXT", 2, 0, "no line end"), False),
    ("header", replace("FAKT_POZ.TXT", b";Ilosc;", b";Ilo\x9c\xe6;"),
     ("FAKT_POZ.TXT", 1, 0, "header line"), False),
    ("a column too few", replace("FAKT_POZ.TXT", b"20.000;70.00;szt.", b"20.000;70.00"),
     ("FAKT_POZ.TXT", 2, 6, "missing: the line has 5 columns, expected 6"), False),
    # (in FAKT_POZ.TXT a ';' more would be part of the unit, which the format does not escape)
    ("a column too many", replace("STANY.TXT", b'"kg";""\r\n', b'"kg";"";"1"\r\n'),
     ("STANY.TXT", 10, 6, "more than 5 columns"), False),
    ("quoted column without its quotes",
     replace("FAKT_POZ.TXT", b'"0004";"FV 101', b'0004;"FV 101'),
     ("FAKT_POZ.TXT", 4, 1, "does not begin with a quote"), False),
    ("no closing quote", replace("PRODUKTY.TXT", b'"5901234123457"', b'"5901234123457'),
     ("PRODUKTY.TXT", 3, 3, "no closing quote"), False),
    ("plain column in quotes", replace("FAKT_POZ.TXT", b"20.000;70.00", b'"20.000";70.00'),
     ("FAKT_POZ.TXT", 2, 4, "stands in quotes"), False),
    ("inner quote not doubled", replace("PRODUKTY.TXT", b'""Poranna""', b'"Poranna"'),
     ("PRODUKTY.TXT", 3, 2, "not doubled"), False),
    ("field too long", replace("PRODUKTY.TXT", b'"5900000002103"', b'"590000000210399"'),
     ("PRODUKTY.TXT", 4, 3, "15 characters, at most 14"), False),
    ("decimal comma", replace("FAKT_POZ.TXT", b";20.000;", b";20,000;"),
     ("FAKT_POZ.TXT", 2, 4, "not a number with 3 decimals"), False),
    ("value with three decimals", replace("FAKT_POZ.TXT", b";70.00;", b";70.000;"),
     ("FAKT_POZ.TXT", 2, 5, "not a number with 2 decimals"), False),
    ("sign after the number", replace("FAKT_POZ.TXT", b";-13.40;", b";13.40-;"),
     ("FAKT_POZ.TXT", 17, 5, "not a number"), False),
    ("stock without decimals", replace("STANY.TXT", b";87.000;", b";87;"),
     ("STANY.TXT", 3, 3, "not a number with 3 decimals"), False),
    ("date in another form", replace("FAKT_NAG.TXT", b'"06-03-2024"', b'"2024-03-06"'),
     ("FAKT_NAG.TXT", 3, 3, "not a date"), False),
    ("no such day", replace("FAKT_NAG.TXT", b'"06-03-2024"', b'"31-02-2024"'),
     ("FAKT_NAG.TXT", 3, 3, "not a date"), False),
    ("postal code", replace("ODBIORCY.TXT", b'"31-147"', b'"31147"'),
     ("ODBIORCY.TXT", 3, 5, "not a postal code"), False),
    ("tax number with a dash", replace("ODBIORCY.TXT", b'"6761012233"', b'"676-101-22-33"'),
     ("ODBIORCY.TXT", 3, 6, "without '-'"), False),
    ("product identifier", replace("FAKT_POZ.TXT", b'"0002";"FS 15/2024/HURT";"001000023"',
                                   b'"0002";"FS 15/2024/HURT";"1000023"'),
     ("FAKT_POZ.TXT", 20, 3, "not a product identifier"), False),
    ("customer identifier", replace("ODBIORCY.TXT", b'"000077"', b'"77"'),
     ("ODBIORCY.TXT", 2, 1, "not a customer identifier"), False),
    ("line number", replace("FAKT_POZ.TXT", b'"0006";', b'"6";'),
     ("FAKT_POZ.TXT", 15, 1, "not a line number"), False),
    ("warehouse symbol filled", replace("STANY.TXT", b'"kg";""', b'"kg";"H1"'),
     ("STANY.TXT", 10, 5, "always empty"), False),
    ("producer", replace("INFO.TXT", b'"Borvik"', b'"Borwik"'),
     ("INFO.TXT", 2, 5, "always Borvik"), False),
    ("INFO.TXT with two lines", replace("INFO.TXT", b'"Borvik"\r\n',
                                        b'"Borvik"\r\n"HURTEX";"7792314506";"04-03-2024";'
                                        b'"10-03-2024";"Borvik"\r\n'),
     ("INFO.TXT", 3, 0, "exactly one"), False),
    ("period reversed", replace("INFO.TXT", b'"04-03-2024";"10-03-2024"',
                                b'"11-03-2024";"10-03-2024"'),
     ("INFO.TXT", 2, 4, "before DataOd"), False),
    ("stock date not the last day", replace("STANY.TXT", b'"10-03-2024";"001000105"',
                                           b'"09-03-2024";"001000105"'),
     ("STANY.TXT", 3, 1, "not the period's last day"), False),
    ("document outside the period", replace("FAKT_NAG.TXT", b'"04-03-2024"', b'"03-03-2024"'),
     ("FAKT_NAG.TXT", 2, 3, "outside the period"), False),
    ("unknown product's stock with a unit", replace("STANY.TXT", b';0.000;"szt."', b';0.0;"szt."'),
     ("STANY.TXT", 4, 3, "unknown product"), False),
    ("product listed twice", edit_line("PRODUKTY.TXT", 6, lambda l: l + b"\r\n" + l),
     ("PRODUKTY.TXT", 7, 1, "already on line 6"), False),
    ("stock listed twice", edit_line("STANY.TXT", 6, lambda l: l + b"\r\n" + l),
     ("STANY.TXT", 7, 2, "already on line 6"), False),
    ("customer listed twice", edit_line("ODBIORCY.TXT", 4, lambda l: l + b"\r\n" + l),
     ("ODBIORCY.TXT", 5, 1, "already on line 4"), False),
    ("products out of order", swap_lines("PRODUKTY.TXT", 2, 3),
     ("PRODUKTY.TXT", 3, 1, "not in ascending order"), False),
    ("document of a line not in FAKT_NAG", replace("FAKT_POZ.TXT", b'"0001";"FV 101/03/2024"',
                                                   b'"0001";"FV 109/03/2024"'),
     ("FAKT_POZ.TXT", 2, 2, "has no line in FAKT_NAG.TXT"), False),
    ("product of a line not in PRODUKTY", drop_line("PRODUKTY.TXT", 6),
     ("FAKT_POZ.TXT", 11, 3, "is not listed in PRODUKTY.TXT"), False),
    ("product of a line not in STANY", drop_line("STANY.TXT", 6),
     ("FAKT_POZ.TXT", 11, 3, "is not listed in STANY.TXT"), False),
    ("customer of a document not in ODBIORCY", drop_line("ODBIORCY.TXT", 4),
     ("FAKT_NAG.TXT", 5, 2, "is not listed in ODBIORCY.TXT"), False),
    ("a product no line sold", edit_line("PRODUKTY.TXT", 11, lambda l: l + b'\r\n"011000001";'
                                         b'"Sok";"5900000000011"'),
     ("PRODUKTY.TXT", 12, 1, "is on no line of FAKT_POZ.TXT"), False),
    ("a customer of no document", edit_line("ODBIORCY.TXT", 10, lambda l: l + b'\r\n"000990";'
                                            b'"Sklep";"";"";"";""'),
     ("ODBIORCY.TXT", 11, 1, "is on no line of FAKT_NAG.TXT"), False),
    ("summary count", drop_line("FAKT_POZ.TXT", 2),
     (LOG, None, 0, "FAKT_POZ.TXT: the summary counts 23, the file has 22 data lines"), True),
    ("no summary in the log",
     in_log(lambda data: "20240311-08:30:00 Inna wiadomość (z menu)\r\n".encode("cp1250")),
     (LOG, 0, 0, "holds no export summary"), True),
    ("summary of another folder",
     in_log(lambda data: data.replace(b"HURTEX_11-03-2024\\ODBIORCY",
                                      b"HURTEX_10-03-2024\\ODBIORCY")),
     (LOG, None, 0, "not this folder"), True),
    # the same folder name, in another output folder: the whole path counts
    ("summary of a folder of the same name elsewhere",
     in_log(lambda data: re.sub(rb"\x02[^\x01]*(\\HURTEX_11-03-2024\\ODBIORCY)",
                                lambda m: b"\x02/elsewhere" + m.group(1), data)),
     (LOG, None, 0, "not this folder"), True),
    ("incomplete-export notice after the summary",
     in_log(lambda data: data.replace(b"1 pozycja", b"1 pozycja\n\n" + cp(
         "Zabrakło pamięci programu: eksport jest niekompletny!"))),
     (LOG, None, 0, "incomplete-export notice"), True),
    ("a file error after the summary",
     in_log(lambda data: data + cp("20240311-09:00:00 Błąd utworzenia pliku w ścieżce. "
                                   "(z menu)\r\n")),
     (LOG, None, 0, "could not write its files"), True),
    ("a document without lines", drop_line("FAKT_POZ.TXT", 18),
     ("FAKT_NAG.TXT", 7, 1, "NumerFaktury FS 14/2024/HURT has no line in FAKT_POZ.TXT"), False),
    ("a value too long for its column, written empty",
     replace("FAKT_POZ.TXT", b";98.75;", b";;"),
     ("FAKT_POZ.TXT", 15, 5, "'' is not a number with 2 decimals"), False),
    ("DEL byte", replace("PRODUKTY.TXT", b"Kasza gryczana", b"Kasza\x7fgryczana"),
     ("PRODUKTY.TXT", 4, 2, "control byte 0x7F"), False),
]


class CheckerOnExports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        build = zolt.native_build()
        if not build.exists():
            raise unittest.SkipTest("native build not found")
        result, output = export(build)
        assert result.code == 0, result
        cls.good = os.path.join(output, FOLDER)
        cls.log = os.path.join(result.home, LOG)

    def copy_of_good(self):
        """A copy of the good export and its log, whose summary names the copy (the checker
        compares the summary's whole path with the folder)."""
        parent = zolt.temp_folder()
        folder = os.path.join(parent, FOLDER)
        shutil.copytree(self.good, folder)
        shutil.copy(self.log, os.path.join(parent, LOG))
        rewrite(os.path.join(parent, LOG), lambda data: data.replace(
            os.fsencode(os.path.dirname(self.good)), os.fsencode(parent)))
        return folder, os.path.join(parent, LOG)

    def test_the_good_export_passes(self):
        folder, log = self.copy_of_good()
        code, out, err = run_checker(folder, "--log", log)
        self.assertEqual((code, out), (0, ""), err)
        self.assertIn("no faults", err)

    def test_each_broken_folder_fails_with_its_one_fault(self):
        for name, change, (file, line, column, text), with_log in BROKEN:
            with self.subTest(name):
                folder, log = self.copy_of_good()
                change(folder)
                code, out, err = run_checker(folder, *(["--log", log] if with_log else []))
                found = faults_of(out)
                self.assertEqual(code, 1, out + err)
                self.assertEqual(len(found), 1, out)
                self.assertEqual(found[0][:3], (file, found[0][1] if line is None else line,
                                                column), out)
                self.assertIn(text, found[0][3])

    def test_windows_1250_text_that_holds_a_utf8_sequence_passes(self):
        # "ÓŁ" in Windows-1250 (D3 A3) is also a valid UTF-8 sequence, of a Cyrillic letter.
        data = {"company": {"nip": "779-231-45-06"},
                "customers": [{"number": 5, "name": "HURTOWNIA SPÓŁKA JAWNA"}],
                "products": [{"number": 7, "warehouse": 1, "name": "Ser", "unit": "kg"}],
                "documents": [{"family": 811, "number": "FS 1", "date": "2024-03-05",
                               "customer": 5, "lines": [{"product": 7, "warehouse": 1,
                                                         "quantity": 1000, "group": 10}]}]}
        result, output = export(zolt.native_build(), data=data)
        self.assertEqual(result.code, 0, result)
        code, out, _ = run_checker(os.path.join(output, FOLDER))
        self.assertEqual((code, out), (0, ""))

    def test_lines_a_csv_reader_misreads_are_warnings_unless_strict(self):
        folder, _ = self.copy_of_good()
        replace("FAKT_POZ.TXT", b"2.000;7.00;szt.", b"2.000;7.00;szt.;1")(folder)
        replace("FAKT_POZ.TXT", b"3.250;139.10;kg", b'3.250;139.10;"kg')(folder)
        replace("FAKT_NAG.TXT", b'"Jan Kowalski"', b'"Jan "Kowal" Kowalski"')(folder)
        replace("STANY.TXT", b'"kg";""', b'"k"g";""')(folder)
        code, out, err = run_checker(folder)
        self.assertEqual(code, 0, out + err)
        self.assertEqual([f[:3] for f in faults_of(out)],
                         [("FAKT_NAG.TXT", 3, 5), ("FAKT_POZ.TXT", 4, 6), ("FAKT_POZ.TXT", 7, 6),
                          ("STANY.TXT", 10, 4)])
        self.assertTrue(all(f[3].startswith("warning: ") for f in faults_of(out)), out)
        self.assertIn("no faults, 4 warnings", err)
        code, _, _ = run_checker(folder, "--strict")
        self.assertEqual(code, 1)

    def test_show_prints_control_bytes_visibly(self):
        folder, _ = self.copy_of_good()
        replace("PRODUKTY.TXT", b"Kasza gryczana", b"Kasza\x1b[2Jgryczana\x7f")(folder)
        code, out, _ = run_checker("--show", folder)
        self.assertEqual(code, 0)
        self.assertIn("Kasza\\x1b[2Jgryczana\\x7f", out)
        self.assertNotIn("\x1b", out)
        self.assertNotIn("\x7f", out)

    def test_no_utf8_alarm_on_windows_1250_text_that_reads_as_utf8(self):
        folder, _ = self.copy_of_good()
        # Ä Ł and Ä ° (C4 A3, C4 B0) are also UTF-8 for letters Windows-1250 does not have
        replace("FAKT_NAG.TXT", cp("Jan Kowalski"), cp("Kawa BÄŁ"))(folder)
        replace("FAKT_NAG.TXT", cp("Anna Nowak"), cp("Firma Ä° sp."))(folder)
        code, out, _ = run_checker(folder)
        self.assertEqual((code, out), (0, ""))

    def test_an_export_with_a_value_too_long_and_a_del_byte(self):
        """A value of 1e17 and more has no room in its column: the line carries it empty, the
        run's summary ends with the incomplete-export notice naming the document, and the
        checker reports both. A DEL byte in a text arrives as a blank."""
        line = {"product": 7, "warehouse": 1, "quantity": 1000, "group": 10, "unit": "szt."}
        data = {"company": {"nip": "779-231-45-06"},
                "customers": [{"number": 5, "name": "Sklep"}],
                "products": [{"number": 7, "warehouse": 1, "name": "Ser\u007fżółty",
                              "unit": "kg"}],
                "documents": [{"family": 811, "number": "FS 1", "date": "2024-03-05",
                               "customer": 5, "value_mode": True,
                               "lines": [dict(line, value1=10000.0)]},
                              {"family": 811, "number": "FS 2/big", "date": "2024-03-06",
                               "customer": 5, "value_mode": True,
                               "lines": [dict(line, value1=1e21)]}]}
        build = zolt.native_build()
        home = zolt.temp_folder()
        output = os.path.join(home, "eksport")
        result = build.run("--path", output, *SAMPLE_ANSWERS, home=home, data=data,
                           today="2024-03-11", check_export=False)
        self.assertEqual(result.code, 0, result)
        folder = os.path.join(output, FOLDER)
        with open(os.path.join(folder, "FAKT_POZ.TXT"), "rb") as f:
            self.assertIn(b'"0001";"FS 2/big";"001000007";1.000;;szt.\r\n', f.read())
        with open(os.path.join(folder, "PRODUKTY.TXT"), "rb") as f:
            self.assertIn(cp('"Ser żółty"'), f.read())
        with open(os.path.join(home, LOG), "rb") as f:
            log = f.read().decode("cp1250")
        self.assertIn("1 pozycja\n\nWartość pozycji dokumentu FS 2/big jest za długa dla pliku "
                      "FAKT_POZ.TXT i została zapisana pusta (pozycji z pustą wartością: 1): "
                      "eksport jest niekompletny!", log)
        code, out, _ = run_checker(folder, "--log", os.path.join(home, LOG))
        self.assertEqual(code, 1)
        found = faults_of(out)
        self.assertEqual([f[:3] for f in found], [("FAKT_POZ.TXT", 3, 5), (LOG, found[1][1], 0)])
        self.assertIn("'' is not a number with 2 decimals", found[0][3])
        self.assertIn("incomplete-export notice", found[1][3])

    def test_a_missing_file(self):
        folder, _ = self.copy_of_good()
        os.remove(os.path.join(folder, "STANY.TXT"))
        code, out, _ = run_checker(folder)
        self.assertEqual((code, faults_of(out)), (1, [("STANY.TXT", 0, 0, "missing")]))

    def test_bad_usage(self):
        code, _, err = run_checker(os.path.join(zolt.temp_folder(), "no-such-folder"))
        self.assertEqual(code, 2, err)
        self.assertIn("is not a folder", err)

    def test_show_prints_aligned_tables_in_utf8(self):
        code, out, _ = run_checker("--show", self.good)
        self.assertEqual(code, 0)
        tables = out.split("\n\n")
        self.assertEqual([t.splitlines()[0] for t in tables if t.strip()],
                         ["== PRODUKTY.TXT (10 data lines)", "== ODBIORCY.TXT (9 data lines)",
                          "== FAKT_NAG.TXT (11 data lines)", "== FAKT_POZ.TXT (23 data lines)",
                          "== STANY.TXT (10 data lines)", "== INFO.TXT (1 data lines)"])
        for table in filter(str.strip, tables):
            lines = table.splitlines()[1:]
            # the separators of every line stand where the rule under the header has its "+"
            rule = lines[1]
            bars = [i for i, c in enumerate(rule) if c == "+"]
            for line in [lines[0]] + lines[2:]:
                self.assertEqual([i for i, c in enumerate(line) if c == "|"], bars, line)
        # the producer's reading: no enclosing quotes, doubled quotes once, Polish letters
        self.assertIn("| Hurtownia \"Pod Lipą\" Sp. z o.o. |", out)
        self.assertRegex(out, r"\| +-13\.40 \| szt\.")  # numbers to the right
        self.assertIn("HURTEX | 7792314506 | 04-03-2024 | 10-03-2024 | Borvik", out)


# The files kept as finished lines: the checker's row name and the former of the line.
KEPT_LINE_FORMERS = {"FAKT_NAG.TXT": ("InvoiceHeaderRow", "FormInvoiceHeader"),
                     "FAKT_POZ.TXT": ("InvoiceLineRow", "FormInvoiceLine")}
# A part a former is given -> the column it is written into, where their names differ.
KEPT_PART_COLUMNS = {"Warehouse": "ProductId", "CustomerNumber": "CustomerId"}


def c_structs(text):
    """struct name -> {char field: its size in bytes} of the packed structs of a header."""
    structs = {}
    for name, body in re.findall(r"struct (\w+) \{(.*?)\n\};", text, re.S):
        structs[name] = {f: int(n) for f, n in re.findall(r"char (\w+)\[(\d+)\];", body)}
    return structs


def source(path):
    with open(os.path.join(zolt.SOURCE_DIR, path), encoding="utf-8") as f:
        return f.read()


class CheckerAgreesWithTheModule(unittest.TestCase):
    """The checker's table of the six files, against the sources of the module that writes them:
    a change of a format, a width or a doubling shows here first."""

    def setUp(self):
        self.structs = c_structs(source("collect/rows.h"))
        formats_h = source("files/export_formats.h")
        self.structs.update(c_structs(formats_h))
        formats_cpp = source("files/export_formats.cpp")
        # file name -> (header line, row struct, line former)
        self.files = {m[0]: (m[1], m[2], m[3]) for m in re.findall(
            r'ExportFileFormat \w+ = \{\s*"([A-Z_]+\.TXT)", "([^"]*)\\n",\s*sizeof\((\w+)\), '
            r'(\w+)\}', formats_cpp)}
        # The files whose rows are kept as their finished lines: no row struct, a former of
        # collect/finished_lines.cpp that places the parts it is given.
        for name, header in re.findall(
                r'ExportFileFormat \w+ = \{\s*"([A-Z_]+\.TXT)", "([^"]*)\\n",\s*0,\s*nullptr\}',
                formats_cpp):
            self.files[name] = (header, KEPT_LINE_FORMERS[name][0], KEPT_LINE_FORMERS[name][1])
        # line former -> [(quoted, field)] in the order it places them
        self.lines = {}
        for former, body in re.findall(r"void (Form\w+Line)\(char\* line, const void\* row\) "
                                       r"\{(.*?)\n\}", formats_cpp, re.S):
            self.lines[former] = [(how == "Quoted", field) for how, field in
                                  re.findall(r"\.(Quoted|Plain)\(r\.(\w+)\)", body)]
        self.read_kept_line_formers()
        info = re.search(r'snprintf\(line, kExportLineSize, "(.*?)\\n", (.*?)\);', formats_cpp,
                         re.S)
        self.info_format = info.group(1)
        self.info_fields = re.findall(r"info\.(\w+)", info.group(2))
        self.info_header = re.search(r'kInfoHeaderLine = "(.*?)\\n"', formats_h).group(1)
        self.doubled = self.fields_quotes_are_doubled_in(
            ["collect/products.cpp", "collect/row_builders.cpp", "files/writer.cpp"])

    def read_kept_line_formers(self):
        """The fields a kept line's former places, in order, quoted or not (a field right after
        a quote), and the longest text each takes: a host text the characters its copy is given,
        a number the room of its field (kNumberFieldSize for the decimals) less the terminator.
        The formers write through a line builder (Char, Separator, Text, Number) or straight into
        the line (characters, memcpy of separators, Format*, PutText and CopyLineText of the
        parts)."""
        text_functions = source("collect/text_functions.h")
        constants = {}
        for name in ("kNumberFieldSize", "kDateFieldSize"):
            constants[name] = int(re.search(r"constexpr std::size_t %s = (\d+);" % name,
                                            text_functions).group(1))
        for name, value in re.findall(r"constexpr std::size_t (k\w+Chars) = (\d+);",
                                      source("collect/finished_lines.h")):
            constants[name] = int(value)
        def size(expression):
            parts = expression.split(" - ")
            value = int(parts[0]) if parts[0].isdigit() else constants[parts[0]]
            return value - (int(parts[1]) if len(parts) > 1 else 0)
        token = re.compile(
            r"Char\('(?P<char>.)'\)|(?P<sep>Separator\(\))|\*o\+\+ = '(?P<put>\\?.)'|"
            r'memcpy\(o, "(?P<bytes>(?:\\.|[^"\\])*)", \d+\)|'
            r"(?<!Put)Text\(parts\.(?P<text>\w+), (?P<chars>[^)]*)\)|"
            r"CopyLineText\(o, parts\.(?P<copy>\w+), (?P<copy_chars>[^)]*)\)|"
            r"PutText\(o, parts\.(?P<put_text>\w+), parts\.\w+, (?P<put_chars>\w+)\)|"
            r"Number\((?P<number_size>\w+),[^;]*?parts\.(?P<number>\w+)|"
            r"Format\w+\(o, (?P<format_size>\w+), [^;]*?parts\.(?P<format>\w+)|"
            r"Format(?:Thousandths|Decimal)\(o, parts\.(?P<decimal>\w+)")
        # The invoice line's former is inline in the header, the header line's in the source.
        lines_cpp = source("collect/finished_lines.h") + source("collect/finished_lines.cpp")
        for row, former in KEPT_LINE_FORMERS.values():
            body = re.search(r"void %s\(KeptLineHead\* record, const \w+& parts\) \{(.*?)\n\}"
                             % former, lines_cpp, re.S).group(1)
            placed, widths, before = [], {}, None
            for m in token.finditer(body):
                if m.group("char") or m.group("put"):
                    before = (m.group("char") or m.group("put")).replace("\\", "")
                    continue
                if m.group("sep"):
                    before = ";"
                    continue
                if m.group("bytes") is not None:
                    before = m.group("bytes").replace("\\", "")[-1:]
                    continue
                if m.group("text"):
                    part, width = m.group("text"), size(m.group("chars"))
                elif m.group("copy"):
                    part, width = m.group("copy"), size(m.group("copy_chars"))
                elif m.group("put_text"):
                    part, width = m.group("put_text"), size(m.group("put_chars"))
                elif m.group("number"):
                    part, width = m.group("number"), size(m.group("number_size")) - 1
                elif m.group("format"):
                    part, width = m.group("format"), size(m.group("format_size")) - 1
                else:
                    part, width = m.group("decimal"), constants["kNumberFieldSize"] - 1
                field = KEPT_PART_COLUMNS.get(part, part)
                if placed and placed[-1][1] == field:
                    continue
                placed.append((before == '"', field))
                widths[field] = width + 1
            self.lines[former] = placed
            self.structs[row] = widths

    @staticmethod
    def fields_quotes_are_doubled_in(paths):
        """(struct, field) of every QuoteForCsv(variable->Field / variable.Field, ...) call and
        every CopyQuoted(variable->Field, ...) call (a copy that doubles the quotes), the
        variable's struct taken from its last declaration before the call."""
        doubled = set()
        for path in paths:
            text = source(path)
            for call in re.finditer(r"(?:QuoteForCsv|CopyQuoted)\((\w+)(?:->|\.)(\w+),", text):
                variable = call.group(1)
                declarations = re.findall(
                    r"auto\* %s = static_cast<(\w+)\*>|\b(\w+) %s;" % (variable, variable),
                    text[:call.start()])
                assert declarations, (path, variable)
                doubled.add((next(t for t in declarations[-1] if t), call.group(2)))
        return doubled

    def test_the_files_their_headers_and_columns(self):
        self.assertEqual(sorted(self.files) + ["INFO.TXT"],
                         sorted(f.name for f in formats.FILES if f.name != "INFO.TXT")
                         + ["INFO.TXT"])
        for file_format in formats.FILES:
            with self.subTest(file_format.name):
                if file_format.name == "INFO.TXT":
                    header, row = self.info_header, "InfoRecord"
                    placed = [(True, field) for field in self.info_fields]
                    self.assertEqual(self.info_format, '\\"%s\\";' * 4 + '\\"Borvik\\"')
                    columns = file_format.columns[:-1]
                else:
                    header, row, former = self.files[file_format.name]
                    placed = self.lines[former]
                    columns = file_format.columns
                self.assertEqual(header, formats.header_line(file_format))
                self.assertEqual(row, file_format.row)
                self.assertEqual(placed, [(c.quoting != formats.PLAIN, c.field) for c in columns])
                for c in columns:
                    self.assertEqual((row, c.field) in self.doubled,
                                     c.quoting == formats.DOUBLED, c)
                    room = self.structs[row][c.field] - 1
                    self.assertEqual(c.width, room, c)


if __name__ == "__main__":
    unittest.main()

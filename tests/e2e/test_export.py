"""The export from the menu command to the six files, through zolt-host, in every build.

The sample data set's export must equal the reviewed golden files byte for byte (so the native
build and ExportZOLT.dll under wine give the same bytes), and every export a test makes must hang
together: joins, line counts against the summary, line ends and field counts.

ZOLT_REGENERATE_GOLDEN=1 writes the native export of the sample over the golden files instead of
comparing (see docs/export-files.md: review every changed line before committing)."""

import csv
import io
import os
import re
import unittest

import zolt

SAMPLE = os.path.join(zolt.SOURCE_DIR, "samples", "wholesaler-week.json")
GOLDEN = os.path.join(zolt.SOURCE_DIR, "tests", "golden", "wholesaler-week")

TODAY = "2024-03-11"
NOW = "08:30:00"
FOLDER = "HURTEX_11-03-2024"
# What the user answers in the dialog for the sample's week (the demo gives the same).
SAMPLE_ANSWERS = ["--from", "2024-03-04", "--to", "2024-03-10", "--symbol", "HURTEX",
                  "--warehouses", "1-3,10", "--groups", "10,20,30,40",
                  "--exclude-categories", "9"]

WRITING_ORDER = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT",
                 "INFO.TXT"]
SUMMARY_ORDER = ["ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "PRODUKTY.TXT", "STANY.TXT",
                 "INFO.TXT"]
HEADERS = {
    "PRODUKTY.TXT": "IdProduktu;NazwaProduktu;EAN",
    "ODBIORCY.TXT": "IdOdbiorcy;Nazwa;Adres;Miasto;Kod;NIP",
    "FAKT_NAG.TXT": "NumerFaktury;IdOdbiorcy;DataWystawienia;NumerFakturyK;Sprzedawca",
    "FAKT_POZ.TXT": "NrPozycji;NumerFaktury;IdProduktu;Ilosc;WartoscNettoPoUpuscie;Jednostka",
    "STANY.TXT": "Data;IdProduktu;Stan;Jednostka;SymbolHali",
    "INFO.TXT": "Symbol;NIP;DataOd;DataDo;Producent",
}
FILE_NOT_CREATED = "Błąd utworzenia pliku w ścieżce."
COMPANY_ONLY = {"company": {"nip": "779-231-45-06"}}


def export(build, data=SAMPLE, home=None, today=TODAY, answers=SAMPLE_ANSWERS, extra=()):
    """One interactive export run; returns the result and the export folder it should fill."""
    home = home or zolt.temp_folder()
    output = os.path.join(home, "eksport")
    result = build.run("--path", build.path(output), *answers, *extra, home=home, data=data,
                       today=today, now=NOW)
    return result, output


def read(path):
    with open(path, "rb") as f:
        return f.read()


def data_lines(content):
    """The lines of a file without its header, each without its CR LF."""
    return content.split(b"\r\n")[1:-1]


def messages(result):
    return [e["text"] for e in result.events("message")]


def summary_rows(result):
    """(path, count) per row of the export summary shown to the user, or None."""
    shown = [m for m in messages(result) if m.startswith("EXPORT:")]
    if not shown:
        return None
    return [(path, int(count)) for path, count in
            re.findall(r"\x01tl3p70\x01\x02(.*?)\x01\t *(\d+) pozycj[ia]", shown[-1])]


class ExportChecks:
    """Test methods run once per build (see zolt.for_each_build)."""

    def run_export(self, code=0, **kwargs):
        result, output = export(self.build, **kwargs)
        self.assertEqual(result.code, code, result)
        return result, output

    def check_consistency(self, result, folder, strict_csv=True):
        """What every complete export must satisfy."""
        content = {name: read(os.path.join(folder, name)) for name in WRITING_ORDER}
        for name, data in content.items():
            # CR LF after every line, no other line break, no byte-order mark.
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
            self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), name)
            self.assertTrue(data.startswith(HEADERS[name].encode() + b"\r\n"), name)
            if strict_csv:
                expected_fields = HEADERS[name].count(";") + 1
                rows = list(csv.reader(io.StringIO(data.decode("cp1250"), newline=""),
                                       delimiter=";"))
                self.assertEqual(len(rows), data.count(b"\r\n"), name)
                for row in rows:
                    self.assertEqual(len(row), expected_fields, (name, row))

        def ids(name, column):
            return [line.split(b";")[column].strip(b'"') for line in data_lines(content[name])]

        products, stock = set(ids("PRODUKTY.TXT", 0)), set(ids("STANY.TXT", 1))
        for product in ids("FAKT_POZ.TXT", 2):
            self.assertIn(product, products)
            self.assertIn(product, stock)
        customers = set(ids("ODBIORCY.TXT", 0))
        for customer in ids("FAKT_NAG.TXT", 1):
            self.assertIn(customer, customers)

        self.assertEqual(len(data_lines(content["INFO.TXT"])), 1)
        self.assertTrue(content["INFO.TXT"].endswith(b';"Borvik"\r\n'))
        for line in data_lines(content["STANY.TXT"]):
            self.assertTrue(line.endswith(b';""'), line)

        rows = summary_rows(result)
        self.assertIsNotNone(rows, result)
        self.assertEqual([os.path.basename(p.replace("\\", "/")) for p, _ in rows], SUMMARY_ORDER)
        for path, count in rows:
            name = os.path.basename(path.replace("\\", "/"))
            self.assertEqual(count, len(data_lines(content[name])), name)
        return rows

    def test_sample_export_equals_the_golden_files(self):
        result, output = self.run_export()
        folder = os.path.join(output, FOLDER)
        if os.environ.get("ZOLT_REGENERATE_GOLDEN") and not self.build.wine:
            os.makedirs(GOLDEN, exist_ok=True)
            for name in WRITING_ORDER:
                with open(os.path.join(GOLDEN, name), "wb") as f:
                    f.write(read(os.path.join(folder, name)))
        for name in WRITING_ORDER:
            self.assertEqual(read(os.path.join(folder, name)), read(os.path.join(GOLDEN, name)),
                             name)
        rows = self.check_consistency(result, folder)
        self.assertEqual([count for _, count in rows], [9, 11, 23, 10, 10, 1])
        # The summary names each file by the path the module formed from the typed output path.
        typed = self.build.path(output)
        self.assertEqual([p for p, _ in rows],
                         [typed + "\\" + FOLDER + "\\" + name for name in SUMMARY_ORDER])
        # Shown to the user and appended to the log, converted to Windows-1250.
        log = read(os.path.join(result.home, "ExportZOLT.log")).decode("cp1250")
        self.assertIn("EXPORT:\n", log)
        self.assertIn("\x02" + typed + "\\" + FOLDER + "\\INFO.TXT\x01\t     1 pozycja (z menu)",
                      log)
        self.assertNotIn(FILE_NOT_CREATED, "".join(messages(result)))

    def test_folder_is_named_by_today_not_by_the_period(self):
        # A period far from today: the folder still carries the run's date.
        answers = list(SAMPLE_ANSWERS)
        answers[1:4] = ["2024-01-01", "--to", "2024-01-31"]
        result, output = self.run_export(answers=answers, today="2024-02-29",
                                         data=COMPANY_ONLY)
        self.assertEqual(os.listdir(output), ["HURTEX_29-02-2024"])
        self.check_consistency(result, os.path.join(output, "HURTEX_29-02-2024"))
        info = read(os.path.join(output, "HURTEX_29-02-2024", "INFO.TXT"))
        self.assertIn(b';"01-01-2024";"31-01-2024";', info)

    def test_empty_collections_give_header_only_files(self):
        result, output = self.run_export(data=COMPANY_ONLY)
        folder = os.path.join(output, FOLDER)
        rows = self.check_consistency(result, folder)
        self.assertEqual([count for _, count in rows], [0, 0, 0, 0, 0, 1])
        for name in WRITING_ORDER[:5]:
            self.assertEqual(read(os.path.join(folder, name)), HEADERS[name].encode() + b"\r\n")
        self.assertEqual(read(os.path.join(folder, "INFO.TXT")),
                         read(os.path.join(GOLDEN, "INFO.TXT")))

    def test_a_second_export_on_the_same_day_replaces_the_files(self):
        home = zolt.temp_folder()
        result, output = self.run_export(home=home)
        self.check_consistency(result, os.path.join(output, FOLDER))
        result, output = self.run_export(home=home, data=COMPANY_ONLY)
        folder = os.path.join(output, FOLDER)
        self.assertEqual(sorted(os.listdir(output)), [FOLDER])
        for name in WRITING_ORDER[:5]:
            self.assertEqual(read(os.path.join(folder, name)), HEADERS[name].encode() + b"\r\n")
        self.check_consistency(result, folder)
        # Another day writes a folder of its own and leaves this one as it is.
        result, _ = self.run_export(home=home, today="2024-03-12")
        self.assertEqual(sorted(os.listdir(output)), [FOLDER, "HURTEX_12-03-2024"])
        self.check_consistency(result, os.path.join(output, "HURTEX_12-03-2024"))
        self.assertEqual(read(os.path.join(folder, "FAKT_POZ.TXT")),
                         HEADERS["FAKT_POZ.TXT"].encode() + b"\r\n")

    def test_a_file_that_cannot_be_created_stops_the_export_without_a_summary(self):
        cases = [
            # fault, files complete (writing order); the failing file is never left partly
            # written under its name
            (["--fail-open", "PRODUKTY.TXT"], 0),
            (["--fail-open", "STANY.TXT"], 4),
            (["--fail-write", "FAKT_POZ.TXT:6"], 3),
            (["--fail-close", "ODBIORCY.TXT"], 1),
        ]
        for fault, complete in cases:
            with self.subTest(fault=fault):
                # the command ran, but the export did not complete
                result, output = self.run_export(code=5, extra=fault)
                self.assertIn('the plug-in says: "%s"' % FILE_NOT_CREATED, result.stderr)
                golden = {name: read(os.path.join(GOLDEN, name)) for name in WRITING_ORDER}
                folder = os.path.join(output, FOLDER)
                self.assertEqual(sorted(os.listdir(folder)), sorted(WRITING_ORDER[:complete]))
                for name in WRITING_ORDER[:complete]:
                    self.assertEqual(read(os.path.join(folder, name)), golden[name], name)
                self.assertEqual(messages(result)[-1], FILE_NOT_CREATED)
                self.assertIsNone(summary_rows(result))
                log = read(os.path.join(result.home, "ExportZOLT.log")).decode("cp1250")
                self.assertIn(FILE_NOT_CREATED, log)
                self.assertNotIn("EXPORT:", log)

    def test_fields_the_format_does_not_double_keep_a_single_quote(self):
        # Document numbers, the line unit and the stock unit are written as they stand, so such
        # a line is no strict CSV; the fields the builders double stay readable.
        data = {
            "company": {"nip": "PL 779-231-45-06"},
            "customers": [{"number": 5, "name": "Sklep \"Ala\"", "address": "Wola 1 01-234 Łódź"}],
            "products": [{"number": 7, "warehouse": 1, "name": "Ser \"Mazur\"",
                          "ean": "590\"1", "unit": "kg\"C\"", "stock": 2500}],
            "documents": [{"family": 811, "number": "FS \"A\" 1/2024", "date": "2024-03-05",
                           "customer": 5, "seller": "Ewa Żak", "value_mode": True,
                           "lines": [{"product": 7, "warehouse": 1, "quantity": 1500,
                                      "unit": "op.\"B\"", "value1": 30000.0, "category": 1,
                                      "group": 10}]}],
        }
        result, output = self.run_export(data=data)
        folder = os.path.join(output, FOLDER)
        self.check_consistency(result, folder, strict_csv=False)

        def line(name):
            return data_lines(read(os.path.join(folder, name)))[0].decode("cp1250")

        self.assertEqual(line("FAKT_NAG.TXT"),
                         '"FS "A" 1/2024";"000005";"05-03-2024";"";"Ewa Żak"')
        self.assertEqual(line("FAKT_POZ.TXT"),
                         '"0001";"FS "A" 1/2024";"001000007";1.500;3.00;op."B"')
        self.assertEqual(line("STANY.TXT"), '"10-03-2024";"001000007";2.500;"kg"C"";""')
        self.assertEqual(line("PRODUKTY.TXT"), '"001000007";"Ser ""Mazur""";"590""1"')
        self.assertEqual(line("ODBIORCY.TXT"),
                         '"000005";"Sklep ""Ala""";"Wola 1";"Łódź";"01-234";""')
        # The company's tax number longer than ten characters is written whole.
        self.assertEqual(line("INFO.TXT"),
                         '"HURTEX";"PL 7792314506";"04-03-2024";"10-03-2024";"Borvik"')

    def test_control_bytes_in_host_texts_become_blanks(self):
        # A line feed, carriage return or tab in any text the host holds would split a line or
        # a column of the export: each becomes a blank, and the files stay sound (zolt.py runs
        # zolt-check on them against the summary's counts).
        data = {
            "company": {"nip": "779-231-45-06"},
            "customers": [{"number": 5, "name": "Sklep\nAla", "address": "Wola 1 01-234 Łódź"}],
            "products": [{"number": 7, "warehouse": 1, "name": "Ser\tżółty", "ean": "59\n01",
                          "unit": "kg\t", "stock": 2500}],
            "documents": [
                {"family": 103, "number": "FV\n1", "number2": "WZ\t1", "date": "2024-03-05",
                 "customer": 5, "seller": "Ewa\tŻak", "value_mode": True,
                 "lines": [{"product": 7, "warehouse": 1, "quantity": 1000, "unit": "op.\r",
                            "value1": 10000.0, "group": 10}]},
                {"family": 811, "number": "FS\r\n2", "date": "2024-03-06", "customer": 5,
                 "seller": "Jan\x01Nowak", "value_mode": True,
                 "lines": [{"product": 7, "warehouse": 1, "quantity": 500, "unit": "op.\n",
                            "value1": 5000.0, "group": 10}]}],
        }
        result, output = self.run_export(data=data)
        folder = os.path.join(output, FOLDER)
        self.check_consistency(result, folder)

        def lines(name):
            return [line.decode("cp1250") for line in data_lines(read(os.path.join(folder, name)))]

        self.assertEqual(lines("FAKT_NAG.TXT"), ['"FV 1";"000005";"05-03-2024";"WZ 1";"Ewa Żak"',
                                                 '"FS  2";"000005";"06-03-2024";"";"Jan Nowak"'])
        self.assertEqual(lines("FAKT_POZ.TXT"), ['"0001";"FV 1";"001000007";1.000;1.00;op. ',
                                                 '"0001";"FS  2";"001000007";0.500;0.50;op. '])
        self.assertEqual(lines("PRODUKTY.TXT"), ['"001000007";"Ser żółty";"59 01"'])
        self.assertEqual(lines("STANY.TXT"), ['"10-03-2024";"001000007";2.500;"kg ";""'])
        self.assertEqual(lines("ODBIORCY.TXT"),
                         ['"000005";"Sklep Ala";"Wola 1";"Łódź";"01-234";""'])


zolt.for_each_build(ExportChecks, globals())

if __name__ == "__main__":
    unittest.main()

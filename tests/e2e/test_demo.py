"""scripts/demo.sh in every build, run on the programs the test command built: a data set of
one's own with the demo's answers overridden, run twice into the same demo folder, shows only the
second run's files; a data set of one's own is answered so that its lines are exported (the
example of docs/data-set.md among them), or the demo says why none is; a run that fails makes the
demo fail; the bundled sample equals the golden files; a home that is not a folder, --auto and
--interactive are refused with one line, and nothing is removed."""

import json
import os
import re
import subprocess
import unittest

import zolt
from test_docs import doc, fenced_blocks, section

DEMO = os.path.join(zolt.SOURCE_DIR, "scripts", "demo.sh")
OWN_DATA = {
    "company": {"nip": "111-222-33-44"},
    "customers": [{"number": 5, "name": "Sklep Ola", "address": "Polna 1 00-950 Warszawa"}],
    "products": [{"number": 7, "warehouse": 1, "name": "Chleb", "unit": "szt.", "stock": 3000}],
    "documents": [{"family": 811, "number": "FS 1/2024", "date": "2024-03-05", "customer": 5,
                   "value_mode": True,
                   "lines": [{"product": 7, "warehouse": 1, "quantity": 2000, "unit": "szt.",
                              "value1": 50000.0, "category": 1, "group": 10}]}],
}


class Demo:
    def demo(self, *args):
        command = ["bash", DEMO, "--build", self.build.folder] + (["--wine"] if self.build.wine
                                                                  else []) + list(args)
        done = subprocess.run(command, capture_output=True, text=True, timeout=600,
                              env=self.build.environment())
        return done.returncode, done.stdout + done.stderr

    def test_own_data_set_run_twice_shows_only_the_second_run(self):
        data = os.path.join(zolt.temp_folder(), "own.json")
        with open(data, "w", encoding="utf-8") as f:
            json.dump(OWN_DATA, f)
        home = os.path.join(zolt.temp_folder(), "demo")
        first_code, first = self.demo("--data", data, "--home", home, "--symbol", "PIERWSZY")
        self.assertEqual(first_code, 0, first)
        self.assertIn("PIERWSZY_11-03-2024", first)
        code, second = self.demo("--data", data, "--home", home, "--symbol", "DRUGI",
                                 "--groups", "all")
        self.assertEqual(code, 0, second)
        self.assertIn("DRUGI_11-03-2024", second)
        self.assertNotIn("PIERWSZY", second)
        self.assertNotIn("golden", second)  # not the bundled sample
        self.assertIn('"FS 1/2024"', second)
        self.assertEqual(os.listdir(os.path.join(home, "eksport")), ["DRUGI_11-03-2024"])
        self.assertEqual(len(zolt_log_entries(home)), 1)

    def test_a_failing_run_fails_the_demo(self):
        home = zolt.temp_folder()
        a_file = os.path.join(home, "plik")
        open(a_file, "w").close()
        code, output = self.demo("--home", os.path.join(home, "demo"), "--path", a_file)
        self.assertEqual(code, 5, output)
        self.assertIn("the export did not complete", output)

    def test_the_example_of_the_data_set_page_exports_its_lines(self):
        example = section(doc("data-set.md"), "A small working example")
        blocks = fenced_blocks(example)
        data = os.path.join(zolt.temp_folder(), "przyklad.json")
        with open(data, "w", encoding="utf-8") as f:
            f.write(next(body for kind, body, _ in blocks if kind == "json"))
        printed = next(body for kind, body, before in blocks
                       if kind == "text" and before.rstrip().endswith("FAKT_POZ.TXT:"))
        home = os.path.join(zolt.temp_folder(), "demo")
        code, output = self.demo("--data", data, "--home", home)
        self.assertEqual(code, 0, output)
        self.assertIn("period 2024-03-05 to 2024-03-08, warehouses all, groups all, excluded "
                      "categories none", output)
        with open(os.path.join(home, "eksport", "HURTEX_11-03-2024", "FAKT_POZ.TXT"),
                  encoding="cp1250", newline="") as f:
            lines = f.read().split("\r\n")
        # Every warehouse takes part, so the example's line 3 (warehouse 2) is exported as well.
        for line in printed.splitlines():
            self.assertIn(line, lines)
        self.assertIn('"0003";"FV 7/03/2024";"002000006";1.000;7.99;but.', lines)
        self.assertNotIn("no invoice line", output)

    def test_the_period_covers_documents_after_the_demos_day(self):
        data = write_own_data(dict(OWN_DATA, documents=[
            dict(OWN_DATA["documents"][0], date="2024-01-02", number="FS 1/2024"),
            dict(OWN_DATA["documents"][0], date="2024-06-30", number="FS 2/2024")]))
        home = os.path.join(zolt.temp_folder(), "demo")
        code, output = self.demo("--data", data, "--home", home)
        self.assertEqual(code, 0, output)
        # The clock's day moves to the last document's, so the period does not end after today.
        folder = os.path.join(home, "eksport", "HURTEX_30-06-2024")
        with open(os.path.join(folder, "FAKT_NAG.TXT"), encoding="cp1250") as f:
            headers = f.read()
        self.assertIn('"FS 1/2024"', headers)
        self.assertIn('"FS 2/2024"', headers)

    def test_an_export_without_lines_says_why(self):
        data = write_own_data(OWN_DATA)
        cases = [
            (["--from", "2023-01-01", "--to", "2023-01-31"],
             "none of its 1 documents is dated within 2023-01-01 to 2023-01-31 (they are dated "
             "2024-03-05 to 2024-03-05)"),
            (["--warehouses", "7"], "1 of its 1 documents are dated within 2024-03-05 to "
                                    "2024-03-05, but none of their lines is of a chosen warehouse"),
        ]
        for args, reason in cases:
            with self.subTest(args):
                code, output = self.demo("--data", data, "--home",
                                         os.path.join(zolt.temp_folder(), "demo"), *args)
                self.assertEqual(code, 0, output)
                self.assertIn("== The export holds no invoice line: " + reason, output)

    def test_a_home_that_is_not_a_folder_is_left_as_it_was(self):
        folder = zolt.temp_folder()
        a_file = os.path.join(folder, "plik.txt")
        with open(a_file, "w") as f:
            f.write("dane\n")
        made = os.path.join(folder, "made")
        code, output = self.demo("--home", made)
        self.assertEqual(code, 0, output)
        link = os.path.join(folder, "link")
        os.symlink(made, link)
        for home in (a_file, link):
            with self.subTest(home):
                code, output = self.demo("--home", home)
                self.assertEqual(code, 2, output)
                self.assertEqual(output, "demo: --home: %s is not a folder; give an empty or new "
                                         "folder\n" % home)
        with open(a_file) as f:
            self.assertEqual(f.read(), "dane\n")
        self.assertIn("eksport", os.listdir(made))

    def test_a_home_of_someone_elses_files_is_refused(self):
        home = zolt.temp_folder()
        with open(os.path.join(home, "notatki.txt"), "w") as f:
            f.write("moje\n")
        code, output = self.demo("--home", home)
        self.assertEqual(code, 2, output)
        self.assertEqual(os.listdir(home), ["notatki.txt"])

    def test_auto_and_interactive_are_refused_with_what_to_run(self):
        home = os.path.join(zolt.temp_folder(), "demo")
        for option, command in (("--auto", r"zolt-host(\.exe)? --home '[^']+' --data '[^']+' "
                                            r"--today 2024-03-11 --auto"),
                                ("--interactive", r"zolt-host --interactive --home '%s' --data "
                                                  % re.escape(home))):
            with self.subTest(option):
                code, output = self.demo("--home", home, option)
                self.assertEqual(code, 2, output)
                self.assertEqual(len(output.splitlines()), 1, output)
                self.assertTrue(output.startswith("demo: %s: " % option), output)
                self.assertRegex(output, command)
                self.assertFalse(os.path.exists(home))

    def test_a_usage_error_is_not_also_an_incomplete_export(self):
        code, output = self.demo("--home", os.path.join(zolt.temp_folder(), "demo"),
                                 "--runs", "abc")
        self.assertEqual(code, 2, output)
        self.assertIn("--runs", output)
        self.assertNotIn("did not complete", output)

    def test_the_bundled_sample_equals_the_golden_files(self):
        code, output = self.demo("--home", os.path.join(zolt.temp_folder(), "demo"))
        self.assertEqual(code, 0, output)
        self.assertIn("equal the reviewed golden files", output)


def write_own_data(data):
    path = os.path.join(zolt.temp_folder(), "own.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)
    return path


def zolt_log_entries(home):
    with open(os.path.join(home, "ExportZOLT.log"), "rb") as f:
        return f.read().split(b"\r\n")[:-1]


zolt.for_each_build(Demo, globals())

if __name__ == "__main__":
    unittest.main()

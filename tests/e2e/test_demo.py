"""scripts/demo.sh in every build, run on the programs the test command built: a data set of
one's own with the demo's answers overridden, run twice into the same demo folder, shows only the
second run's files; a run that fails makes the demo fail; the bundled sample equals the golden
files."""

import json
import os
import subprocess
import unittest

import zolt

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

    def test_the_bundled_sample_equals_the_golden_files(self):
        code, output = self.demo("--home", os.path.join(zolt.temp_folder(), "demo"))
        self.assertEqual(code, 0, output)
        self.assertIn("equal the reviewed golden files", output)


def zolt_log_entries(home):
    with open(os.path.join(home, "ExportZOLT.log"), "rb") as f:
        return f.read().split(b"\r\n")[:-1]


zolt.for_each_build(Demo, globals())

if __name__ == "__main__":
    unittest.main()

"""The data set through zolt-host, in every build: long texts as far as their records leave room,
exported end to end; every bad data set a clean exit 2 with one message; the load's progress on a
terminal and nowhere else."""

import os
import pty
import select
import subprocess
import unittest

import zolt
from test_export import FOLDER, SAMPLE, ExportChecks, data_lines, export, read

# 120 characters: 40 digits, each followed by two hyphens. Without its hyphens it fits the
# export's NIP column of 50; cut at 50 before the hyphens go, it would keep only 17 digits.
LONG_NIP = "".join(str(i % 10) + "--" for i in range(40))
LONG_NIP_EXPORTED = "".join(str(i % 10) for i in range(40))
# 60 characters; the export keeps the first 50.
LONG_SELLER = "Zofia Łęcka-Żółtowska, kierownik działu sprzedaży, Łódź 1234"


def long_texts_data(family):
    line = {"product": 7, "warehouse": 1, "quantity": 1000, "value1": 10000.0, "value2": 10000.0,
            "category": 1, "group": 10, "unit": "szt."}
    return {
        "company": {"nip": "779-231-45-06"},
        "customers": [{"number": 5, "name": "Sklep", "address": "Wola 1 01-234 Łódź",
                       "nip": LONG_NIP}],
        "products": [{"number": 7, "warehouse": 1, "name": "Ser", "ean": "5901", "unit": "kg",
                      "stock": 2500}],
        "documents": [{"family": family, "number": "FV 1", "date": "2024-03-05", "customer": 5,
                       "seller": LONG_SELLER, "value_mode": True, "lines": [line]}],
    }


class DataSetChecks:
    """Test methods run once per build (see zolt.for_each_build)."""

    def test_a_long_nip_and_seller_are_exported_within_the_export_bounds(self):
        self.assertEqual((len(LONG_NIP), len(LONG_SELLER)), (120, 60))
        for family in (103, 811):
            with self.subTest(family=family):
                result, output = export(self.build, data=long_texts_data(family))
                self.assertEqual(result.code, 0, result)
                folder = os.path.join(output, FOLDER)
                ExportChecks.check_consistency(self, result, folder)

                def fields(name):
                    line = data_lines(read(os.path.join(folder, name)))[0].decode("cp1250")
                    return [f.strip('"') for f in line.split(";")]

                self.assertEqual(fields("ODBIORCY.TXT")[5], LONG_NIP_EXPORTED)
                self.assertEqual(fields("FAKT_NAG.TXT")[4], LONG_SELLER[:50])

    def test_every_bad_data_set_is_exit_2_with_one_message(self):
        folder = zolt.temp_folder()
        missing = os.path.join(folder, "missing.json")
        cases = [
            # the file (a path, or the text of one), the one line on standard error
            (folder, "--data: '%s' is a folder, not a data set file" % self.build.path(folder)),
            (missing, "--data: cannot open '%s'" % self.build.path(missing)),
            ('{"documents": [\n  {"family": 811,}\n]}',
             "%s: not valid JSON: Missing a name for object member. (line 2, column 18)"),
            ('{"documents": [{"family": 811, "lines": [], "lines": []}]}',
             "documents[0].lines: the key is given twice"),
            ('{"host": {"record_sizes": {"+35": 1536}}}',
             "host.record_sizes.+35: the key is not a table number"),
            ('{"customers": [{"number": 1, "nip\\nx": "1"}]}',
             "customers[0].nip\\nx: unknown key"),
        ]
        for data, message in cases:
            with self.subTest(data=data):
                if data.startswith("{"):
                    path = os.path.join(zolt.temp_folder(), "data.json")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(data)
                    data = path
                    if "%s" in message:
                        message = message % self.build.path(path)
                result = self.build.run("--runs", "1", "--path", "out", data=data)
                self.assertEqual(result.code, 2, result)
                self.assertEqual(result.stderr.splitlines(), ["zolt-host: " + message], result)
                self.assertEqual(result.transcript, [])


zolt.for_each_build(DataSetChecks, globals())


class LoadProgress(unittest.TestCase):
    """On a terminal, loading a data set shows bytes read of the file's size on standard error,
    then erases that line; in a pipe nothing of it shows. Native build."""

    def run_on_terminal(self, build, data):
        controller, terminal = pty.openpty()
        command = [build.program, "--home", zolt.temp_folder(), "--data", data, "--runs", "0"]
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=terminal)
        os.close(terminal)
        shown = b""
        while True:
            ready, _, _ = select.select([controller], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(controller, 65536)
            except OSError:  # the terminal closed with the program
                break
            if not chunk:
                break
            shown += chunk
        os.close(controller)
        self.assertEqual(process.wait(timeout=60), 0)
        return shown.decode("utf-8", "replace")

    def test_progress_shows_on_a_terminal_and_not_in_a_pipe(self):
        build = zolt.native_build()
        if not build.exists():
            self.fail("native build not found: %s" % build.program)
        size = os.path.getsize(SAMPLE)
        shown = self.run_on_terminal(build, SAMPLE)
        line = "loading %s: 0.0 of %.1f kB (0 %%)" % (SAMPLE, size / 1e3)
        # Drawn at the start of a line, then erased: blanks over it and the cursor back at its
        # start, before anything else is written.
        self.assertIn("\r%s\r%s\r" % (line, " " * len(line)), shown)

        piped = build.run("--runs", "0", data=SAMPLE)
        self.assertEqual(piped.code, 0, piped)
        self.assertNotIn("loading", piped.stderr)


if __name__ == "__main__":
    unittest.main()

"""Folders and files of an export carry on disk the names the export summary shows, also with
Polish letters in the symbol and in the output path: natively the host maps the plug-in's
Windows-1250 names to UTF-8, and wine runs in the Polish locale, whose ANSI code page is 1250."""

import json
import os
import shutil
import subprocess
import unittest

import zolt

SAMPLE = os.path.join(zolt.SOURCE_DIR, "samples", "wholesaler-week.json")
FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]


class NamesOnDisk:
    def export(self, path, symbol="ŁÓDŹ"):
        home = zolt.temp_folder()
        r = self.build.run("--quiet", "--from", "2024-03-04", "--to", "2024-03-10",
                           "--symbol", symbol, "--path", path, "--warehouses", "all",
                           "--groups", "all", home=home, data=SAMPLE)
        self.assertEqual(r.code, 0, r)
        summary = [e["text"] for e in r.events("message") if e["text"].startswith("EXPORT:")]
        self.assertEqual(len(summary), 1, r)
        return r, summary[0]

    def test_polish_letters_in_symbol_and_path_name_the_folders(self):
        relative = "Łódź eksport"
        absolute_parent = os.path.join(zolt.temp_folder(), "Wyniki źródłowe")
        cases = [
            # --path as typed, where the folder must be (given the home), as the summary shows it
            (relative, lambda home: os.path.join(home, relative), relative),
            (self.build.path(absolute_parent), lambda home: absolute_parent,
             self.build.path(absolute_parent)),
        ]
        for typed, where, shown in cases:
            with self.subTest(path=typed):
                r, summary = self.export(typed)
                parent = where(r.home)
                self.assertEqual(os.listdir(parent), ["ŁÓDŹ_01-03-2024"], r)
                folder = os.path.join(parent, "ŁÓDŹ_01-03-2024")
                self.assertEqual(sorted(os.listdir(folder)), sorted(FILES))
                for name in FILES:
                    self.assertIn(shown + "\\ŁÓDŹ_01-03-2024\\" + name, summary)
                # a UTF-8 shell can go into it by the name it reads
                listed = subprocess.run(["bash", "-c", 'cd -- "$1" && ls', "-", folder],
                                        capture_output=True, text=True)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(sorted(listed.stdout.split()), sorted(FILES))

    def test_a_letter_windows_1250_has_gives_that_letter(self):
        # Ś and ź stand at 0x8C and 0x9F in Windows-1250, where other code pages have controls.
        r, summary = self.export("Śląsk", symbol="ŹRÓDŁO")
        self.assertEqual(os.listdir(os.path.join(r.home, "Śląsk")), ["ŹRÓDŁO_01-03-2024"])

    def test_polish_letters_in_the_hosts_own_folder_data_set_and_transcript(self):
        base = zolt.temp_folder()
        home = os.path.join(base, "Biuro Łódź")
        data = os.path.join(base, "Dane źródłowe", "próbka.json")
        transcript = os.path.join(base, "Zapis żółty", "przebieg.jsonl")
        for folder in (home, os.path.dirname(data), os.path.dirname(transcript)):
            os.makedirs(folder)
        shutil.copyfile(SAMPLE, data)
        r = self.build.run("--transcript", self.build.path(transcript), "--from", "2024-03-04",
                           "--to", "2024-03-10", "--symbol", "ŁÓDŹ", "--path", "eksport",
                           "--warehouses", "all", "--groups", "all", home=home, data=data,
                           transcript=False)
        self.assertEqual(r.code, 0, r)
        # the host's own files, and the export, in the folder of that name
        self.assertEqual(sorted(os.listdir(home)),
                         ["ExportZOLT.dat", "ExportZOLT.log", "TORVEL.INI", "eksport"])
        folder = os.path.join(home, "eksport", "ŁÓDŹ_01-03-2024")
        self.assertEqual(sorted(os.listdir(folder)), sorted(FILES))
        with open(os.path.join(folder, "FAKT_POZ.TXT"), "rb") as f:
            self.assertGreater(f.read().count(b"\r\n"), 1)  # the data set's lines were read
        with open(transcript, encoding="utf-8") as f:
            kinds = [json.loads(line)["kind"] for line in f]
        self.assertIn("dialog", kinds)


zolt.for_each_build(NamesOnDisk, globals())

if __name__ == "__main__":
    unittest.main()

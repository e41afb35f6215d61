"""The export folder as a kill, a file another program holds open, or entries left in the work
folder leave it, in every build: a re-export killed at each of its moves never leaves a folder that
looks whole (zolt-check says it did not finish), the next run says so and leaves its own six files;
a final file that cannot be replaced is named, and the folder then lacks INFO.TXT; a link planted in
ZOLT.tmp is never written through."""

import json
import os
import shutil
import subprocess
import sys
import unittest

import zolt
from test_concurrent_exports import data_set

FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]
TODAY = "2024-03-11"
FOLDER = "HURTEX_11-03-2024"
UNFINISHED = "Poprzedni eksport do folderu "
# Where a re-export is killed, as --kill-at names the host's file operations: before a work file
# is closed (written, not moved) and before the next one is opened (the one before moved in), then
# before the summary reaches the log (every file in place).
KILL_POINTS = (["%s:%s" % (op, name) for name in FILES for op in ("open", "close")] +
               ["append:ExportZOLT.log"])
# INFO.TXT goes before PRODUKTY.TXT is moved in, and comes back last.
WITHOUT_INFO = set(KILL_POINTS[2:-1])
KILLED = (-9, 137)  # natively the signal; under wine TerminateProcess's code


def read(path):
    with open(path, "rb") as f:
        return f.read()


def log_text(home):
    path = os.path.join(home, "ExportZOLT.log")
    return read(path).decode("cp1250") if os.path.exists(path) else ""


def check(folder, home):
    """zolt-check's verdict on the folder against the home's log: (exit code, output)."""
    done = subprocess.run([sys.executable, zolt.CHECKER, folder, "--log",
                           os.path.join(home, "ExportZOLT.log")], capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


class ExportFolderState:
    def setUp(self):
        super().setUp()
        self.data = {}
        for tag in ("A", "B"):
            self.data[tag] = os.path.join(zolt.temp_folder(), "data-%s.json" % tag)
            with open(self.data[tag], "w", encoding="utf-8") as f:
                json.dump(data_set(tag, 40), f, ensure_ascii=False)

    def export(self, tag, home, output, *extra):
        return self.build.run("--quiet", "--symbol", "HURTEX", "--path", self.build.path(output),
                              "--warehouses", "all", "--groups", "all", "--from", "2024-03-04",
                              "--to", "2024-03-10", *extra, home=home, data=self.data[tag],
                              today=TODAY, transcript=False)

    def files(self, output):
        folder = os.path.join(output, FOLDER)
        return {name: read(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}

    def expected(self):
        found = {}
        for tag in ("A", "B"):
            output = zolt.temp_folder()
            r = self.export(tag, zolt.temp_folder(), output)
            self.assertEqual(r.code, 0, r)
            found[tag] = self.files(output)
            self.assertEqual(sorted(found[tag]), sorted(FILES))
        return found

    def test_a_killed_re_export_never_leaves_a_folder_that_looks_whole(self):
        expected = self.expected()
        for point in KILL_POINTS:
            with self.subTest(point=point):
                home, output = zolt.temp_folder(), zolt.temp_folder()
                folder = os.path.join(output, FOLDER)
                self.assertEqual(self.export("A", home, output).code, 0)
                killed = self.export("B", home, output, "--kill-at", point)
                self.assertIn(killed.code, KILLED, killed)
                self.assertEqual("INFO.TXT" in os.listdir(folder), point not in WITHOUT_INFO)
                code, said = check(folder, home)
                self.assertEqual(code, 1, said)
                self.assertIn("did not finish", said)

                again = self.export("B", home, output)
                self.assertEqual(again.code, 0, again)
                self.assertIn(UNFINISHED, log_text(home))
                self.assertEqual(self.files(output), expected["B"])  # six files, no ZOLT.tmp
                self.assertEqual(check(folder, home), (0, ""))

    def test_a_final_file_that_cannot_be_replaced_is_named_and_the_folder_does_not_look_whole(self):
        expected = self.expected()
        for held in ("FAKT_POZ.TXT", "INFO.TXT"):
            with self.subTest(held=held):
                home, output = zolt.temp_folder(), zolt.temp_folder()
                folder = os.path.join(output, FOLDER)
                self.assertEqual(self.export("A", home, output).code, 0)
                with self.held_open(os.path.join(folder, held)):
                    r = self.export("B", home, output)
                self.assertEqual(r.code, 5, r)
                # The path as the summary would show it, quoted on one line ("\\" doubled).
                shown = "\\".join([self.build.path(output), FOLDER, held])
                self.assertIn('the plug-in says: "Nie można zastąpić pliku %s!\\n'
                              % shown.replace("\\", "\\\\"), r.stderr)
                code, said = check(folder, home)
                if held == "INFO.TXT":
                    # Taken away first: when it cannot be, nothing was changed.
                    self.assertIn("Pliki w folderze eksportu nie zostały zmienione.", r.stderr)
                    self.assertEqual(self.files(output), expected["A"])
                    self.assertEqual(code, 0, said)
                    continue
                self.assertIn("Folder eksportu jest teraz niekompletny (nie ma w nim pliku "
                              "INFO.TXT).", r.stderr)
                self.assertNotIn("INFO.TXT", os.listdir(folder))
                self.assertEqual(read(os.path.join(folder, "PRODUKTY.TXT")),
                                 expected["B"]["PRODUKTY.TXT"])
                self.assertEqual(read(os.path.join(folder, "STANY.TXT")),
                                 expected["A"]["STANY.TXT"])
                self.assertEqual(code, 1, said)
                self.assertIn("did not finish", said)

                again = self.export("B", home, output)
                self.assertEqual(again.code, 0, again)
                self.assertIn(UNFINISHED, log_text(home))
                self.assertEqual(self.files(output), expected["B"])

    def held_open(self, path):
        """Under wine, another program holds the file open as a spreadsheet does; natively (where
        an open file can always be replaced) a folder stands under its name instead."""
        test = self

        class Held:
            def __enter__(self):
                if not test.build.wine:
                    self.bytes = read(path)
                    os.remove(path)
                    os.makedirs(os.path.join(path, "held"))
                    return
                holder = os.path.join(test.build.folder, "zolt-hold-file.exe")
                self.process = subprocess.Popen(
                    ["wine", holder, test.build.path(path)], stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=test.build.environment())
                test.assertEqual(self.process.stdout.readline().rstrip(), b"held")

            def __exit__(self, *exc):
                if not test.build.wine:
                    shutil.rmtree(path)
                    with open(path, "wb") as f:  # as it was before the program held it
                        f.write(self.bytes)
                    return
                self.process.communicate(timeout=60)

        return Held()

    def test_a_link_planted_in_the_work_folder_is_never_written_through(self):
        home, output = zolt.temp_folder(), zolt.temp_folder()
        work = os.path.join(output, FOLDER, "ZOLT.tmp")
        os.makedirs(work)
        target = os.path.join(zolt.temp_folder(), "someone's.txt")
        with open(target, "wb") as f:
            f.write(b"not the export's")
        os.symlink(target, os.path.join(work, "STANY.TXT"))
        with open(os.path.join(work, "FAKT_POZ.TXT"), "wb") as f:
            f.write(b"a crashed run's part")
        r = self.export("A", home, output)
        self.assertEqual(read(target), b"not the export's")
        folder = os.path.join(output, FOLDER)
        if self.build.wine:
            # Wine shows a Linux link as the file it points at, and removing it would remove that
            # file: the run leaves it, writes nothing and says why.
            self.assertEqual(r.code, 5, r)
            self.assertIn("W folderze roboczym %s\\\\ZOLT.tmp stoi plik albo dowiązanie"
                          % "\\".join([self.build.path(output), FOLDER]).replace("\\", "\\\\"),
                          r.stderr)
            self.assertEqual(sorted(os.listdir(folder)), ["ZOLT.tmp"])
            self.assertTrue(os.path.islink(os.path.join(work, "STANY.TXT")))
            return
        self.assertEqual(r.code, 0, r)
        self.assertEqual(sorted(os.listdir(folder)), sorted(FILES))
        for name in FILES:
            self.assertFalse(os.path.islink(os.path.join(folder, name)), name)
        self.assertTrue(read(os.path.join(folder, "STANY.TXT")).startswith(b"Data;IdProduktu;"))


zolt.for_each_build(ExportFolderState, globals())

if __name__ == "__main__":
    unittest.main()

"""One host folder, two host processes: one runs interactive exports (each saves the options the
dialog accepted), the other automatic ones (each loads them). No automatic run may read a short
options file ("Błąd podczas czytania opcji raportu!", then "Nie podano ścieżki eksportu!" and no
export): a save writes the record beside the options file and moves it over."""

import os
import subprocess
import unittest

import zolt

RUNS = {"native": 300, "wine": 100}
SUMMARY = b" EXPORT:\n"


class OptionsSideBySide:
    def test_automatic_runs_beside_saving_interactive_runs_always_find_the_options(self):
        runs = RUNS[self.build.kind]
        home, output = zolt.temp_folder(), zolt.temp_folder()
        answers = ["--symbol", "OPCJE", "--path", self.build.path(output), "--warehouses", "all",
                   "--groups", "all"]
        first = self.build.run("--quiet", *answers, home=home, today="2024-05-01")
        self.assertEqual(first.code, 0, first)

        # Each process has its own day, so that their export folders differ.
        def start(*args):
            return subprocess.Popen(
                self.build.command("--home", self.build.path(home), "--quiet", "--runs",
                                   str(runs), *args),
                env=self.build.environment(), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        interactive = start("--today", "2024-05-02", *answers)
        automatic = start("--today", "2024-05-03", "--auto")
        said = {"automatic": automatic.communicate(timeout=850)[1].decode("utf-8", "replace"),
                "interactive": interactive.communicate(timeout=850)[1].decode("utf-8", "replace")}
        lost = said["automatic"].count("Błąd podczas czytania opcji raportu!")
        print("\n[%s] %d automatic runs beside %d interactive ones: %d read a short options file"
              % (self.build.kind, runs, runs, lost))
        self.assertEqual(lost, 0, said["automatic"])
        self.assertNotIn("the plug-in says", said["automatic"])
        self.assertEqual(automatic.returncode, 0, said["automatic"])
        self.assertEqual(interactive.returncode, 0, said["interactive"])

        with open(os.path.join(home, "ExportZOLT.log"), "rb") as f:
            self.assertEqual(f.read().count(SUMMARY), 1 + 2 * runs)
        self.assertEqual(os.path.getsize(os.path.join(home, "ExportZOLT.dat")), 1342)
        self.assertEqual(sorted(os.listdir(home)),
                         ["ExportZOLT.dat", "ExportZOLT.log", "TORVEL.INI"])


zolt.for_each_build(OptionsSideBySide, globals())

if __name__ == "__main__":
    unittest.main()

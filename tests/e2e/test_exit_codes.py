"""What zolt-host's exit code and standard error say about a run, in every build: 5 and the
reason when the command ran but the export did not complete, 0 for a complete export and for a
dialog the user cancelled, every message of the plug-in other than the summary quoted on standard
error also with --quiet, options that cannot take effect refused, a period that runs backwards
exported with a warning, and a relative host folder taken once."""

import os
import unittest

import zolt

SAMPLE = os.path.join(zolt.SOURCE_DIR, "samples", "wholesaler-week.json")
ANSWERS = {"--from": "2024-03-04", "--to": "2024-03-10", "--symbol": "HURTEX",
           "--path": "eksport", "--warehouses": "all", "--groups": "all"}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def answers(**changed):
    """The dialog's answers, some of them changed (path="x" for --path x)."""
    chosen = dict(ANSWERS, **{"--" + name: value for name, value in changed.items()})
    return [word for option in chosen.items() for word in option]
FILE_NOT_CREATED = '"Błąd utworzenia pliku w ścieżce."'
INCOMPLETE = ('"Zabrakło pamięci programu: eksport jest niekompletny!\\n'
              'Nie wszystkie pozycje zostały zapisane tak, jak powinny. Powtórz eksport."')
SAVE_NOTICE = ('"Nie można otworzyc pliku z opcjami raportu!\\n'
               ' Niektóre opcje nie zostaną zapisane!"')
NO_SUMMARY = "did not complete: the plug-in sent no export summary"


class ExitCodes:
    def export(self, *extra, home=None, check_export=True, **changed):
        home = home or zolt.temp_folder()
        return self.build.run("--quiet", *answers(**changed), *extra, home=home, data=SAMPLE,
                              today="2024-03-11", check_export=check_export)

    def test_a_run_that_did_not_complete_exits_5_and_says_why(self):
        home = zolt.temp_folder()
        a_file = os.path.join(home, "plik")
        open(a_file, "w").close()
        cases = [
            # what goes wrong, options, what standard error must hold
            ("--path names a file", {"path": self.build.path(a_file)},
             ["run 1: the plug-in says: " + FILE_NOT_CREATED, "run 1 " + NO_SUMMARY]),
            ("a disk error", {"extra": ["--fail-write", "PRODUKTY.TXT:1"]},
             ["run 1: the plug-in says: " + FILE_NOT_CREATED, "run 1 " + NO_SUMMARY]),
            ("the incomplete-export notice", {"extra": ["--fail-alloc", "1"]},
             ["run 1: the plug-in says: " + INCOMPLETE,
              "run 1 did not complete: the plug-in reported the export incomplete"]),
            ("the second of two runs",
             {"extra": ["--runs", "2", "--fail-open", "PRODUKTY.TXT:2"]},
             ["run 2: the plug-in says: " + FILE_NOT_CREATED, "run 2 " + NO_SUMMARY,
              "1 of 2 run(s) did not complete the export"]),
        ]
        for what, options, said in cases:
            with self.subTest(what):
                extra = options.pop("extra", [])
                r = self.export(*extra, **options)
                self.assertEqual(r.code, 5, r)
                self.assertEqual(r.stdout, "", r)  # --quiet: nothing a user would see
                for line in said:
                    self.assertIn("zolt-host: " + line + "\n", r.stderr)
                self.assertNotIn("run 1 did not complete", r.stderr if "runs" in extra else "")

    def test_a_complete_or_cancelled_run_exits_0(self):
        complete = self.export()
        self.assertEqual(complete.code, 0, complete)
        self.assertNotIn("EXPORT:", complete.stderr)  # the summary is not quoted
        self.assertIn('the plug-in says: "Zainstalowano wtyczkę do programu:\\nExport danych '
                      'ZOLT"\n', complete.stderr)  # the install notice is
        self.assertEqual(len(os.listdir(os.path.join(complete.home, "eksport",
                                                     "HURTEX_11-03-2024"))), 6)

        cancelled = self.export("--cancel")
        self.assertEqual(cancelled.code, 0, cancelled)
        self.assertFalse(os.path.exists(os.path.join(cancelled.home, "eksport")))

        # an options-file notice is quoted but leaves the exit code alone
        notice = self.export("--fail-open", "ExportZOLT.dat:2")
        self.assertEqual(notice.code, 0, notice)
        self.assertIn("zolt-host: run 1: the plug-in says: " + SAVE_NOTICE + "\n", notice.stderr)

    def test_automatic_mode_refuses_the_dialogs_options(self):
        r = self.build.run("--auto", "--from", "2024-01-01")
        self.assertEqual(r.code, 2, r)
        self.assertIn("--auto", r.stderr)
        self.assertIn("--from cannot take effect", r.stderr)
        dialog_only = [["--from", "2024-01-01"], ["--to", "2024-01-02"], ["--symbol", "X"],
                       ["--path", "x"], ["--warehouses", "1"], ["--groups", "1"],
                       ["--exclude-categories", "1"], ["--cancel"]]
        r = self.build.run("--auto", *[word for option in dialog_only for word in option])
        self.assertEqual(r.code, 2, r)
        for option in dialog_only:
            self.assertIn(option[0], r.stderr.split("so ", 1)[-1])
        self.assertEqual(r.transcript, [])  # refused before anything ran

    def test_a_period_that_ends_before_it_starts_is_exported_with_a_warning(self):
        # zolt-check rightly finds such an INFO.TXT unsound; it is what the plug-in writes
        r = self.export(check_export=False, **{"from": "2024-03-10", "to": "2024-03-04"})
        self.assertEqual(r.code, 0, r)
        self.assertIn("zolt-host: run 1: warning: the period starts on 20240310, after its end "
                      "on 20240304; the plug-in exports it as it stands\n", r.stderr)
        info = os.path.join(r.home, "eksport", "HURTEX_11-03-2024", "INFO.TXT")
        self.assertIn(b'"10-03-2024";"04-03-2024"', read(info))
        # the summary says it in words, after its six rows
        log = read(os.path.join(r.home, "ExportZOLT.log")).decode("cp1250")
        self.assertIn("pozycja\n\nOkres od 10.03.2024 do 04.03.2024 zaczyna się po swoim końcu:\n"
                      "eksport nie zawiera żadnego dokumentu. (z menu)\r\n", log)
        self.assertNotIn("warning", self.export().stderr)

    def test_a_merge_work_area_that_cannot_be_had_is_told_only_when_a_line_did_not_merge(self):
        # The sample's family 103 documents' merge work areas are allocations 1, 9, 10 and 11 (the
        # unit fault loop prints them). Only the first document has lines that merge across the
        # lost area; the others export complete, as the reviewed golden files.
        golden = os.path.join(zolt.SOURCE_DIR, "tests", "golden", "wholesaler-week")
        demo = {"warehouses": "1-3,10", "groups": "10,20,30,40"}
        for point in (9, 10, 11):
            with self.subTest(point=point):
                r = self.export("--fail-alloc", str(point), "--exclude-categories", "9", **demo)
                self.assertEqual(r.code, 0, r)
                self.assertNotIn("niekompletny", r.stderr)
                folder = os.path.join(r.home, "eksport", "HURTEX_11-03-2024")
                for name in sorted(os.listdir(golden)):
                    self.assertEqual(read(os.path.join(folder, name)),
                                     read(os.path.join(golden, name)), name)
        r = self.export("--fail-alloc", "1", "--exclude-categories", "9", **demo)
        self.assertEqual(r.code, 5, r)
        self.assertIn("zolt-host: run 1: the plug-in says: " + INCOMPLETE, r.stderr)

    def test_a_relative_home_keeps_its_log_and_settings(self):
        start = zolt.temp_folder()
        os.makedirs(os.path.join(start, "biuro", "host"))
        runs = [self.build.run(*answers(), home="biuro/host", cwd=start,
                               data=SAMPLE, now=now) for now in ("08:00:00", "09:00:00")]
        for r in runs:
            self.assertEqual(r.code, 0, r)
        self.assertEqual(len(runs[0].events("notice")), 1)  # the install notice, once
        self.assertEqual(runs[1].events("notice"), [])
        home = os.path.join(start, "biuro", "host")
        self.assertEqual(sorted(os.listdir(home)),
                         ["ExportZOLT.dat", "ExportZOLT.log", "TORVEL.INI", "eksport"])
        log = read(os.path.join(home, "ExportZOLT.log"))
        self.assertEqual(log.count(b"EXPORT:"), 2)


zolt.for_each_build(ExitCodes, globals())

if __name__ == "__main__":
    unittest.main()

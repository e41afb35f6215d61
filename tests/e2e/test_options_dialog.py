"""The options dialog, the options file and the export log through zolt-host, in every build:
an interactive run with the dialog's answers, then automatic and cancelled runs in the same
host folder, and the notices of an options file that cannot be written."""

import os
import re
import unittest

import zolt

SAVE_NOTICE = ("Nie można otworzyc pliku z opcjami raportu!\n"
               " Niektóre opcje nie zostaną zapisane!")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def log_lines(home):
    """The export log's lines (Windows-1250), split at the CR LF the host appends."""
    path = os.path.join(home, "ExportZOLT.log")
    if not os.path.exists(path):
        return []
    return read(path).decode("cp1250").split("\r\n")[:-1]


class OptionsDialog:
    def interactive(self, home, *extra, now="09:00:00"):
        output = os.path.join(home, "wyniki")
        return self.build.run("--symbol", "ŁÓDŹ-7", "--path", self.build.path(output),
                              "--from", "2024-01-01", "--warehouses", "1-3",
                              "--groups", "all", "--exclude-categories", "9", *extra,
                              home=home, now=now)

    def test_answers_reach_the_options_file_and_every_run_logs_its_lines(self):
        home = zolt.temp_folder()
        first = self.interactive(home)
        self.assertEqual(first.code, 0, first)

        dialog = first.events("dialog")
        self.assertEqual(len(dialog), 1, first)
        self.assertEqual(dialog[0]["title"], "Nasze dane do wysyłki")
        self.assertEqual(dialog[0]["from"], "20240101")  # typed
        self.assertEqual(dialog[0]["to"], "20240229")    # the default: yesterday
        self.assertEqual(dialog[0]["symbol"], "ŁÓDŹ-7")
        pickers = [(e["picker"], e["picked"]) for e in first.events("picker")]
        self.assertEqual(pickers, [("warehouses", "1-3"), ("groups", "all"),
                                   ("excluded categories", "9")])
        self.assertEqual(first.events("dialog-result")[0]["result"], 20481)
        # the dialog event tells every choice the dialog holds as it closes, after the pickers
        self.assertEqual((dialog[0]["warehouses"], dialog[0]["groups"],
                          dialog[0]["excluded categories"]), ("1-3", "all", "9"))
        self.assertLess(first.kinds().index("picker"), first.kinds().index("dialog"))

        stored = read(os.path.join(home, "ExportZOLT.dat"))
        self.assertEqual(len(stored), 1342)
        self.assertEqual(stored[18:25], b"\x9c\xa3D\xa0-7\x00")  # ŁÓDŹ-7 in Mazovia
        self.assertEqual(stored[240:248], b"\x00\x00\x01\x00\x01\x00\x01\x00")

        first_log = log_lines(home)
        self.assertTrue(first_log, first)
        self.assertTrue(first_log[0].startswith("20240301-09:00:00 "), first_log)
        self.assertTrue(first_log[-1].endswith(" (z menu)"), first_log)

        automatic = self.build.run("--auto", home=home, now="10:00:00")
        self.assertEqual(automatic.code, 0, automatic)
        self.assertEqual(automatic.events("dialog"), [])
        self.assertEqual(automatic.events("message"), [])
        self.assertEqual(read(os.path.join(home, "ExportZOLT.dat")), stored)
        automatic_log = log_lines(home)[len(first_log):]
        self.assertTrue(automatic_log, automatic)
        self.assertTrue(automatic_log[0].startswith("20240301-10:00:00 "), automatic_log)
        self.assertFalse(automatic_log[-1].endswith("(z menu)"), automatic_log)
        self.assertIn("ŁÓDŹ-7_01-03-2024", "\n".join(automatic_log))  # the stored symbol

        cancelled = self.build.run("--cancel", "--symbol", "INNY", home=home)
        self.assertEqual(cancelled.code, 0, cancelled)
        self.assertEqual(cancelled.events("dialog-result")[0]["result"], 20482)
        # no picker this time: the selections as the options file held them, no category excluded
        shown = cancelled.events("dialog")[0]
        self.assertEqual((shown["symbol"], shown["warehouses"], shown["groups"],
                          shown["excluded categories"]), ("INNY", "1-3", "all", "none"))
        self.assertEqual(read(os.path.join(home, "ExportZOLT.dat")), stored)
        self.assertEqual(len(log_lines(home)), len(first_log) + len(automatic_log))

    def test_the_closing_dialog_is_drawn_from_its_template_as_a_text_screen(self):
        home = zolt.temp_folder()
        r = self.interactive(home)
        self.assertEqual(r.code, 0, r)
        kinds = r.kinds()
        self.assertLess(kinds.index("dialog"), kinds.index("dialog-screen"))
        self.assertLess(kinds.index("dialog-screen"), kinds.index("dialog-result"))
        screens = r.events("dialog-screen")
        self.assertEqual(len(screens), 1, r)
        text = screens[0]["text"]
        rows = re.sub("\x1b\\[[0-9]+m", "", text).split("\n")
        self.assertEqual(rows[0], "┌─────────────── Nasze dane do wysyłki ───────────────┐")
        self.assertEqual(rows[2], "│  Okres Od:[20240101     ]Okres Do:[20240229     ]   │")
        self.assertEqual(rows[4], "│  F2 Z magazynów źr.  1-3                            │")
        self.assertEqual(rows[5], "│  F3 Z grup towarow.  all                            │")
        self.assertEqual(rows[6], "│  F4 Z kategorii      all but 9                      │")
        self.assertEqual(rows[8], "│  F5 Nasz symbol:    [ŁÓDŹ-7                       ] │")
        path = self.build.path(os.path.join(home, "wyniki"))
        shown = path.ljust(29) if len(path) <= 29 else path[:28] + "…"  # the input is 29 wide
        self.assertEqual(rows[10], "│  F6 Ścieżka:        [" + shown + "] │")
        self.assertEqual(rows[12], "│         F12 OK             ESC Anuluj               │")
        self.assertEqual(rows[14], "└─────────────────────────────────────────────────────┘")
        # The marks as terminal attributes: hotkey underlined, 0x02 bold, 0x05 reversed.
        self.assertIn("Okres \x1b[4mO\x1b[0md:", text)
        self.assertIn("\x1b[1mF2\x1b[0m Z magazynów", text)
        self.assertIn("\x1b[7mF12\x1b[0m OK", text)
        self.assertIn("[dialog-screen] Nasze dane do wysyłki\n" + text, r.stdout)

        quiet = self.build.run("--quiet", home=zolt.temp_folder())
        self.assertEqual(quiet.code, 5, quiet)  # no output folder: the plug-in refuses
        self.assertEqual(quiet.stdout, "")
        self.assertEqual(len(quiet.events("dialog-screen")), 1, quiet)

    def test_an_options_file_that_cannot_be_written_gives_the_save_notice(self):
        for fault in (["--fail-open", "ExportZOLT.dat:2"], ["--fail-write", "exportzolt.dat:1"]):
            home = zolt.temp_folder()
            result = self.interactive(home, *fault)
            self.assertEqual(result.code, 0, result)
            notices = [e for e in result.events("message") if e["text"] == SAVE_NOTICE]
            self.assertEqual(len(notices), 1, result)
            self.assertEqual(notices[0]["title"], "Uwaga")
            self.assertIn(SAVE_NOTICE + " (z menu)", "\r\n".join(log_lines(home)))

    def test_typed_answers_that_do_not_fit_are_refused_naming_the_option(self):
        cases = [(["--symbol", "X" * 21], "--symbol"),
                 (["--path", "cena 5€"], "--path"),
                 (["--warehouses", "1,,2"], "--warehouses"),
                 (["--to", "2024-02-30"], "--to")]
        # a period date as the dialog's date input would refuse it, and a today whose default
        # period (the seven days before it) the host could not show
        cases += [(["--from", "04.03.20"], "--from: '04.03.20' is not a date"),
                  (["--to", "2024ab99"], "--to: '2024ab99' is not a date"),
                  (["--from", "0000-12-31"], "--from: '0000-12-31' is not a date"),
                  (["--to", "30.02.2024"], "--to: '30.02.2024' is not a date")]
        # a list with nothing in it is refused as one of blanks and commas is
        for option in ("--warehouses", "--groups", "--exclude-categories"):
            cases.append(([option, ""], option + ": '': give numbers"))
            cases.append(([option, " , "], option + ": ' , ': "))
        for args, option in cases:
            with self.subTest(args=args):
                result = self.build.run(*args)
                self.assertEqual(result.code, 2, result)
                self.assertIn(option, result.stderr)
        for today, said in (("0001-01-07", "--today: '0001-01-07' leaves no room"),
                            ("0000-01-01", "--today: '0000-01-01' is not a date")):
            with self.subTest(today=today):
                result = self.build.run(today=today)
                self.assertEqual(result.code, 2, result)
                self.assertIn(said, result.stderr)

    def test_a_period_date_is_taken_as_the_date_input_takes_it(self):
        for start, end in (("2024-03-04", "2024-03-10"), ("04.03.2024", "20240310")):
            with self.subTest(start=start, end=end):
                r = self.build.run("--from", start, "--to", end, "--path", "eksport",
                                   "--warehouses", "all", "--groups", "all")
                self.assertEqual(r.code, 0, r)
                dialog = r.events("dialog")[0]
                self.assertEqual((dialog["from"], dialog["to"]), ("20240304", "20240310"))
        # the earliest today whose default period the host can show
        r = self.build.run("--path", "eksport", today="0001-01-08", check_export=False)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.events("dialog")[0]["from"], "00010101")


zolt.for_each_build(OptionsDialog, globals())

if __name__ == "__main__":
    unittest.main()

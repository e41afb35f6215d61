"""zolt-host --interactive driven in tmux as a person would use it: the install notice, the
options dialog (edit the period and the symbol, toggle a warehouse in the F2 picker, accept) and
the export summary, each asserted on the captured screen; the export then equals the one the same
choices give on the command line. Also: the run's progress on a terminal's standard error."""

import json
import os
import re
import pty
import shlex
import shutil
import subprocess
import time
import unittest

import zolt

SAMPLE = os.path.join(zolt.SOURCE_DIR, "samples", "wholesaler-week.json")
TODAY = "2024-03-12"  # the default period is then 2024-03-05 to 2024-03-11
FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]


class Tmux:
    """One tmux server of its own with one pane running a command; its socket lives in a
    temporary folder, so nothing is left behind."""

    def __init__(self, command, width=100, height=32):
        self.socket = os.path.join(zolt.temp_folder("zolt-tmux-"), "socket")
        self.tmux(["new-session", "-d", "-s", "zolt", "-x", str(width), "-y", str(height),
                   command])

    def tmux(self, args):
        return subprocess.run(["tmux", "-S", self.socket] + args, check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", "zolt"] + list(keys))

    def type(self, text):
        self.tmux(["send-keys", "-t", "zolt", "-l", text])

    def screen(self, attributes=False):
        """What the pane shows; with attributes, as terminal escape sequences (SGR)."""
        return self.tmux(["capture-pane", "-p", "-t", "zolt"] + (["-e"] if attributes else []))

    def wait_for(self, text, timeout=30):
        """The screen once it shows text and has stopped changing (a screen is written in
        pieces, so one capture may catch it half drawn); fails after timeout seconds."""
        deadline = time.time() + timeout
        shown = self.screen()
        while True:
            time.sleep(0.1)
            again = self.screen()
            if text in again and again == shown:
                return again
            shown = again
            if time.time() > deadline:
                raise AssertionError("the screen never showed %r; it shows:\n%s" % (text, shown))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def rows_with(screen, text):
    return [line for line in screen.splitlines() if text in line]


def export_files(home):
    """The six files of the one export folder under the home's output folder "wyniki" (its
    name is the symbol's, in the bytes the platform gives names)."""
    parent = os.path.join(home, "wyniki").encode()
    folders = os.listdir(parent)
    assert len(folders) == 1, folders
    folder = os.path.join(parent, folders[0]).decode("utf-8", "surrogateescape")
    files = {}
    for name in FILES:
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


def run_in_tmux(test, *args, lang="C.UTF-8", width=100, height=32):
    """Starts zolt-host --interactive with args in a tmux pane of its own (of width x height,
    in the locale lang); returns the pane and the files its standard output, standard error and
    exit code go to."""
    test.assertIsNotNone(shutil.which("tmux"), "tmux is needed (scripts/install-deps.sh)")
    work = zolt.temp_folder()
    files = {name: os.path.join(work, name) for name in ("out", "err", "exit")}
    command = [test.build.program, "--interactive"] + list(args)
    shell = "env LANG=%s LC_ALL=%s %s >%s 2>%s; echo $? >%s; sleep 60" % (
        lang, lang, " ".join(shlex.quote(c) for c in command), shlex.quote(files["out"]),
        shlex.quote(files["err"]), shlex.quote(files["exit"]))
    tmux = Tmux(shell, width, height)
    test.addCleanup(tmux.close)
    return tmux, files


def run_with_stderr_on_a_terminal(command, columns=None):
    """Runs command with its standard error on a pseudo-terminal (of `columns` columns, 24 rows,
    when given): the finished process and every byte it drew there."""
    main, side = pty.openpty()
    if columns:
        import fcntl
        import struct
        import termios
        fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=side, timeout=120)
    os.close(side)
    shown = b""
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(main)
    return done, shown


def exit_code(files, timeout=30):
    deadline = time.time() + timeout
    while not os.path.exists(files["exit"]) and time.time() < deadline:
        time.sleep(0.1)
    with open(files["exit"]) as f:
        return f.read().strip()


class InteractiveNative(unittest.TestCase):
    build = zolt.native_build()

    def prepared_home(self):
        """A host folder whose options file selects every warehouse and group, with the install
        notice already shown; the preparing run's export is removed."""
        home = zolt.temp_folder()
        r = self.build.run("--warehouses", "all", "--groups", "all", "--symbol", "PREP",
                           "--path", "wyniki", home=home, data=SAMPLE, today=TODAY)
        self.assertEqual(r.code, 0, r)
        shutil.rmtree(os.path.join(home, "wyniki"))
        return home

    def test_a_person_edits_picks_and_accepts_and_gets_the_command_lines_export(self):
        home = self.prepared_home()
        os.remove(os.path.join(home, "TORVEL.INI"))  # so that the install notice shows again
        log_before = os.path.getsize(os.path.join(home, "ExportZOLT.log"))
        transcript = os.path.join(zolt.temp_folder(), "transcript.jsonl")
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY,
                                  "--now", "09:00:00", "--transcript", transcript)

        notice = tmux.wait_for("Notice 1668")
        self.assertTrue(rows_with(notice, "Zainstalowano wtyczkę do programu:"), notice)
        self.assertTrue(rows_with(notice, "[x] do not show again"), notice)
        tmux.keys("Enter")

        dialog = tmux.wait_for("Nasze dane do wysyłki")
        self.assertTrue(rows_with(dialog, "┌─────────────── Nasze dane do wysyłki ───────────────┐"), dialog)
        self.assertTrue(rows_with(dialog, "│  Okres Od:[20240305     ]Okres Do:[20240311     ]   │"), dialog)
        self.assertTrue(rows_with(dialog, "│  F2 Z magazynów źr.  all                            │"), dialog)
        self.assertTrue(rows_with(dialog, "│  F5 Nasz symbol:    [PREP                         ] │"), dialog)
        self.assertTrue(rows_with(dialog, "│         F12 OK             ESC Anuluj               │"), dialog)
        # The marks: hotkey letters underlined, 0x02 stretches bold, 0x05 stretches reversed.
        marked = tmux.screen(attributes=True)
        self.assertRegex(marked, "Okres \x1b\\[[0-9;]*4[0-9;]*mO\x1b")
        self.assertIn("\x1b[1mF2\x1b[0m", marked)
        self.assertRegex(marked, "\x1b\\[[0-9;]*7[0-9;]*mF12\x1b")

        # The period's start: the cursor starts in the first input.
        tmux.keys(*["BSpace"] * 8)
        tmux.type("20240306")
        # The symbol: Tab twice from the first input.
        tmux.keys("Tab", "Tab", *["BSpace"] * 4)
        tmux.type("ŁÓDŹ-9")
        tmux.wait_for("[ŁÓDŹ-9 ")
        tmux.keys("F2")
        picker = tmux.wait_for("Magazyny (warehouses)")
        for number in (1, 2, 3, 4, 10):
            self.assertTrue(rows_with(picker, "[x] %d " % number), picker)
        tmux.keys("Space")  # warehouse 1, where the picker starts
        self.assertTrue(rows_with(tmux.wait_for("[ ] 1 "), "[x] 2 "))
        tmux.keys("Enter")
        dialog = tmux.wait_for("F2 Z magazynów źr.  2-4,10")
        self.assertTrue(rows_with(dialog, "Okres Od:[20240306     ]"), dialog)
        tmux.keys("F12")

        summary = tmux.wait_for("EXPORT:")
        rows = [line for name in FILES for line in rows_with(summary, "\\ŁÓDŹ-9_12-03-2024\\" + name)]
        self.assertEqual(len(rows), 6, summary)
        # The layout directive's columns: every count ends at the same column, left of the frame.
        ends = {line.rindex("pozycj") for line in rows}
        self.assertEqual(len(ends), 1, summary)
        # Emphasis is bold: the paths.
        self.assertIn("\x1b[1mwyniki\\ŁÓDŹ-9_12-03-2024\\ODBIORCY.TXT\x1b[0m", tmux.screen(attributes=True))
        tmux.keys("Enter")

        self.assertEqual(exit_code(files), "0")
        with open(transcript, encoding="utf-8") as f:
            events = [json.loads(line) for line in f]
        dialog_event = [e for e in events if e["kind"] == "dialog"][0]
        self.assertEqual((dialog_event["from"], dialog_event["to"], dialog_event["symbol"]),
                         ("20240306", "20240311", "ŁÓDŹ-9"))
        self.assertEqual([(e["picker"], e["picked"]) for e in events if e["kind"] == "picker"],
                         [("warehouses", "2-4,10")])
        with open(files["out"], encoding="utf-8") as f:
            self.assertIn("[dialog-screen] Nasze dane do wysyłki", f.read())

        typed = self.prepared_home()
        r = self.build.run("--from", "2024-03-06", "--symbol", "ŁÓDŹ-9", "--warehouses", "2-4,10",
                           home=typed, data=SAMPLE, today=TODAY)
        self.assertEqual(r.code, 0, r)
        self.build.check_export(home, log_before)  # zolt-check, as on every export of the tests
        at_keyboard = export_files(home)
        self.assertEqual(at_keyboard, export_files(typed))
        self.assertGreater(at_keyboard["FAKT_POZ.TXT"].count(b"\r\n"), 1)  # lines, not only the header

    def test_esc_cancels_what_was_typed_and_picked(self):
        home = self.prepared_home()
        with open(os.path.join(home, "ExportZOLT.dat"), "rb") as f:
            stored = f.read()
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY)
        tmux.wait_for("Nasze dane do wysyłki")
        tmux.keys("F5")
        tmux.type("XYZ")
        tmux.wait_for("[PREPXYZ ")
        tmux.keys("F3")
        tmux.wait_for("Grupy towarowe (product groups)")
        tmux.keys("Space", "Escape")  # the picker left unchanged
        tmux.wait_for("F3 Z grup towarow.  all ")
        tmux.keys("Escape")
        self.assertEqual(exit_code(files), "0")
        with open(os.path.join(home, "ExportZOLT.dat"), "rb") as f:
            self.assertEqual(f.read(), stored)
        self.assertFalse(os.path.exists(os.path.join(home, "wyniki")))
        with open(files["out"], encoding="utf-8") as f:
            out = f.read()
        self.assertIn("[dialog-result] Nasze dane do wysyłki\n  key: Esc\n  result: 20482", out)
        self.assertNotIn("[picker]", out)

    def transcript_dialog(self, transcript):
        with open(transcript, encoding="utf-8") as f:
            return [json.loads(line) for line in f if '"kind":"dialog"' in line.replace(" ", "")][0]

    def test_a_date_input_takes_a_date_and_refuses_anything_else_with_a_word(self):
        home = self.prepared_home()
        transcript = os.path.join(zolt.temp_folder(), "transcript.jsonl")
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY,
                                  "--transcript", transcript)
        tmux.wait_for("Nasze dane do wysyłki")
        # The start: a letter is refused as it is typed; the display form cut to a two-digit
        # year is refused when the input is left, and the cursor stays in it.
        tmux.keys(*["BSpace"] * 8)
        tmux.type("x")
        tmux.wait_for("A date takes digits and dots: YYYYMMDD or DD.MM.YYYY")
        tmux.type("04.03.20")
        tmux.keys("Tab")
        tmux.wait_for("'04.03.20' is not a date: type it as YYYYMMDD or DD.MM.YYYY")
        tmux.keys("F12")  # nor can the dialog be accepted with it
        screen = tmux.wait_for("'04.03.20' is not a date")
        self.assertTrue(rows_with(screen, "Okres Od:[04.03.20     ]"), screen)
        # The display form in full is understood, and stored as the host date.
        tmux.type("24")
        tmux.keys("Tab")
        tmux.wait_for("Okres Od:[20240304     ]")
        # The end: a day that is none is refused too; the host date form is taken as it stands.
        tmux.keys(*["BSpace"] * 8)
        tmux.type("20240230")
        tmux.keys("F12")
        tmux.wait_for("'20240230' is no day of the calendar")
        tmux.keys("BSpace", "BSpace")
        tmux.type("29")
        tmux.keys("F12")
        tmux.wait_for("EXPORT:")
        tmux.keys("Enter")
        self.assertEqual(exit_code(files), "0")
        dialog = self.transcript_dialog(transcript)
        self.assertEqual((dialog["from"], dialog["to"]), ("20240304", "20240229"))

    def test_in_the_c_locale_a_polish_letter_is_refused_and_every_later_key_still_works(self):
        home = self.prepared_home()
        transcript = os.path.join(zolt.temp_folder(), "transcript.jsonl")
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY,
                                  "--transcript", transcript, lang="C")
        tmux.wait_for("Nasze dane do wysy")
        tmux.keys("F5")
        tmux.type("ą")
        tmux.wait_for("That key is no character of this terminal's set: Polish letters need UTF-8")
        tmux.type("AB")
        tmux.keys("Tab", "BTab")  # to the path, and back to the symbol
        tmux.type("C")
        tmux.wait_for("[PREPABC ")
        tmux.keys("Escape")
        self.assertEqual(exit_code(files), "0")
        self.assertEqual(self.transcript_dialog(transcript)["symbol"], "PREPABC")

    def test_the_dialog_and_its_help_fit_80_by_24_and_a_smaller_terminal_says_what_it_needs(self):
        home = self.prepared_home()
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY,
                                  width=80, height=24)
        screen = tmux.wait_for("Nasze dane do wysyłki")
        help_line = "Tab/arrows: move  F2-F4: pick  F5 F6: symbol, path  F12/Enter: OK  Esc: cancel"
        self.assertTrue(rows_with(screen, help_line), screen)
        self.assertTrue(rows_with(screen, "└─────"), screen)
        tmux.keys("Escape")
        self.assertEqual(exit_code(files), "0")

        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY,
                                  width=60, height=16)
        screen = tmux.wait_for("Enlarge it")
        self.assertIn("This terminal is 60x16; the dialog needs at least 78x17",
                      screen.replace("\n", ""))
        tmux.type("X")  # keys the user cannot see take no effect
        tmux.keys("Escape")
        self.assertEqual(exit_code(files), "0")
        with open(files["out"], encoding="utf-8") as f:
            self.assertIn("key: Esc", f.read())

    def test_ctrl_c_ends_the_host_with_its_own_exit_code_and_gives_the_terminal_back(self):
        home = self.prepared_home()
        tmux, files = run_in_tmux(self, "--home", home, "--data", SAMPLE, "--today", TODAY)
        tmux.wait_for("Nasze dane do wysyłki")
        tmux.keys("C-c")
        self.assertEqual(exit_code(files), "130")
        self.assertNotIn("Nasze dane", tmux.wait_for(""))  # the screen was given back

    def test_the_progress_line_stays_on_one_line_of_a_narrow_terminal(self):
        command = [self.build.program, "--home", zolt.temp_folder(), "--data", SAMPLE,
                   "--today", TODAY, "--path", "eksport", "--warehouses", "all", "--groups", "all"]
        done, shown = run_with_stderr_on_a_terminal(command, columns=20)
        self.assertEqual(done.returncode, 0)
        drawn = [piece for line in shown.decode("utf-8").split("\r\n")
                 for piece in line.split("\r") if "records fetched" in piece or "loading" in piece]
        self.assertTrue(drawn, shown)
        for piece in drawn:
            self.assertLessEqual(len(piece), 19, drawn)

    def test_the_stop_alert_is_a_box_with_the_columns_of_its_layout_directives(self):
        data = os.path.join(zolt.temp_folder(), "data.json")
        with open(data, "w") as f:
            json.dump({"host": {"record_sizes": {"35": 1500}}}, f)  # the customer table differs
        tmux, files = run_in_tmux(self, "--home", zolt.temp_folder(), "--data", data)
        alert = tmux.wait_for("STOP!!!")
        [heading] = rows_with(alert, "TABELA")
        [sizes] = rows_with(alert, "k4")
        start = heading.index("TABELA")
        self.assertEqual(sizes.index("k4"), start, alert)
        # tl18l33: left-aligned columns at 18 and 33; tp25p40: right-aligned ending before 25, 40.
        self.assertEqual(heading.index("WE WTYCZCE") - start, 18, alert)
        self.assertEqual(heading.index("W PROGRAMIE") - start, 33, alert)
        self.assertEqual(sizes.index("1536") + 4 - start, 25, alert)
        self.assertEqual(sizes.index("1500") + 4 - start, 40, alert)
        self.assertTrue(rows_with(alert, "NIE zostanie załadowany!"), alert)
        tmux.keys("Enter")
        self.assertEqual(exit_code(files), "3")

    def test_the_run_shows_the_records_fetched_when_standard_error_is_a_terminal(self):
        home = zolt.temp_folder()
        command = [self.build.program, "--home", home, "--data", SAMPLE, "--today", TODAY,
                   "--path", "eksport", "--warehouses", "all", "--groups", "all"]
        done, shown = run_with_stderr_on_a_terminal(command)
        self.assertEqual(done.returncode, 0)
        self.build.check_export(home, 0)
        # Every header is scanned; the lines of the documents inside the period.
        with open(SAMPLE, encoding="utf-8") as f:
            documents = json.load(f)["documents"]
        inside = [d for d in documents if "2024-03-05" <= d["date"] <= "2024-03-11"]
        expected = len(documents) + sum(len(d.get("lines", [])) for d in inside)
        text = shown.decode("utf-8")
        self.assertIn("\rzolt-host: records fetched: %d\r\n" % expected, text)
        # Standard error that is not a terminal gets no progress.
        quiet = self.build.run(home=zolt.temp_folder(), data=SAMPLE, today=TODAY)
        self.assertNotIn("records fetched", quiet.stderr)


class InteractiveWine(zolt.BuildTestCase):
    build = zolt.wine_build()

    def test_the_windows_build_refuses_interactive_naming_the_option(self):
        r = self.build.run("--interactive")
        self.assertEqual(r.code, 2, r)
        self.assertIn("--interactive", r.stderr)


if zolt.wine_build() is None:
    InteractiveWine = unittest.skip("ZOLT_WINE_BUILD not set")(InteractiveWine)

if __name__ == "__main__":
    unittest.main()

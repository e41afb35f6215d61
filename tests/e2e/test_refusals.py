"""What the plug-in refuses, through zolt-host in every build: an export folder that the options
do not name (it would land in the root of the drive), a host that failed the start-up checks, and
a modal notice while the host runs unattended."""

import os
import unittest

import zolt

NO_PATH = ("Nie podano ścieżki eksportu!\n"
           "Eksport nie został wykonany: wpisz ścieżkę w opcjach eksportu.")
NOTICE_TEXT = "Zainstalowano wtyczkę do programu:\nExport danych ZOLT"
# A day no other test exports on, so that a folder it finds can only be this test's.
TODAY = "2031-07-19"
ROOT_FOLDERS = ["/_19-07-2031", "/HURTEX_19-07-2031"]


def log(home):
    path = os.path.join(home, "ExportZOLT.log")
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("cp1250")


class Refusals:
    def tearDown(self):
        for folder in ROOT_FOLDERS:
            if os.path.isdir(folder):
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
                os.rmdir(folder)

    def test_automatic_run_in_a_fresh_home_exports_nothing_and_says_why(self):
        home = zolt.temp_folder()
        r = self.build.run("--auto", home=home, today=TODAY)
        self.assertEqual(r.code, 5, r)  # the command ran, the export did not
        self.assertIn("command 31020, run 1: 0", r.stderr)
        self.assertIn("run 1 did not complete", r.stderr)
        for folder in ROOT_FOLDERS:
            self.assertFalse(os.path.exists(folder), folder)
        self.assertEqual(os.listdir(home), ["ExportZOLT.log"])
        entries = log(home).split("\r\n")[:-1]
        self.assertEqual(len(entries), 1, entries)
        self.assertTrue(entries[0].endswith(" " + NO_PATH), entries)
        self.assertNotIn("EXPORT:", log(home))
        self.assertEqual(r.events("message"), [])

    def test_interactive_run_with_an_empty_path_exports_nothing_and_says_why(self):
        home = zolt.temp_folder()
        r = self.build.run("--symbol", "HURTEX", "--path", "", home=home, today=TODAY)
        self.assertEqual(r.code, 5, r)
        self.assertIn('zolt-host: run 1: the plug-in says: "Nie podano ścieżki eksportu!\\n',
                      r.stderr)
        for folder in ROOT_FOLDERS:
            self.assertFalse(os.path.exists(folder), folder)
        self.assertEqual([m["text"] for m in r.events("message")], [NO_PATH])
        self.assertTrue(log(home).endswith(NO_PATH + " (z menu)\r\n"), log(home))
        self.assertEqual(sorted(os.listdir(home)), ["ExportZOLT.dat", "ExportZOLT.log", "TORVEL.INI"])

    # Without procedure 30006 the host's callback is null, so 30001 removes the command and
    # checks nothing; the interface version and the customer records were never checked.
    def test_a_host_that_was_never_checked_gets_no_command(self):
        home = zolt.temp_folder()
        data = {"host": {"missing_ordinals": [30006], "interface_version": 113,
                         "record_sizes": {"35": 1500}}}
        r = self.build.run("--path", "out", "--symbol", "HURTEX", home=home, data=data)
        self.assertEqual(r.code, 1, r)
        self.assertIn("registered no command", r.stderr)
        kinds = r.kinds()
        self.assertNotIn("menu-add", kinds)
        self.assertNotIn("dialog", kinds)
        self.assertNotIn("notice", kinds)
        self.assertFalse(os.path.exists(os.path.join(home, "out")))
        self.assertEqual(log(home), "")

    def test_automatic_start_shows_no_notice_and_a_later_interactive_one_does(self):
        home = zolt.temp_folder()
        unattended = self.build.run("--auto", home=home, today=TODAY)
        self.assertEqual(unattended.code, 5, unattended)  # no output folder yet: refused
        self.assertEqual(len(unattended.events("menu-add")), 1)
        self.assertEqual(unattended.events("notice"), [])
        self.assertFalse(os.path.exists(os.path.join(home, "TORVEL.INI")))

        interactive = self.build.run("--path", "out", "--symbol", "HURTEX", home=home)
        self.assertEqual(interactive.code, 0, interactive)
        self.assertEqual(interactive.events("notice"),
                         [{"kind": "notice", "number": 1668, "text": NOTICE_TEXT}])
        with open(os.path.join(home, "TORVEL.INI"), encoding="ascii") as f:
            self.assertEqual(f.read(), "[ExportZOLT]\nPytaj=1\n")

    def test_a_symbol_that_is_not_one_folder_name_is_refused_before_any_folder_is_made(self):
        # The output folder lies three levels below a root of its own, so that a symbol that
        # climbs out of it would show within the root.
        for symbol in ["..\\..\\X", "HUR/TEX", "C:X"] + ["HUR%sTEX" % c for c in '*?"<>|\t\x7f']:
            with self.subTest(symbol=symbol):
                home, root = zolt.temp_folder(), zolt.temp_folder()
                output = os.path.join(root, "a", "b", "eksport")
                os.makedirs(os.path.join(root, "a", "b"))
                r = self.build.run("--symbol", symbol, "--path", self.build.path(output),
                                   home=home, today=TODAY)
                self.assertEqual(r.code, 5, r)
                shown = symbol.replace("\t", "?").replace("\x7f", "?")
                quoted = shown.replace("\\", "\\\\").replace('"', '\\"')
                self.assertIn('the plug-in says: "Symbol \\"%s\\" nie może być nazwą folderu '
                              'eksportu!\\n' % quoted, r.stderr)
                self.assertIn("Eksport nie został wykonany: popraw symbol w opcjach eksportu.",
                              log(home))
                made = [os.path.relpath(os.path.join(top, name), root)
                        for top, folders, files in os.walk(root) for name in folders + files]
                self.assertEqual(sorted(made), ["a", os.path.join("a", "b")])
                self.assertEqual(sorted(os.listdir(home)),
                                 ["ExportZOLT.dat", "ExportZOLT.log", "TORVEL.INI"])

    def test_an_output_path_with_a_character_no_folder_name_holds_is_refused(self):
        home, root = zolt.temp_folder(), zolt.temp_folder()
        output = os.path.join(root, "eks*port")
        r = self.build.run("--symbol", "HURTEX", "--path", self.build.path(output), home=home,
                           today=TODAY)
        self.assertEqual(r.code, 5, r)
        self.assertIn('the plug-in says: "Ścieżka eksportu \\"', r.stderr)
        self.assertIn("Eksport nie został wykonany: popraw ścieżkę w opcjach eksportu.", log(home))
        self.assertEqual(os.listdir(root), [])


zolt.for_each_build(Refusals, globals())

if __name__ == "__main__":
    unittest.main()

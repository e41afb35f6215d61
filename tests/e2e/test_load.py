"""The plug-in loads in the reference host: zolt-host loads TORVEL and ExportZOLT, the plug-in binds
every host service, initialises (30001 gives 0 and the name), registers command 31020, shows the
install notice once, runs the command and removes it again. Natively and under wine; and the
Windows DLL's image as the host's loader sees it."""

import os
import re
import subprocess
import unittest

import zolt

NAME_LINE = 'entry 30001: 0, name "Export danych ZOLT"'
NOTICE_TEXT = "Zainstalowano wtyczkę do programu:\nExport danych ZOLT"


class Load:
    # Every run exports into its own home folder: an interactive run types a relative output
    # folder into the dialog, an automatic one finds it in the options file of an earlier run.
    # (An empty output folder would make the export folder a rooted path.)
    def run_host(self, *args, home=None, **kwargs):
        home = home or zolt.temp_folder()
        if "--auto" in args:
            options = bytearray(1342)
            options[18:18 + 4] = b"AUTO"
            options[39:39 + 3] = b"out"
            with open(os.path.join(home, "ExportZOLT.dat"), "wb") as f:
                f.write(bytes(options))
        else:
            args = args + ("--path", "out")
        return self.build.run(*args, home=home, **kwargs)

    def test_plugin_initialises_registers_runs_and_removes_its_command(self):
        r = self.run_host("--runs", "1")
        self.assertEqual(r.code, 0, r)
        self.assertIn(NAME_LINE, r.stderr)
        self.assertIn("entry 30008(0): 0", r.stderr)
        self.assertIn("entry 30009: 0", r.stderr)
        self.assertIn("entry 30010: 0xB669FD2E", r.stderr)
        self.assertIn("command 31020, run 1: 0", r.stderr)
        self.assertNotIn("still registered", r.stderr)

        added = r.events("menu-add")
        self.assertEqual(added, [{"kind": "menu-add", "command": 31020,
                                  "title": "Export danych ZOLT"}])
        removed = r.events("menu-remove")
        self.assertEqual(removed, [{"kind": "menu-remove", "command": 31020, "registered": 1}])
        kinds = r.kinds()
        self.assertLess(kinds.index("menu-add"), kinds.index("notice"))
        self.assertEqual(kinds[-1], "menu-remove")
        self.assertNotIn("block(s) of host memory", r.stderr)

    def test_install_notice_shows_once_over_two_runs(self):
        r = self.run_host("--runs", "2")
        self.assertEqual(r.code, 0, r)
        self.assertIn("command 31020, run 2: 0", r.stderr)
        notices = r.events("notice")
        self.assertEqual(notices, [{"kind": "notice", "number": 1668, "text": NOTICE_TEXT}])
        self.assertEqual(r.stdout.count("[notice]"), 1, r.stdout)
        self.assertIn(NOTICE_TEXT, r.stdout)

    def test_install_notice_shows_once_across_two_host_processes(self):
        home = zolt.temp_folder()
        first = self.run_host(home=home)
        second = self.run_host(home=home)
        self.assertEqual((first.code, second.code), (0, 0), (first, second))
        self.assertEqual(len(first.events("notice")), 1)
        self.assertEqual(second.events("notice"), [])
        with open(os.path.join(home, "TORVEL.INI"), encoding="ascii") as f:
            self.assertEqual(f.read(), "[ExportZOLT]\nPytaj=1\n")

    def test_automatic_mode_runs_the_command_too(self):
        r = self.run_host("--auto", "--quiet")
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.stdout, "")
        self.assertEqual(len(r.events("menu-add")), 1)

    # A host without some services is refused before anything is called through an empty slot,
    # and told why, it names the missing ordinals first. With a complete host, the reason is the
    # version: so no service was missing.
    def test_every_service_is_bound_and_missing_ones_are_named(self):
        complete = self.run_host(data={"host": {"interface_version": 111}})
        self.assertEqual(complete.code, 3, complete)
        alerts = complete.events("alert")
        self.assertEqual(len(alerts), 1, complete)
        self.assertIn("w różnych wersjach", alerts[0]["text"])

        lacking = self.run_host(data={"host": {"interface_version": 111,
                                               "missing_ordinals": [52015, 41611]}})
        self.assertEqual(lacking.code, 3, lacking)
        alerts = lacking.events("alert")
        self.assertEqual(len(alerts), 1, lacking)
        self.assertIn("funkcje o numerach 41611, 52015", alerts[0]["text"])

        refused = self.run_host(data={"host": {"missing_ordinals": [52015]}})
        self.assertEqual(refused.code, 3, refused)
        alerts = refused.events("alert")
        self.assertEqual(len(alerts), 1, refused)
        self.assertIn("funkcję o numerze 52015", alerts[0]["text"])
        self.assertIn(" jej nie posiada", alerts[0]["text"])
        self.assertEqual(refused.events("menu-add"), [])

    def test_exit_codes_of_the_host_program(self):
        cases = [
            (["--no-such-option"], 2, "--no-such-option"),
            (["--runs", "-1"], 2, "--runs"),
            (["--fail-alloc", "1", "--fail-alloc-from", "2"], 2, "--fail-alloc"),
            (["--module", self.build.path("/nonexistent/ExportZOLT.dll")], 4, "cannot load the plug-in"),
            (["--torvel", self.build.path("/nonexistent/TORVEL.dll")], 4, "cannot load the TORVEL"),
            (["--module", self.build.path(self.build.torvel)], 4, "lacks one of the entry points"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                r = self.build.run(*args)
                self.assertEqual(r.code, code, r)
                self.assertIn(message, r.stderr)

    def test_a_count_is_a_decimal_number_and_nothing_else(self):
        cases = [("--runs", 0, 1000000, ("0x10", "abc", "1e3", "+5", " 5", "", "1000001",
                                         "12345678901234567890")),
                 ("--fail-alloc", 1, 2147483647, ("0x1", "0", "2147483648")),
                 ("--fail-file-op-from", 1, 2147483647, ("-1",))]
        for option, smallest, largest, values in cases:
            for value in values:
                with self.subTest(option=option, value=value):
                    r = self.build.run(option, value)
                    self.assertEqual(r.code, 2, r)
                    self.assertIn("%s: '%s' is not a decimal number from %d to %d"
                                  % (option, value, smallest, largest), r.stderr)
        # leading zeros are decimal too: "010" is ten, not eight
        r = self.run_host("--runs", "003")
        self.assertEqual(r.code, 0, r)
        self.assertIn("command 31020, run 3: 0", r.stderr)
        self.assertNotIn("run 4", r.stderr)


zolt.for_each_build(Load, globals())


def objdump():
    return "i686-w64-mingw32-objdump"


@unittest.skipUnless(zolt.wine_build(), "ZOLT_WINE_BUILD not set")
class WindowsImage(unittest.TestCase):
    """ExportZOLT.dll as the host's loader sees it: a PE32 i386 DLL exporting four ordinals and no
    names, that needs nothing beyond what Windows ships and imports nothing from TORVEL."""

    @classmethod
    def setUpClass(cls):
        cls.dll = zolt.wine_build().module
        cls.headers = subprocess.run([objdump(), "-p", cls.dll], capture_output=True,
                                     text=True, check=True).stdout

    def test_is_a_pe32_i386_dll(self):
        self.assertIn("file format pei-i386", self.headers)
        self.assertRegex(self.headers, r"Characteristics 0x[0-9a-f]+\n(\t.*\n)*\tDLL\n")
        self.assertRegex(self.headers, r"Magic\s+010b\s+\(PE32\)")

    def test_exports_ordinals_30001_to_30010_with_only_four_filled_and_no_names(self):
        self.assertRegex(self.headers, r"\nName\s+[0-9a-f]+ ExportZOLT\.dll\n")
        self.assertRegex(self.headers, r"\nOrdinal Base\s+30001\n")
        self.assertRegex(self.headers, r"Export Address Table\s+0000000a\n")
        self.assertRegex(self.headers, r"\[Name Pointer/Ordinal\] Table\s+00000000\n")
        filled = re.findall(r"\[\s*\d+\] \+base\[(\d+)\]", self.headers)
        self.assertEqual(filled, ["30001", "30008", "30009", "30010"])

    def test_imports_only_system_libraries_and_nothing_from_torvel(self):
        imported = re.findall(r"DLL Name: (\S+)", self.headers)
        self.assertEqual(sorted(name.upper() for name in imported),
                         ["KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL"])

    def test_library_entry_is_the_attach_hook_entry(self):
        entry = int(re.search(r"AddressOfEntryPoint\s+([0-9a-f]+)", self.headers).group(1), 16)
        base = int(re.search(r"ImageBase\s+([0-9a-f]+)", self.headers).group(1), 16)
        sections = subprocess.run([objdump(), "-h", self.dll], capture_output=True, text=True,
                                  check=True).stdout
        text_vma = int(re.search(r"\s\.text\s+[0-9a-f]+\s+([0-9a-f]+)", sections).group(1), 16)
        # The released DLL is stripped: its symbols are in the debug file beside it.
        symbols = subprocess.run([objdump(), "-t", self.dll + ".debug"], capture_output=True,
                                 text=True, check=True).stdout
        found = re.search(r"\(sec\s+1\).*0x([0-9a-f]+) _ZoltDllEntry@12\n", symbols)
        self.assertIsNotNone(found, "symbol _ZoltDllEntry@12 in .text")
        self.assertEqual(base + entry, text_vma + int(found.group(1), 16))


if __name__ == "__main__":
    unittest.main()

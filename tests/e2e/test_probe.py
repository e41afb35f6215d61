"""The plug-in driven by the contract probe (zolt-host --probe), a host-side library built by clang
for the MSVC ABI: the entry points, the menu command and the dialog object are all called through
the probe's own declarations. The export and the transcript of host calls must be the same as
without the probe, and the probe's log must show every call with the result the contract gives.
Windows build only (skipped without ZOLT_WINE_BUILD)."""

import json
import os
import re
import unittest

import test_export
import zolt

WINE = zolt.wine_build()

# The host's methods in table entries 2 to 34 and their ordinals in TORVEL.
HOST_METHOD_ORDINALS = (list(range(20958, 20967)) + [20957] + list(range(20948, 20957)) +
                        [20947] + list(range(20938, 20947)) + [20937] + [24002, 24003, 24004])
# Items of the F2, F3 and F4 buttons; the host reports a key press as event code 5.
PICKER_ITEMS = (17166, 17167, 17168)
# As a dialog opens the host sends -2 for no item (-1), which has the pickers show their selections.
OPENING_EVENT = ("entry 1 OnDialogEvent(-1, -2)", "-2")
LINE = re.compile(r"^call (.*) -> (.*) (ok|FAIL .*)$")


def transcript_in_home(result):
    """The transcript with the run's own home folder written as HOME."""
    home = zolt.native_build().path(result.home), WINE.path(result.home)
    def plain(value):
        if isinstance(value, str):
            for form in home:
                value = value.replace(form, "HOME")
        return value
    return [{key: plain(value) for key, value in event.items()} for event in result.transcript]


def probe_run(extra=(), **kwargs):
    log = os.path.join(zolt.temp_folder("zolt-probe-"), "probe.log")
    probe = os.path.join(WINE.folder, "ZoltProbe.dll")
    result, output = test_export.export(
        WINE, extra=("--probe", WINE.path(probe), "--probe-log", WINE.path(log)) + tuple(extra),
        **kwargs)
    calls = []
    if os.path.exists(log):
        with open(log, encoding="ascii") as f:
            calls = [LINE.match(line.rstrip("\r\n")) for line in f]
    return result, output, calls


@unittest.skipIf(WINE is None, "ZOLT_WINE_BUILD not set")
class ContractProbe(unittest.TestCase):
    def assert_golden(self, output):
        folder = os.path.join(output, test_export.FOLDER)
        self.assertEqual(sorted(os.listdir(folder)), sorted(os.listdir(test_export.GOLDEN)))
        for name in os.listdir(test_export.GOLDEN):
            with open(os.path.join(folder, name), "rb") as got, \
                    open(os.path.join(test_export.GOLDEN, name), "rb") as want:
                self.assertEqual(got.read(), want.read(), name)

    def test_same_export_and_transcript_as_without_the_probe(self):
        plain, plain_output = test_export.export(WINE)
        probed, probed_output, calls = probe_run()
        self.assertEqual(plain.code, 0, plain)
        self.assertEqual(probed.code, 0, probed)
        self.assert_golden(plain_output)
        self.assert_golden(probed_output)
        self.assertEqual(transcript_in_home(probed), transcript_in_home(plain))
        self.assertIn("picker", probed.kinds())  # the events went through the probe

        self.assertTrue(calls and all(calls), "every log line is one call")
        got = [(m.group(1), m.group(2), m.group(3)) for m in calls]
        expected = [
            ("attach (entry points 30001, 30008, 30009, 30010 by ordinal)", "bound"),
            ("attach (msvcrt.dll malloc, free, _heapchk)", "bound"),
            ('entry 30001(callback, name buffer) name "Export danych ZOLT"', "0"),
            ("entry 30008(0)", "0"),
            ("entry 30009()", "0"),
            ("entry 30010(0)", "0xB669FD2E"),
        ] + [
            ("entry %d (host method %d) on the dialog object" % (entry, ordinal), "the object")
            for entry, ordinal in enumerate(HOST_METHOD_ORDINALS, start=2)
        ] + [
            ("entry 0 (flags 0: explicit destructor call) on a twin",
             "options record zero, collections empty"),
            ("entry 0 (flags 1: delete) on a twin, then _heapchk()", "heap consistent"),
        ] + [OPENING_EVENT] + [
            ("entry 1 OnDialogEvent(%d, 5)" % item, "-2") for item in PICKER_ITEMS
        ] + [
            ("command handler()", "0"),
            ("entry 30001(null, null)", "0"),
        ]
        self.assertEqual([(call, result) for call, result, _ in got], expected)
        self.assertEqual([verdict for _, _, verdict in got], ["ok"] * len(expected))

    def test_cancelled_dialog_through_the_probe(self):
        probed, output, calls = probe_run(extra=("--cancel",))
        self.assertEqual(probed.code, 0, probed)
        self.assertFalse(os.path.exists(os.path.join(output, test_export.FOLDER)))
        self.assertTrue(calls and all(calls))
        self.assertEqual([m.group(3) for m in calls], ["ok"] * len(calls))
        self.assertEqual(sum(1 for m in calls if m.group(1).startswith("entry 1 ")), 4)  # opening, F2-F4

    def test_refusal_through_the_probe(self):
        # A host the plug-in cannot use (it lacks service 20958): 30001 refuses, 30008(1) explains.
        with open(test_export.SAMPLE, encoding="utf-8") as f:
            data = json.load(f)
        data.setdefault("host", {})["missing_ordinals"] = [20958]
        probed, output, calls = probe_run(data=data)
        self.assertEqual(probed.code, 3, probed)
        self.assertTrue(calls and all(calls))
        self.assertEqual([(m.group(1), m.group(2), m.group(3)) for m in calls[2:]], [
            ('entry 30001(callback, name buffer) name "Export danych ZOLT"', "-1", "ok"),
            ("entry 30008(1)", "0", "ok"),
        ])
        self.assertEqual([e["title"] for e in probed.events("alert")], ["STOP!!!"])
        self.assertFalse(os.path.exists(output))

    def test_missing_probe_library_is_a_load_failure(self):
        missing = os.path.join(zolt.temp_folder(), "NoProbe.dll")
        result, _ = test_export.export(
            WINE, extra=("--probe", WINE.path(missing), "--probe-log",
                         WINE.path(os.path.join(zolt.temp_folder(), "probe.log"))))
        self.assertEqual(result.code, 4, result)
        self.assertIn("--probe", result.stderr)


if __name__ == "__main__":
    unittest.main()

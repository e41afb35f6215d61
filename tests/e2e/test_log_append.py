"""The export log under load, in every build: several host processes appending at once lose no
line and splice none, a log past 2 GiB still grows, and a line the host cannot store is told on
standard error."""

import os
import re
import subprocess
import unittest

import zolt

PROCESSES = 6
RUNS = 60
# One summary as the log holds it: the stamp, the message with its own line feeds, CR LF.
ROW = rb"\x01tl3p70\x01\x02[^\x01\r\n]*\x01\t +\d+ pozycj"
ENTRY = re.compile(rb"\d{8}-\d\d:\d\d:\d\d EXPORT:\n(" + ROW + rb"i\n){5}" + ROW +
                   rb"a( \(z menu\))?")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class LogAppend:
    def prepared_home(self):
        """A home whose options file lets automatic runs export into the home."""
        home = zolt.temp_folder()
        r = self.build.run("--quiet", "--symbol", "LOG", "--path", "eksport", home=home)
        self.assertEqual(r.code, 0, r)
        return home

    def test_processes_appending_at_once_keep_every_line_whole(self):
        home = self.prepared_home()
        # Each process has its own day, so that their export folders differ.
        workers = [subprocess.Popen(
            self.build.command("--home", self.build.path(home), "--auto", "--quiet",
                               "--runs", str(RUNS), "--today", "2024-04-%02d" % (day + 1)),
            env=self.build.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE) for day in range(PROCESSES)]
        for worker in workers:
            _, errors = worker.communicate(timeout=600)
            self.assertEqual(worker.returncode, 0, errors)

        entries = read(os.path.join(home, "ExportZOLT.log")).split(b"\r\n")
        self.assertEqual(entries.pop(), b"")  # every entry ends in CR LF
        spliced = [e for e in entries if not ENTRY.fullmatch(e)]
        self.assertEqual(spliced, [])
        self.assertEqual(len(entries), 1 + PROCESSES * RUNS)
        for day in range(PROCESSES):
            stamp = b"202404%02d-" % (day + 1)
            self.assertEqual(sum(e.startswith(stamp) for e in entries), RUNS, day)

    def test_a_log_past_2_gib_still_grows(self):
        home = self.prepared_home()
        log = os.path.join(home, "ExportZOLT.log")
        size = (2 << 30) + 1000
        os.truncate(log, size)  # sparse: takes no room on the disk
        r = self.build.run("--auto", "--quiet", home=home, check_export=False)  # 2 GiB of log
        self.assertEqual(r.code, 0, r)
        self.assertNotIn("not appended", r.stderr)
        grown = os.path.getsize(log)
        self.assertGreater(grown, size)
        with open(log, "rb") as f:
            f.seek(size)
            self.assertRegex(f.read(), b"^" + ENTRY.pattern + b"\r\n$")

    def test_a_line_that_cannot_be_stored_is_told(self):
        home = self.prepared_home()
        log = os.path.join(home, "ExportZOLT.log")
        os.remove(log)
        os.symlink("/dev/full", log)  # every write fails: no room left on the device
        r = self.build.run("--auto", "--quiet", home=home, check_export=False)  # no log to read
        # The files are written, but nothing records the export: it did not complete.
        self.assertEqual(r.code, 5, r)
        self.assertRegex(r.stderr, r"zolt-host: run 1: ExportZOLT\.log: a line was not appended "
                                   r"\(.+\)\n")
        self.assertIn("zolt-host: run 1 did not complete: its export summary could not be stored "
                      "in the log\n", r.stderr)


zolt.for_each_build(LogAppend, globals())

if __name__ == "__main__":
    unittest.main()

"""Runs zolt-host for the end-to-end tests, natively or under wine.

    import zolt
    for build in zolt.builds():            # the native build, and the wine build when given
        result = build.run("--runs", "2")  # a fresh home folder, a transcript, --today/--now fixed
        result.code, result.stdout, result.stderr, result.transcript  # transcript: list of dicts
        result.events("notice")            # transcript entries of one kind

Builds come from the environment: ZOLT_NATIVE_BUILD (default build/native of the source tree)
and ZOLT_WINE_BUILD (the mingw build folder; wine tests are left out when it is not set).
A temporary home folder is removed at the end unless ZOLT_KEEP_TEMP is set.

Every run that completes an export (exit 0 and a new summary in the home folder's
ExportZOLT.log) has its export folder checked by zolt-check against that summary; faults fail
the test (run(..., check_export=False) leaves a deliberately odd export alone).
"""

import atexit
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("ZOLT_SOURCE_DIR") or os.path.dirname(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CHECKER = os.path.join(SOURCE_DIR, "checker", "zolt-check")

# Wine runs as on the host's own machines, in a Polish locale: its ANSI code page is then 1250,
# the code page of the plug-in's file names (scripts/install-deps.sh generates the locale).
WINE_LOCALE = "pl_PL.UTF-8"

# Fixed clock, so that every run of a test sees the same day.
DEFAULT_TODAY = "2024-03-01"
DEFAULT_NOW = "12:00:00"

_temp_folders = []


def _remove_temp_folders():
    if os.environ.get("ZOLT_KEEP_TEMP"):
        return
    for folder in _temp_folders:
        shutil.rmtree(folder, ignore_errors=True)


atexit.register(_remove_temp_folders)


def temp_folder(prefix="zolt-e2e-"):
    """A fresh empty folder, removed when the test program ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    _temp_folders.append(folder)
    return folder


class Result:
    def __init__(self, code, stdout, stderr, transcript, home):
        self.code = code
        self.stdout = stdout
        self.stderr = stderr
        self.transcript = transcript
        self.home = home

    def events(self, kind):
        return [e for e in self.transcript if e.get("kind") == kind]

    def kinds(self):
        return [e.get("kind") for e in self.transcript]

    def __repr__(self):
        return "exit %s\n--- stdout\n%s--- stderr\n%s" % (self.code, self.stdout, self.stderr)


class Build:
    """One build folder holding zolt-host, TORVEL and ExportZOLT."""

    def __init__(self, kind, folder):
        self.kind = kind  # "native" or "wine"
        self.folder = folder

    @property
    def wine(self):
        return self.kind == "wine"

    @property
    def program(self):
        return os.path.join(self.folder, "zolt-host.exe" if self.wine else "zolt-host")

    @property
    def module(self):
        return os.path.join(self.folder, "ExportZOLT.dll" if self.wine else "ExportZOLT.so")

    @property
    def torvel(self):
        return os.path.join(self.folder, "TORVEL.dll" if self.wine else "TORVEL.so")

    def path(self, linux_path):
        """A path as the program sees it: under wine, drive Z: is the Linux root."""
        if not self.wine:
            return linux_path
        return "Z:" + os.path.abspath(linux_path).replace("/", "\\")

    def exists(self):
        return os.path.isfile(self.program)

    def export_folder(self, host_path, home):
        """The Linux path (bytes) of the folder of a path as the host program saw it
        (Windows-1250 bytes; relative: in its home), and whether it bears the name the module
        gave. A name stands on Linux in UTF-8 or, where the platform layer does not map names,
        in the module's bytes; wine outside a Polish locale changes its non-ASCII letters, so
        the folder is then found by its other characters."""
        if self.wine and re.match(rb"[A-Za-z]:", host_path):
            host_path = host_path[2:]  # drive Z: is the Linux root
        given = os.path.join(os.fsencode(home), host_path.replace(b"\\", b"/"))
        for candidate in (given.decode("cp1250", "replace").encode("utf-8"), given):
            if os.path.isdir(candidate):
                return candidate, True
        parent, name = os.path.split(given)
        skeleton = b"".join(b"[^/]+" if part[0] >= 0x80 else re.escape(part)
                            for part in re.findall(rb"[\x80-\xff]+|[^\x80-\xff]+", name))
        found = [e for e in os.listdir(parent) if re.fullmatch(skeleton, e)]
        assert len(found) == 1, ("no export folder for the summary", given, found)
        return os.path.join(parent, found[0]), False

    def check_export(self, home, log_before):
        """zolt-check on the folder of the summary the run appended to the log, if any."""
        log = os.path.join(home, "ExportZOLT.log")
        if not os.path.exists(log):
            return
        with open(log, "rb") as f:
            f.seek(log_before)
            appended = f.read()
        info = re.findall(rb"\x02([^\x01]*)\\INFO\.TXT\x01\t *1 pozycja", appended)
        if not info:
            return
        folder, named_as_given = self.export_folder(info[-1], home)
        against_log = ["--log", log] if named_as_given else []
        done = subprocess.run([sys.executable, CHECKER, folder, *against_log],
                              capture_output=True, timeout=120)
        if done.returncode != 0:
            raise AssertionError("zolt-check: the export in %r is not sound:\n%s%s" % (
                folder, done.stdout.decode("utf-8", "replace"),
                done.stderr.decode("utf-8", "replace")))

    def environment(self):
        env = dict(os.environ)
        env.setdefault("WINEDEBUG", "-all")
        if self.wine:
            env["LANG"] = env["LC_ALL"] = WINE_LOCALE
        return env

    def command(self, *args):
        """The command line that starts zolt-host with args, as given."""
        return (["wine"] if self.wine else []) + [self.program] + list(args)

    def run(self, *args, home=None, data=None, transcript=True, today=DEFAULT_TODAY,
            now=DEFAULT_NOW, timeout=300, check_export=True, cwd=None):
        """Runs zolt-host with args. home: the host's folder (a fresh one when not given; a
        relative one is passed on as it is and taken from cwd); data: a data-set file, or a dict
        written to one; transcript: read the transcript back. Paths given here are converted for
        wine; paths inside args must use build.path().
        check_export: run zolt-check on the export a successful run made (see above)."""
        home = home or temp_folder()
        if os.path.isabs(home):
            home_arg = self.path(home)
        else:
            home_arg = home.replace("/", "\\") if self.wine else home
            home = os.path.join(cwd or os.getcwd(), home)
        log = os.path.join(home, "ExportZOLT.log")
        log_before = os.path.getsize(log) if os.path.exists(log) else 0
        command = self.command("--home", home_arg)
        if today:
            command += ["--today", today]
        if now:
            command += ["--now", now]
        if data is not None:
            if isinstance(data, dict):
                data_file = os.path.join(temp_folder(), "data.json")
                with open(data_file, "w", encoding="utf-8") as f:
                    json.dump(data, f, ensure_ascii=False)
                data = data_file
            command += ["--data", self.path(data)]
        transcript_file = None
        if transcript:
            transcript_file = os.path.join(temp_folder(), "transcript.jsonl")
            command += ["--transcript", self.path(transcript_file)]
        command += list(args)

        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout, env=self.environment(), cwd=cwd)
        lines = []
        if transcript_file and os.path.exists(transcript_file):
            with open(transcript_file, encoding="utf-8") as f:
                lines = [json.loads(line) for line in f if line.strip()]
        if check_export and done.returncode == 0:
            self.check_export(home, log_before)
        return Result(done.returncode, done.stdout.decode("utf-8", "replace"),
                      done.stderr.decode("utf-8", "replace"), lines, home)


def native_build():
    folder = os.environ.get("ZOLT_NATIVE_BUILD") or os.path.join(SOURCE_DIR, "build", "native")
    return Build("native", folder)


def wine_build():
    """The wine build, or None when ZOLT_WINE_BUILD is not set."""
    folder = os.environ.get("ZOLT_WINE_BUILD")
    return Build("wine", folder) if folder else None


def builds():
    found = [native_build()]
    if wine_build():
        found.append(wine_build())
    return found


class BuildTestCase(unittest.TestCase):
    """Base of a test class run once per build: subclasses set `build` (see for_each_build)."""
    build = None

    def setUp(self):
        if self.build is None:
            self.skipTest("no build")
        if not self.build.exists():
            self.fail("%s build not found: %s" % (self.build.kind, self.build.program))


def for_each_build(mixin, module_globals):
    """Defines <Mixin>Native and <Mixin>Wine test classes from a mixin of test methods; the wine
    one is skipped when ZOLT_WINE_BUILD is not set."""
    for build, suffix in ((native_build(), "Native"), (wine_build(), "Wine")):
        name = mixin.__name__ + suffix
        attrs = {"build": build, "__module__": module_globals["__name__"]}
        cls = type(name, (mixin, BuildTestCase), attrs)
        if build is None:
            cls = unittest.skip("ZOLT_WINE_BUILD not set")(cls)
        module_globals[name] = cls

"""The released ExportZOLT.dll and its zip (Windows build only; skipped without ZOLT_WINE_BUILD).

- the DLL carries the version resource, with the project version of CMakeLists.txt;
- it is stripped, below 250 KB, and names ExportZOLT.dll.debug with that file's CRC-32;
- a second build of the same sources in other folders gives the same bytes;
- scripts/release.sh packs a zip whose DLL, unpacked into a fresh host folder, exports the sample
  data under wine equal to the golden files;
- a --out or --build-dir that is missing or not a folder ends in one line that names it, and the
  file given stays as it was."""

import hashlib
import os
import re
import shutil
import subprocess
import unittest
import zipfile
import zlib

import pe
import test_export
import zolt

WINE = zolt.wine_build()
RELEASE_SIZE_LIMIT = 250 * 1024
RELEASE = os.path.join(zolt.SOURCE_DIR, "scripts", "release.sh")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def project_version():
    with open(os.path.join(zolt.SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(zolt VERSION (\d+)\.(\d+)\.(\d+)", f.read())
    return tuple(int(n) for n in m.groups())


@unittest.skipIf(WINE is None, "ZOLT_WINE_BUILD not set")
class ReleasedDll(unittest.TestCase):
    def setUp(self):
        self.dll = read(WINE.module)
        self.pe = pe.PeFile(self.dll)

    def test_version_resource(self):
        block = self.pe.version_resource()
        self.assertIsNotNone(block, "no version resource")
        fixed, strings = pe.parse_version_info(block)
        major, minor, patch = project_version()
        text = "%d.%d.%d" % (major, minor, patch)
        self.assertEqual(fixed["file_version"], (major, minor, patch, 0))
        self.assertEqual(fixed["product_version"], (major, minor, patch, 0))
        self.assertEqual(fixed["file_type"], 2)  # a DLL
        self.assertEqual(fixed["file_os"], 0x40004)  # 32-bit Windows
        self.assertEqual(strings.pop("(table)"), "041504E2")  # Polish, Windows-1250
        copyright_text = strings.pop("LegalCopyright")
        self.assertRegex(copyright_text, r"^Copyright \(C\) \d{4} \S")
        self.assertEqual(strings, {
            "FileDescription": "Export danych ZOLT",
            "FileVersion": text,
            "InternalName": "ExportZOLT",
            "OriginalFilename": "ExportZOLT.dll",
            "ProductName": "ExportZOLT",
            "ProductVersion": text,
        })

    def test_stripped_with_debug_file_beside_it(self):
        self.assertLess(len(self.dll), RELEASE_SIZE_LIMIT)
        self.assertEqual([s for s in self.pe.sections if s.startswith(".debug")], [])
        link = self.pe.debuglink()
        self.assertIsNotNone(link, "no .gnu_debuglink section")
        name, crc = link
        self.assertEqual(name, "ExportZOLT.dll.debug")
        debug = read(WINE.module + ".debug")
        self.assertEqual(crc, zlib.crc32(debug))
        self.assertIn(".debug_info", pe.PeFile(debug).sections)

    def test_no_time_stamps(self):
        self.assertEqual(self.pe.timestamp, 0)
        self.assertEqual(self.pe.export_timestamp(), 0)


def copy_sources(destination):
    """The tracked files of the source tree (or, without git, the tree without build output)."""
    listed = subprocess.run(["git", "-C", zolt.SOURCE_DIR, "ls-files", "-z"],
                            capture_output=True)
    if listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            if name and os.path.isfile(os.path.join(zolt.SOURCE_DIR, name)):
                os.makedirs(os.path.join(destination, os.path.dirname(name)), exist_ok=True)
                shutil.copy2(os.path.join(zolt.SOURCE_DIR, name), os.path.join(destination, name))
    # Files of the working tree not yet committed are part of what was built, too.
    listed = subprocess.run(["git", "-C", zolt.SOURCE_DIR, "ls-files", "-z", "--others",
                             "--exclude-standard"], capture_output=True)
    names = listed.stdout.decode().split("\0") if listed.returncode == 0 else []
    if listed.returncode != 0:
        shutil.copytree(zolt.SOURCE_DIR, destination, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("build*", "dist", ".git", "__pycache__"))
    for name in names:
        if name:
            os.makedirs(os.path.join(destination, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(os.path.join(zolt.SOURCE_DIR, name), os.path.join(destination, name))


@unittest.skipIf(WINE is None, "ZOLT_WINE_BUILD not set")
class ReproducibleBuild(unittest.TestCase):
    def test_second_build_in_other_folders_gives_the_same_bytes(self):
        sources = zolt.temp_folder("zolt-repro-src-")
        build = os.path.join(zolt.temp_folder("zolt-repro-build-"), "other-win")
        copy_sources(sources)
        for command in (["cmake", "-S", sources, "-B", build, "-G", "Ninja",
                         "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake"],
                        ["ninja", "-C", build, "-j4", "ExportZOLT"]):
            done = subprocess.run(command, cwd=sources, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for name in ("ExportZOLT.dll", "ExportZOLT.dll.debug"):
            first = hashlib.sha256(read(os.path.join(WINE.folder, name))).hexdigest()
            second = hashlib.sha256(read(os.path.join(build, name))).hexdigest()
            self.assertEqual(first, second, name)


@unittest.skipIf(WINE is None, "ZOLT_WINE_BUILD not set")
class ReleaseZip(unittest.TestCase):
    def setUp(self):
        self.dist = zolt.temp_folder("zolt-dist-")
        done = subprocess.run(["bash", RELEASE, "--build-dir", WINE.folder, "--out", self.dist],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.zip_path = os.path.join(self.dist, "ExportZOLT-%d.%d.%d.zip" % project_version())
        self.unpacked = zolt.temp_folder("zolt-unpacked-")
        with zipfile.ZipFile(self.zip_path) as z:
            self.names = z.namelist()
            z.extractall(self.unpacked)

    def member(self, name):
        return read(os.path.join(self.unpacked, name))

    def test_contents_and_checksums(self):
        self.assertEqual(self.names[:2], ["ExportZOLT.dll", "INSTALACJA.TXT"])
        self.assertEqual(self.names[-1], "SHA256SUMS")
        self.assertEqual(len(self.names), 4)
        self.assertRegex(self.names[2], r"^EXPORT_FORMAT\.TXT$|^EXPORT_FILES\.TXT$")
        self.assertEqual(self.member("ExportZOLT.dll"), read(WINE.module))
        sums_bytes = self.member("SHA256SUMS")
        self.assertNotIn(b"\r", sums_bytes)  # sha256sum's own form: ASCII, LF
        sums = sums_bytes.decode("ascii").splitlines()
        self.assertEqual(sums, ["%s *%s" % (hashlib.sha256(self.member(n)).hexdigest(), n)
                                for n in self.names[:-1]])
        debug = os.path.join(self.dist, "ExportZOLT-%d.%d.%d-debug" % project_version(),
                             "ExportZOLT.dll.debug")
        self.assertEqual(read(debug), read(WINE.module + ".debug"))

    def test_texts_for_windows_notepad(self):
        for name in self.names[1:3]:
            data = self.member(name)
            self.assertTrue(data.startswith(b"\xef\xbb\xbf"), name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
            self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), name)
            data[3:].decode("utf-8")
        guide = self.member("INSTALACJA.TXT")[3:].decode("utf-8")
        for needed in ["ExportZOLT.dll", "TORVEL.DLL", "Pytaj", "ExportZOLT.dat",
                       "ExportZOLT.log", "Zainstalowano wtyczkę do programu:",
                       "Usunięcie wtyczki", self.names[2].split("_")[0]] + test_export.WRITING_ORDER:
            self.assertIn(needed, guide)

    def test_the_format_reference_carries_the_reading_rules_and_points_at_nothing_missing(self):
        reference = self.member("EXPORT_FORMAT.TXT")[3:].decode("utf-8")
        source = open(os.path.join(zolt.SOURCE_DIR, "docs", "export-format.md"),
                      encoding="utf-8").read()
        # the patterns, the import options and the recipes, as the documentation has them
        for heading in ("## Reading a line exactly", "### LibreOffice Calc", "### DuckDB",
                        "### Python"):
            start = source.index(heading)
            end = source.find("\n## ", start + 1)
            body = source[start:end].split("<!-- tree only -->")[0]
            for line in filter(str.strip, body.splitlines()):
                self.assertIn(line, reference.replace("\r\n", "\n"), heading)
        # nothing the zip does not hold: the checker, the developers' documents
        for absent in ("zolt-check", "checker/", "docs/", ".md", "tree only"):
            self.assertNotIn(absent, reference)

    def test_unpacked_dll_exports_the_sample_under_wine(self):
        # The administrator's step: the DLL from the zip next to the host program and TORVEL.
        host_folder = zolt.temp_folder("zolt-host-folder-")
        for name in ("zolt-host.exe", "TORVEL.dll"):
            shutil.copy2(os.path.join(WINE.folder, name), host_folder)
        shutil.copy2(os.path.join(self.unpacked, "ExportZOLT.dll"), host_folder)
        build = zolt.Build("wine", host_folder)
        result, output = test_export.export(build)
        self.assertEqual(result.code, 0, result)
        folder = os.path.join(output, test_export.FOLDER)
        self.assertEqual(sorted(os.listdir(folder)), sorted(os.listdir(test_export.GOLDEN)))
        for name in os.listdir(test_export.GOLDEN):
            self.assertEqual(read(os.path.join(folder, name)),
                             read(os.path.join(test_export.GOLDEN, name)), name)


class ReleaseOptions(unittest.TestCase):
    """Refused before anything is built, so these need no Windows build."""

    def test_a_missing_or_unusable_folder_is_one_line(self):
        folder = zolt.temp_folder("zolt-release-args-")
        a_file = os.path.join(folder, "plik")
        with open(a_file, "w") as f:
            f.write("keep me\n")
        cases = [
            (["--out"], "release.sh: --out needs a folder"),
            (["--out", ""], "release.sh: --out needs a folder"),
            (["--out", a_file], "release.sh: --out: %s is not a folder" % a_file),
            (["--build-dir"], "release.sh: --build-dir needs a folder"),
            (["--build-dir", folder, "--out", os.path.join(folder, "dist")],
             "release.sh: --build-dir: %s is not a build folder" % folder),
        ]
        if WINE is not None:
            # A folder below a file: only the writing finds that out.
            cases.append((["--build-dir", WINE.folder, "--out", os.path.join(a_file, "dist")],
                          "release_zip: cannot write %s" % os.path.join(a_file, "dist")))
        for args, line in cases:
            with self.subTest(args):
                done = subprocess.run(["bash", RELEASE] + args, capture_output=True, text=True,
                                      cwd=folder)
                self.assertNotEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith(line), done.stderr)
                self.assertEqual(sorted(os.listdir(folder)), ["plik"])
                self.assertEqual(read(a_file), b"keep me\n")

    def test_a_relative_out_is_taken_from_the_callers_folder(self):
        if WINE is None:
            self.skipTest("ZOLT_WINE_BUILD not set")
        folder = zolt.temp_folder("zolt-release-cwd-")
        done = subprocess.run(["bash", RELEASE, "--build-dir", WINE.folder, "--out", "dist"],
                              capture_output=True, text=True, cwd=folder)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(os.path.isfile(os.path.join(
            folder, "dist", "ExportZOLT-%d.%d.%d.zip" % project_version())))


if __name__ == "__main__":
    unittest.main()


@unittest.skipIf(WINE is None, "ZOLT_WINE_BUILD not set")
class HostAddressSpace(unittest.TestCase):
    """zolt-host.exe is large-address-aware, as real 32-bit hosts are on 64-bit Windows: the
    largest export under wine rests on the 4 GiB that gives it (docs/performance.md)."""

    def test_host_program_is_large_address_aware(self):
        program = pe.PeFile(read(WINE.program))
        self.assertTrue(program.characteristics & pe.LARGE_ADDRESS_AWARE,
                        "zolt-host.exe lacks the large-address-aware flag")

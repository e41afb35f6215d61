"""Packs a Windows build of ExportZOLT.dll into the release zip (called by scripts/release.sh).

The zip holds ExportZOLT.dll, INSTALACJA.TXT, the producer's format reference and SHA256SUMS.
Texts for the administrator are stored as UTF-8 with a byte-order mark and CR LF, which every
Windows Notepad shows correctly whatever the system's code page (docs/release.md). The zip itself
is reproducible: fixed member order, time stamps and permissions."""

import argparse
import hashlib
import os
import re
import shutil
import sys
import zipfile

DLL = "ExportZOLT.dll"
GUIDE = "INSTALACJA.TXT"
SUMS = "SHA256SUMS"
# The producer's format reference: the dedicated document when the tree has it, else the
# developers' description of the export files.
FORMAT_REFERENCES = ("export-format.md", "export-files.md")
# 1980-01-01 00:00, the earliest time a zip can hold.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def windows_text(text):
    """UTF-8 with a byte-order mark and CR LF line ends."""
    lines = text.replace("\r\n", "\n").split("\n")
    return b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8")


# Parts of the format reference that speak of what only the source tree holds (the checker, the
# developers' documents) stand between these two lines; the zip's copy leaves them out.
TREE_ONLY = re.compile(r"^<!-- tree only -->\n.*?^<!-- end tree only -->\n", re.S | re.M)
LINK = re.compile(r"\[([^\]]+)\]\([^)]*\)")


def producer_text(markdown):
    """The format reference as the zip carries it: without the parts for the source tree, links
    as their plain text (the documents they point at are not in the zip)."""
    text = LINK.sub(r"\1", TREE_ONLY.sub("", markdown))
    return re.sub(r"\n{3,}", "\n\n", text)


def project_version(build_dir):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"CMAKE_PROJECT_VERSION:\w+=(\S+)", line)
                if m:
                    return m.group(1)
    except OSError:
        sys.exit("release_zip: %s is not a build folder (no CMakeCache.txt)" % build_dir)
    sys.exit("release_zip: %s has no project version in CMakeCache.txt" % build_dir)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    version = project_version(args.build_dir)
    dll = os.path.join(args.build_dir, DLL)
    debug = dll + ".debug"
    for path in (dll, debug):
        if not os.path.isfile(path):
            sys.exit("release_zip: %s not found: build the Windows build first" % path)

    docs = os.path.join(args.source, "docs")
    reference = next(name for name in FORMAT_REFERENCES if os.path.isfile(os.path.join(docs, name)))
    with open(os.path.join(docs, "INSTALACJA.TXT"), encoding="utf-8") as f:
        guide = windows_text(f.read())
    with open(os.path.join(docs, reference), encoding="utf-8") as f:
        reference_text = windows_text(producer_text(f.read()))
    reference_name = os.path.splitext(reference)[0].upper().replace("-", "_") + ".TXT"

    members = [(DLL, read(dll)), (GUIDE, guide), (reference_name, reference_text)]
    sums = "".join("%s *%s\n" % (hashlib.sha256(data).hexdigest(), name)
                   for name, data in members)
    members.append((SUMS, sums.encode("ascii")))

    try:
        zip_path, debug_copy = write_release(args.out, version, members, debug)
    except OSError as e:
        sys.exit("release_zip: cannot write %s: %s" % (e.filename or args.out, e.strerror or e))

    print(zip_path)
    for name, data in members:
        print("  %-20s %8d bytes" % (name, len(data)))
    print(debug_copy)


def write_release(out, version, members, debug):
    """The zip and the debug file's copy beside it, in the folder out; their paths."""
    if os.path.exists(out) and not os.path.isdir(out):
        raise NotADirectoryError(20, "not a folder", out)
    os.makedirs(out, exist_ok=True)
    zip_path = os.path.join(out, "ExportZOLT-%s.zip" % version)
    with zipfile.ZipFile(zip_path + ".new", "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits from this machine
            z.writestr(info, data)
    os.replace(zip_path + ".new", zip_path)

    debug_folder = os.path.join(out, "ExportZOLT-%s-debug" % version)
    os.makedirs(debug_folder, exist_ok=True)
    debug_copy = os.path.join(debug_folder, DLL + ".debug")
    shutil.copyfile(debug, debug_copy)
    return zip_path, debug_copy


if __name__ == "__main__":
    main()

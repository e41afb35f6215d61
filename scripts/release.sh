#!/usr/bin/env bash
# Builds the released ExportZOLT.dll (Windows build, build/win) and writes
# dist/ExportZOLT-VERSION.zip: the DLL, INSTALACJA.TXT for the administrator, the producer's format
# reference and SHA256SUMS. The DLL's debug information goes beside the zip, to
# dist/ExportZOLT-VERSION-debug/ExportZOLT.dll.debug, for crash reports (docs/release.md).
#
#   scripts/release.sh                              build build/win, write dist/
#   scripts/release.sh --build-dir DIR --out DIR    package an existing Windows build as it is
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build=""
out="$root/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift ;;
    --out) out="$2"; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$build" ]; then
  bash scripts/install-deps.sh
  build="$root/build/win"
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
  ninja -C "$build" ExportZOLT
fi

python3 scripts/release_zip.py --source "$root" --build-dir "$build" --out "$out"

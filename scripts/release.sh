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
refuse() { echo "release.sh: $*" >&2; exit 2; }
# A folder of the caller's, made absolute before the script changes into the source tree.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

build=""
out="$root/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir|--out)
      [ $# -ge 2 ] && [ -n "$2" ] || refuse "$1 needs a folder"
      case "$1" in
        --build-dir) build="$(absolute "$2")" ;;
        --out) out="$(absolute "$2")" ;;
      esac
      shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) refuse "unknown argument $1" ;;
  esac
  shift
done
# Checked before anything is built: the zip and the debug folder go into --out.
if [ -e "$out" ] && [ ! -d "$out" ]; then
  refuse "--out: $out is not a folder"
fi
if [ -n "$build" ] && [ ! -f "$build/CMakeCache.txt" ]; then
  refuse "--build-dir: $build is not a build folder (it holds no CMakeCache.txt)"
fi
cd "$root"

if [ -z "$build" ]; then
  bash scripts/install-deps.sh
  build="$root/build/win"
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
  ninja -C "$build" ExportZOLT
fi

python3 scripts/release_zip.py --source "$root" --build-dir "$build" --out "$out"

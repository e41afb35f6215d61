#!/usr/bin/env bash
# The main job: builds the Windows build and runs the plug-in in the reference host under wine,
# the way a user of the host program would meet it. Installs what is missing first (Debian).
#   scripts/demo.sh [zolt-host options]     e.g. scripts/demo.sh --runs 2
# The host's folder (settings, log, export files) is build/demo-home; it is kept between runs,
# so the install notice shows only on the first run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
ninja -C build/win

home="$root/build/demo-home"
mkdir -p "$home"
export WINEDEBUG=-all
echo "== zolt-host.exe under wine, home folder $home"
set +e
wine build/win/zolt-host.exe --home "Z:${home//\//\\}" "$@"
code=$?
set -e
echo "== zolt-host exit code: $code"
exit "$code"

#!/usr/bin/env bash
# Builds both builds and runs every test: the unit tests (native, and again under AddressSanitizer
# and UndefinedBehaviorSanitizer), and the end-to-end tests, natively and under wine. Installs
# what is missing first (Debian, apt-get).
#   scripts/test.sh            everything
#   scripts/test.sh -R e2e     only the ctest tests matching a pattern (arguments go to ctest)
set -euo pipefail

case "${1:-}" in
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/install-clients.sh

jobs="$(nproc 2>/dev/null || echo 2)"

# With CI set, warnings are errors in every build, also in a build folder configured before
# without it (the option is cached there).
strict=()
if [ -n "${CI:-}" ]; then strict=(-DZOLT_WARNINGS_AS_ERRORS=ON); fi

echo "== Windows build (mingw-w64 i686): build/win"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake "${strict[@]}"
ninja -C build/win

# Debug: a sanitized build of everything at -O2 takes several times as long to compile, and the
# tests run in seconds either way.
echo "== unit tests built under AddressSanitizer and UndefinedBehaviorSanitizer (32-bit Linux): build/asan"
cmake -S . -B build/asan -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake \
      -DZOLT_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug "${strict[@]}"
ninja -C build/asan zolt_unit_tests

echo "== native build (32-bit Linux): build/native"
cmake -S . -B build/native -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake \
      -DZOLT_WINE_BUILD_DIR="$root/build/win" -DZOLT_ASAN_BUILD_DIR="$root/build/asan" "${strict[@]}"
ninja -C build/native

# The first start of wine creates its prefix (some seconds); do it once here rather than in
# several tests at the same time.
export WINEDEBUG=-all
wine build/win/zolt-host.exe --help >/dev/null 2>&1 || true

echo "== tests"
ctest --test-dir build/native --output-on-failure -j "$jobs" "$@"

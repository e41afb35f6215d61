#!/usr/bin/env bash
# Installs what the two builds, the tests and the benchmarks need on a Debian machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  updated=0
fi

for p in cmake ninja-build g++ g++-multilib g++-mingw-w64-i686 binutils-mingw-w64-i686 \
         googletest nlohmann-json3-dev libcli11-dev rapidjson-dev python3 sqlite3 wine wine32:i386 \
         libc6-dbg:i386 valgrind clang libclang-rt-14-dev lld \
         libncurses-dev:i386 tmux locales libreoffice-calc-nogui; do
  have "$p" || need+=("$p")
done
# node and npm run DuckDB's node API for the producer's import tests; a node from another
# source (which brings its own npm) is as good as Debian's.
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)

if [ ${#need[@]} -gt 0 ]; then
  echo "install-deps: installing ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# The tests run wine in the host's own locale, Polish: wine's ANSI code page is then 1250, the
# code page in which the plug-in names its folders and files.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\{0,1\}8'; then
  echo "install-deps: generating the locale pl_PL.UTF-8"
  $SUDO sed -i 's/^# *\(pl_PL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

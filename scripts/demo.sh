#!/usr/bin/env bash
# The main job: installs what is missing (Debian), builds, and runs one interactive export of the
# bundled sample data set (samples/wholesaler-week.json, a small Polish wholesaler's week) through
# the reference host. The options dialog is answered on zolt-host's command line and the clock is
# fixed, so every run writes the same six files. Prints where they are, the first lines of each
# and the export summary, and checks the folder with checker/zolt-check against the summary.
#
#   scripts/demo.sh                 native 32-bit Linux build (build/native)
#   scripts/demo.sh --wine          ExportZOLT.dll and TORVEL.dll under wine (build/win)
#   scripts/demo.sh --runs 2        any other option goes to zolt-host (also after "--")
#
# The host's folder (options file, settings, ExportZOLT.log, export folder) is build/demo-home
# (build/demo-home-wine); it is kept between runs, so the install notice shows only once and a
# second run replaces the six files of the same day.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

wine=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine=1 ;;
    --) shift; extra+=("$@"); break ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) extra+=("$1") ;;
  esac
  shift
done

bash scripts/install-deps.sh

today=2024-03-11
folder_name=HURTEX_11-03-2024
data="$root/samples/wholesaler-week.json"

if [ "$wine" = 1 ]; then
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
  ninja -C build/win
  home="$root/build/demo-home-wine"
  export WINEDEBUG=-all
  host=(wine build/win/zolt-host.exe)
  # Under wine drive Z: is the Linux root.
  as_host_path() { local p="Z:$1"; echo "${p//\//\\}"; }
else
  cmake -S . -B build/native -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake >/dev/null
  ninja -C build/native
  home="$root/build/demo-home"
  host=(build/native/zolt-host)
  as_host_path() { echo "$1"; }
fi
output="$home/eksport"
mkdir -p "$home"

echo
echo "== ${host[*]}: export of samples/wholesaler-week.json, 4-10 March 2024"
set +e
"${host[@]}" --home "$(as_host_path "$home")" --data "$(as_host_path "$data")" \
  --today "$today" --now 08:30:00 \
  --from 2024-03-04 --to 2024-03-10 --symbol HURTEX --path "$(as_host_path "$output")" \
  --warehouses 1-3,10 --groups 10,20,30,40 --exclude-categories 9 "${extra[@]}"
code=$?
set -e
echo "== zolt-host exit code: $code"

folder="$output/$folder_name"
if [ ! -f "$folder/INFO.TXT" ]; then
  echo "demo: no export files in $folder" >&2
  exit 1
fi

echo
echo "== The six export files (Windows-1250, CR LF) in $folder:"
for f in PRODUKTY.TXT ODBIORCY.TXT FAKT_NAG.TXT FAKT_POZ.TXT STANY.TXT INFO.TXT; do
  printf '%-13s %5d bytes, %3d data lines\n' "$f" "$(stat -c %s "$folder/$f")" \
    "$(( $(tr -cd '\n' < "$folder/$f" | wc -c) - 1 ))"
done
for f in ODBIORCY.TXT FAKT_POZ.TXT INFO.TXT; do
  echo "-- $f (first lines, shown in UTF-8):"
  head -n 4 "$folder/$f" | iconv -f CP1250 -t UTF-8 | tr -d '\r'
done

echo
echo "== The export summary, as appended to $home/ExportZOLT.log:"
# The log is in Windows-1250; the summary is one entry over several lines. Markup bytes (a layout
# directive between two bytes 1, emphasis opened by byte 2) are dropped for the terminal.
iconv -f CP1250 -t UTF-8 "$home/ExportZOLT.log" | tr -d '\r' |
  awk '/EXPORT:/ { entry = "" ; keep = 1 } keep { entry = entry $0 "\n" } /pozycja/ { keep = 0 }
       END { printf "%s", entry }' |
  sed -e 's/\x01tl3p70\x01//g' -e 's/[\x01\x02]//g'

if diff -rq "$folder" tests/golden/wholesaler-week >/dev/null; then
  echo "== The six files equal the reviewed golden files in tests/golden/wholesaler-week."
else
  echo "== The files differ from tests/golden/wholesaler-week." >&2
fi

echo "== checker/zolt-check on the folder, against the last summary in ExportZOLT.log:"
if ! python3 checker/zolt-check "$folder" --log "$home/ExportZOLT.log"; then
  [ "$code" != 0 ] || code=1
fi
exit "$code"

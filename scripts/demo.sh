#!/usr/bin/env bash
# The main job: installs what is missing (Debian), builds, and runs one interactive export through
# the reference host, by default of the bundled sample data set (samples/wholesaler-week.json, a
# small Polish wholesaler's week). The options dialog is answered on zolt-host's command line and
# the clock is fixed, so every run of the sample writes the same six files, which are then
# compared with the golden files. Prints the dialog's answers, where the six files are, the first
# lines of three of them and the export summary, and checks the folder with checker/zolt-check
# against the summary.
#
#   scripts/demo.sh                  native 32-bit Linux build (build/native)
#   scripts/demo.sh --wine           ExportZOLT.dll and TORVEL.dll under wine (build/win)
#   scripts/demo.sh --data FILE      a data set of your own (docs/data-set.md) instead of the sample,
#                                    answered with every warehouse and group, no excluded category
#                                    and a period from its first to its last document (the fixed
#                                    clock's day moves to the last one's when that is later)
#   scripts/demo.sh --symbol ABC     any other option goes to zolt-host (also after "--"); one the
#                                    demo sets itself (--today, --now, --from, --to, --symbol,
#                                    --path, --warehouses, --groups, --exclude-categories) is
#                                    replaced by yours. --auto and --interactive are refused: the
#                                    demo answers the dialog itself; it says what to run instead
#   scripts/demo.sh --home DIR       the host's folder instead of build/demo-home (build/demo-home-wine)
#   scripts/demo.sh --build DIR      run the programs already built in DIR; build nothing
#
# Every run starts from an empty host folder, so no file of an earlier run is shown as this one's:
# the demo's folder is emptied first. A folder given with --home must be absent, empty, or one an
# earlier demo made (it holds the demo's marker file); nothing else is ever emptied or removed,
# and a --home that is not a folder is refused. The export folder shown is the one this run's
# summary names. The golden files are compared only for the bundled sample with the demo's own
# answers; an export without an invoice line says why.
# Exit code: zolt-host's when it is not 0 (see docs/reference-host.md); else 1 when this run left
# no export, one that differs from the golden files or one zolt-check finds unsound; 2 for a bad
# demo option; else 0.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage() { sed -n '2,32p' "$0" | sed 's/^# \{0,1\}//'; }
refuse() { echo "demo: $*" >&2; exit 2; }
# A path of the caller's, made absolute before the demo changes into the source tree.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

wine=0
data=""
home=""
build=""
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine=1 ;;
    --data|--home|--build)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      case "$1" in
        --data) data="$(absolute "$2")" ;;
        --home) home="$(absolute "$2")" ;;
        --build) build="$(absolute "$2")" ;;
      esac
      shift ;;
    --data=*) data="$(absolute "${1#--data=}")" ;;
    --home=*) home="$(absolute "${1#--home=}")" ;;
    --build=*) build="$(absolute "${1#--build=}")" ;;
    --) shift; extra+=("$@"); break ;;
    -h|--help) usage; exit 0 ;;
    *) extra+=("$1") ;;
  esac
  shift
done
cd "$root"

sample="$root/samples/wholesaler-week.json"
[ -n "$data" ] || data="$sample"
[ -f "$data" ] || refuse "--data: $data is not a file"

# Whether you gave zolt-host option NAME yourself, and the value you gave it (the last one).
given() {
  local name="$1" word
  for word in ${extra[@]+"${extra[@]}"}; do
    case "$word" in "$name"|"$name"=*) return 0 ;; esac
  done
  return 1
}
given_value() {
  local name="$1" value="" i
  for ((i = 0; i < ${#extra[@]}; i++)); do
    case "${extra[i]}" in
      "$name") [ $((i + 1)) -lt ${#extra[@]} ] && value="${extra[i + 1]}" ;;
      "$name"=*) value="${extra[i]#"$name"=}" ;;
    esac
  done
  echo "$value"
}

# Without --build the demo builds the programs first (below), once its options are known to be good.
prebuilt=0
[ -z "$build" ] || prebuilt=1
if [ "$wine" = 1 ]; then
  [ -n "$home" ] || home="$root/build/demo-home-wine"
  [ -n "$build" ] || build="$root/build/win"
  # Under wine drive Z: is the Linux root.
  as_host_path() { local p="Z:$1"; echo "${p//\//\\}"; }
  as_linux_path() {
    case "$1" in
      [A-Za-z]:*) winepath -u "$1" 2>/dev/null ;;
      *) local p="${1//\\//}"; echo "$home/$p" ;;
    esac
  }
  program=(wine "$build/zolt-host.exe")
  # As on the host's own machines: a Polish locale gives wine the ANSI code page 1250.
  wine_environment="WINEDEBUG=-all"
  if locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\{0,1\}8'; then
    wine_environment="LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 $wine_environment"
  fi
else
  [ -n "$home" ] || home="$root/build/demo-home"
  [ -n "$build" ] || build="$root/build/native"
  as_host_path() { echo "$1"; }
  as_linux_path() { local p="${1//\\//}"; case "$p" in /*) echo "$p" ;; *) echo "$home/$p" ;; esac; }
  program=("$build/zolt-host")
  wine_environment=""
fi

# The demo answers the dialog on zolt-host's command line, which neither automatic mode (no
# dialog) nor a person at the terminal can share: say what runs those instead.
if given --auto; then
  refuse "--auto: automatic mode has no dialog to answer; run the demo without --auto first," \
    "then: ${wine_environment:+$wine_environment }${program[*]} --home '$(as_host_path "$home")'" \
    "--data '$(as_host_path "$data")' --today 2024-03-11 --auto (it exports the seven days" \
    "before --today with the warehouses, groups, symbol and folder the demo's run stored)"
fi
if given --interactive; then
  native_program="$root/build/native/zolt-host"
  [ "$wine" = 0 ] && native_program="${program[0]}"
  refuse "--interactive: the demo answers the dialog itself; to answer it at the terminal" \
    "(native build), run: mkdir -p '$home' && $native_program --interactive --home '$home'" \
    "--data '$data'"
fi

# A fresh host folder for every run. Only a folder the demo made itself is emptied, and only of
# what stands in it; a home that is not a folder (or is a link) is never touched.
marker=".zolt-demo-home"
if [ -L "$home" ] || { [ -e "$home" ] && [ ! -d "$home" ]; }; then
  refuse "--home: $home is not a folder; give an empty or new folder"
fi
if [ -d "$home" ] && [ -n "$(ls -A "$home")" ] && [ ! -f "$home/$marker" ]; then
  refuse "--home: $home holds files the demo did not make; give an empty or new folder"
fi

if [ "$prebuilt" = 0 ]; then
  bash scripts/install-deps.sh
  if [ "$wine" = 1 ]; then
    cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
    ninja -C build/win
  else
    cmake -S . -B build/native -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake >/dev/null
    ninja -C build/native
  fi
fi
[ -x "${program[-1]}" ] || refuse "no zolt-host in $build"
if [ "$wine" = 1 ]; then
  export WINEDEBUG=-all
  if locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\{0,1\}8'; then
    export LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
  fi
fi

if [ -d "$home" ]; then
  find "$home" -mindepth 1 -maxdepth 1 -exec rm -rf -- {} +
else
  mkdir -p -- "$home" 2>/dev/null || refuse "--home: $home cannot be made"
fi
touch "$home/$marker"

# The demo's own answers and clock, each left out when you give that option yourself. The
# sample's answers select its own warehouses and groups; a data set of your own is answered so
# that every line of its documents can take part.
today=2024-03-11
answers=(--from 2024-03-04 --to 2024-03-10 --warehouses 1-3,10 --groups 10,20,30,40
         --exclude-categories 9)
if [ "$data" != "$sample" ] && dates="$(python3 scripts/dataset_dates.py "$data")"; then
  read -r count first last <<<"$dates"
  answers=(--from 2024-03-04 --to 2024-03-10 --warehouses all --groups all
           --exclude-categories none)
  if [ "$count" -gt 0 ]; then
    answers[1]="$first"
    answers[3]="$last"
    # The fixed clock's day, unless the documents run past it: the period then ends today.
    [[ "$last" > "$today" ]] && today="$last"
  fi
fi
defaults=(--today "$today" --now 08:30:00 "${answers[@]}" --symbol HURTEX
          --path "$(as_host_path "$home/eksport")")
args=()
used=()
overridden=0
for ((i = 0; i < ${#defaults[@]}; i += 2)); do
  if given "${defaults[i]}"; then
    overridden=1
    used+=("${defaults[i]}" "$(given_value "${defaults[i]}")")
  else
    args+=("${defaults[i]}" "${defaults[i + 1]}")
    used+=("${defaults[i]}" "${defaults[i + 1]}")
  fi
done
# The answer this run gives to option NAME, the demo's or yours.
used_answer() {
  local i
  for ((i = 0; i < ${#used[@]}; i += 2)); do
    [ "${used[i]}" = "$1" ] && { echo "${used[i + 1]}"; return; }
  done
}
# An absolute Linux path of yours for --path is one wine can use too.
for ((i = 0; i < ${#extra[@]}; i++)); do
  if [ "${extra[i]}" = --path ] && [ $((i + 1)) -lt ${#extra[@]} ] && [ "$wine" = 1 ]; then
    case "${extra[i + 1]}" in /*) extra[i + 1]="$(as_host_path "${extra[i + 1]}")" ;; esac
  fi
done

echo
echo "== ${program[*]}: export of ${data#"$root/"}"
echo "== The dialog's answers: period $(used_answer --from) to $(used_answer --to)," \
  "warehouses $(used_answer --warehouses), groups $(used_answer --groups), excluded categories" \
  "$(used_answer --exclude-categories), symbol $(used_answer --symbol), folder $(used_answer --path)"
set +e
"${program[@]}" --home "$(as_host_path "$home")" --data "$(as_host_path "$data")" \
  "${args[@]}" ${extra[@]+"${extra[@]}"}
code=$?
set -e
echo "== zolt-host exit code: $code"
# Bad usage or a bad data set: zolt-host has said what is wrong, and no export was begun.
[ "$code" = 2 ] && exit 2

# This run's summary: the last entry of the export log (Windows-1250, CR LF after each entry,
# line feeds inside it). Markup bytes (a layout directive between two bytes 1, emphasis opened by
# byte 2) are dropped for the terminal.
log="$home/ExportZOLT.log"
summary=""
if [ -f "$log" ]; then
  summary="$(iconv -f CP1250 -t UTF-8 "$log" |
    awk 'BEGIN { RS = "\r\n" } /^[0-9]+-[0-9:]+ EXPORT:\n/ { entry = $0 } END { printf "%s", entry }' |
    sed -e 's/\x01tl3p70\x01//g' -e 's/[\x01\x02]//g')"
fi
if [ -z "$summary" ]; then
  echo "demo: this run sent no export summary: the export did not complete" >&2
  [ "$code" != 0 ] && exit "$code"
  exit 1
fi
info="$(printf '%s\n' "$summary" | grep 'INFO\.TXT' | tail -n 1 | sed -e 's/\t.*//' -e 's/ (z menu)$//')"
folder="$(dirname "$(as_linux_path "$info" | sed 's/\\/\//g')")"
if [ ! -f "$folder/INFO.TXT" ]; then
  echo "demo: the summary names $folder, which holds no export" >&2
  [ "$code" != 0 ] && exit "$code"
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
echo "== The export summary, as appended to $log:"
printf '%s\n' "$summary"

# An export without an invoice line: say which of the answers above left every line out.
if [ "$(( $(tr -cd '\n' < "$folder/FAKT_POZ.TXT" | wc -c) - 1 ))" -le 0 ]; then
  from="$(used_answer --from)"
  to="$(used_answer --to)"
  reason="no line of the data set's documents was chosen by these answers"
  if dates="$(python3 scripts/dataset_dates.py "$data" "$from" "$to")"; then
    read -r count first last within <<<"$dates"
    if [ "$count" = 0 ]; then
      reason="the data set holds no dated document"
    elif [ "$within" = 0 ]; then
      reason="none of its $count documents is dated within $from to $to (they are dated $first to $last)"
    else
      reason="$within of its $count documents are dated within $from to $to, but none of their"
      reason+=" lines is of a chosen warehouse and group outside the excluded categories with a"
      reason+=" product and a quantity (docs/data-set.md)"
    fi
  fi
  echo "== The export holds no invoice line: $reason."
fi

if [ "$code" != 0 ]; then
  exit "$code"
fi
status=0
if [ "$data" = "$sample" ] && [ "$overridden" = 0 ]; then
  if diff -rq "$folder" tests/golden/wholesaler-week >/dev/null; then
    echo "== The six files equal the reviewed golden files in tests/golden/wholesaler-week."
  else
    echo "== The files differ from tests/golden/wholesaler-week." >&2
    status=1
  fi
fi
echo "== checker/zolt-check on the folder, against the last summary in ExportZOLT.log:"
python3 checker/zolt-check "$folder" --log "$log" || status=1
exit "$status"

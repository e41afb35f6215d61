#!/usr/bin/env bash
# Lands the current branch of a git worktree on main, one engineer at a time.
#   scripts/land.sh [--wait SECONDS] [--skip-tests]
#
# Takes the landing lock (a directory, made atomically by mkdir, with a file inside that names
# its owner), merges main into the branch, runs the test command, and fast-forwards main to the
# branch. The lock is given back on every way out, and only by the run that made it: a run that
# waits in vain exits 3 and leaves another's lock alone.
#
# Environment: ZOLT_LAND_LOCK (default: the lock directory beside the main worktree),
# ZOLT_MAIN_WORKTREE (default: the worktree that has main checked out).
set -euo pipefail

wait_seconds=3600
run_tests=1
while [ $# -gt 0 ]; do
  case "$1" in
    --wait) wait_seconds="${2:?--wait takes a number of seconds}"; shift 2 ;;
    --skip-tests) run_tests=0; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "land.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done

branch="$(git symbolic-ref --short HEAD)"
if [ "$branch" = main ]; then
  echo "land.sh: run it in a worktree of your own branch, not on main" >&2; exit 2
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "land.sh: commit your changes first" >&2; exit 2
fi

main_tree="${ZOLT_MAIN_WORKTREE:-$(git worktree list --porcelain |
  awk '/^worktree /{w=substr($0,10)} /^branch refs\/heads\/main$/{print w}')}"
[ -n "$main_tree" ] || { echo "land.sh: no worktree has main checked out" >&2; exit 2; }
lock="${ZOLT_LAND_LOCK:-$(dirname "$main_tree")/zolt-landing.lock}"
token="$branch $$ $(date +%s) $(hostname)"

release() {
  # Only the holder gives the lock back: the owner file must still carry our token.
  if [ -f "$lock/owner" ] && [ "$(cat "$lock/owner")" = "$token" ]; then
    rm -f "$lock/owner" && rmdir "$lock"
    echo "land.sh: lock released"
  fi
}

deadline=$(( $(date +%s) + wait_seconds ))
until mkdir "$lock" 2>/dev/null; do
  if [ "$(date +%s)" -ge "$deadline" ]; then
    echo "land.sh: waited ${wait_seconds}s; the lock is held by: $(cat "$lock/owner" 2>/dev/null || echo '?')" >&2
    exit 3
  fi
  sleep 5
done
echo "$token" > "$lock/owner"
trap release EXIT
echo "land.sh: lock taken ($token)"

git merge --no-edit main
if [ "$run_tests" = 1 ]; then
  # As CI runs it: warnings are errors.
  CI=true bash scripts/test.sh
fi
if [ -n "$(git -C "$main_tree" status --porcelain --untracked-files=no)" ]; then
  echo "land.sh: the main worktree has uncommitted changes; not landing" >&2; exit 4
fi
git -C "$main_tree" merge --ff-only "$branch"
echo "land.sh: main is now $(git rev-parse --short HEAD)"

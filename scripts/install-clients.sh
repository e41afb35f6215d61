#!/usr/bin/env bash
# Installs the producer's tools that the import tests run and that apt does not give: DuckDB's
# node API, at the versions of tests/clients/package-lock.json, into build/clients (npm's cache
# in build/clients/npm-cache). Safe to run again: it installs only when the lock file changed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
clients="$root/build/clients"
lock="$root/tests/clients/package-lock.json"

if [ -d "$clients/node_modules/@duckdb/node-api" ] && cmp -s "$lock" "$clients/package-lock.json"; then
  exit 0
fi
echo "install-clients: installing DuckDB's node API into $clients"
mkdir -p "$clients"
cp "$root/tests/clients/package.json" "$lock" "$clients/"
(cd "$clients" && npm ci --no-audit --no-fund --cache "$clients/npm-cache")

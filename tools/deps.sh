#!/usr/bin/env bash
# Installs every Debian and npm package the build and the tests need, by name.
# Safe to run again: it only installs what is missing, and updates the apt lists
# at most once, when it has to install something.
set -euo pipefail
cd "$(dirname "$0")/.."

want=$(grep -v '^\s*#' deps/apt.txt | grep -v '^\s*$')
missing=()
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "deps: $tool is needed (Node.js 18 or newer)" >&2; exit 1; }
done

# A clean install on a fresh clone; afterwards only when the lock file changed
# (npm install, unlike npm ci, leaves the installed tree in place meanwhile).
if [ ! -f node_modules/.package-lock.json ]; then
  npm ci --no-fund --no-audit --loglevel=error
elif [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm install --no-fund --no-audit --loglevel=error
fi

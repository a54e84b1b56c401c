#!/usr/bin/env bash
# Installs the real desktops for `make test-shells` from Debian's packages: only
# what is missing, and the apt lists are updated only when something is.
set -euo pipefail
cd "$(dirname "$0")/../.."
list=deps/shells-apt.txt

want=$(grep -v '^\s*#' "$list" | grep -v '^\s*$')
missing=()
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "shells: installing ${missing[*]} and what they depend on (several minutes)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
start=$(date +%s)
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "shells: installed in $(( $(date +%s) - start )) s"

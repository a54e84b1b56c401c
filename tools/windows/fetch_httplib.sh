#!/usr/bin/env bash
# Leaves cpp-httplib's header-only httplib.h in OUTDIR for the Windows build.
#
# Debian's libcpp-httplib-dev holds only a declarations header and a Linux
# library; the header-only form is in its source package. This fetches that
# source package, at the version Debian ships for this machine, through a
# private apt configuration under the build folder: a deb-src line for the
# mirror and suites the machine's own sources name. /etc/apt is not touched.
#
# usage: fetch_httplib.sh OUTDIR
set -euo pipefail

PACKAGE=cpp-httplib
BINARY=libcpp-httplib-dev
SOURCES_DIR=/etc/apt/sources.list.d
SOURCES_LIST=/etc/apt/sources.list

out=${1:?usage: fetch_httplib.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

fail() { echo "fetch_httplib: $*" >&2; exit 1; }

# The version: the one installed here, else the one apt would install.
version=$(dpkg-query -W -f='${Version}' "$BINARY" 2>/dev/null || true)
[ -n "$version" ] || version=$(apt-cache policy "$BINARY" | awk '/Candidate:/ {print $2}')
[ -n "$version" ] && [ "$version" != "(none)" ] || fail "no version of $BINARY is known to apt"
# Already here, at that version.
[ -f "$out/httplib.h" ] && [ "$(cat "$out/VERSION" 2>/dev/null)" = "$version" ] && exit 0

# deb-src lines for the Debian archives the machine uses, from both forms of
# sources (deb822 files and one-line lists). Only "deb" entries of Debian's
# own keyring or mirrors count.
src_lines() {
  local f
  for f in "$SOURCES_DIR"/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris ~ /debian/ && suites != "")
          print "Types: deb-src\nURIs: " uris "\nSuites: " suites "\nComponents: " comps (signed != "" ? "\nSigned-By: " signed : "") "\n"
        types = uris = suites = comps = signed = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ /, "") }
      key == "Types" { types = $0 }
      key == "URIs" { uris = $0 }
      key == "Suites" { suites = $0 }
      key == "Components" { comps = $0 }
      key == "Signed-By" { signed = $0 }
      END { flush() }' "$f"
  done
}
list_lines() {
  local f
  for f in "$SOURCES_LIST" "$SOURCES_DIR"/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
  done
}

work="$out/apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/src"
src_lines > "$work/parts/debian-src.sources"
list_lines | grep -i 'debian' > "$work/parts/debian-src.list" || true
[ -s "$work/parts/debian-src.sources" ] || [ -s "$work/parts/debian-src.list" ] ||
  fail "no Debian mirror found in $SOURCES_DIR or $SOURCES_LIST"

apt_opts=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$work/parts"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
echo "fetch_httplib: $PACKAGE $version from Debian's sources"
apt-get "${apt_opts[@]}" update -qq >/dev/null || fail "apt-get update of the private deb-src list failed"
(cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "$PACKAGE=$version" >/dev/null) ||
  fail "apt-get source $PACKAGE=$version failed"

header=$(find "$work/src" -maxdepth 2 -name httplib.h -path "*/$PACKAGE-*/*" | head -1)
[ -n "$header" ] || fail "the source package has no httplib.h"
# The header-only form defines the server's members; the declarations
# header of the -dev package does not.
grep -q 'inline bool Server::listen_internal' "$header" ||
  fail "$header is not the header-only form"
cp "$header" "$out/httplib.h.part"
mv "$out/httplib.h.part" "$out/httplib.h"
echo "$version" > "$out/VERSION"
rm -rf "$work"
echo "fetch_httplib: $out/httplib.h"

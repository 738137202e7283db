#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages of the sections of scripts/packages.txt
# named on the command line (play, test, windows, web, package, arm64),
# skipping those already present. A package named PACKAGE:ARCH is the one of
# that architecture, which is added to dpkg's first.
# Usage: scripts/install-deps.sh SECTION...
set -euo pipefail
cd "$(dirname "$0")/.."

list=scripts/packages.txt
sections=$(sed -n 's/^\[\([a-z0-9]*\)\]\s*$/\1/p' "$list" | paste -sd' ')
if [ $# -eq 0 ]; then
  echo "usage: scripts/install-deps.sh SECTION... (of: $sections)" >&2
  exit 2
fi
for section in "$@"; do
  if ! grep -qx "\[$section\]" "$list"; then
    echo "scripts/install-deps.sh: no section \"$section\" in $list (there are: $sections)" >&2
    exit 2
  fi
done

# The packages of the sections asked for: the lines after their header, up
# to the next header, without comments and blank lines.
mapfile -t wanted < <(awk -v want=" $* " '
  /^\[[a-z0-9]+\]\s*$/ { name = substr($1, 2, length($1) - 2); keep = index(want, " " name " ") > 0; next }
  /^\s*(#|$)/ { next }
  keep { print $1 }' "$list" | sort -u)
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "Adding the architecture $arch"
    $sudo dpkg --add-architecture "$arch"
  fi
done
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Sourced by the scripts that build libraries from Debian's own sources:
# apt-get source needs a deb-src entry, and a fresh machine may have none.
# ensure_deb_src adds one for the machine's suite (and updates apt's lists)
# unless apt already knows the source packages.
ensure_deb_src() {
  if [ -n "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then return; fi
  echo "adding the Debian source packages to apt's lists" >&2
  local sudo="" codename
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  $sudo tee /etc/apt/sources.list.d/farhaven-deb-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq >&2
}

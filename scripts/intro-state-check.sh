#!/bin/bash
# Every variable of the intro's library must be set back to its start value by
# ResetIntroState, or else a run started again within the process could play
# differently from the first. Lists the library's writable data (nm's B, D and
# b symbols) and fails on any that the reset does not name.
# usage: intro-state-check.sh NM LIBRARY RESET_SOURCE
set -euo pipefail
nm=$1 library=$2 reset=$3

# Set afresh before any use in every run, so not part of the reset.
set_before_use=(
  PlanetHalfPicture                  # by LoadAssets, before the picture is doubled
  TitleHalfPicture                   # likewise
  '(anonymous namespace)::lineSteps' # by DrawObject, when it begins
  'ClosingText()::text'              # the same text, made once
)

symbols=$("$nm" -C "$library" | awk '$2 ~ /^[BDb]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' |
  grep -v 'guard variable\|vtable\|typeinfo\|^__' | sort -u)  # ^__: the compiler's and sanitizers' own
[ -n "$symbols" ] || { echo "no variables found in $library" >&2; exit 1; }

missing=0
while IFS= read -r name; do
  for known in "${set_before_use[@]}"; do [ "$name" = "$known" ] && continue 2; done
  if ! sed 's://.*$::' "$reset" | grep -qwF -- "$name"; then
    echo "$name: not set to its start value by ResetIntroState ($reset)" >&2
    missing=1
  fi
done <<<"$symbols"
exit "$missing"

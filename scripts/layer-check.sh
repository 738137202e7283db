#!/usr/bin/env bash
# Fails, naming the file and the include, when a file of src/ or tools/
# includes a header of a layer above its own. The layers from the bottom up;
# folders joined by ':' are one layer. An include without a folder is of the
# file's own folder. Tests, benchmarks, fuzzers and content generators sit on
# top of everything and are not read.
set -euo pipefail
cd "$(dirname "$0")/.."
layers="host formats pc present:startup object3d:scenes driver viewer backends programs:tools"
grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src tools |
  awk -v layers="$layers" '
    BEGIN { n = split(layers, layer, " ")
            for (i = 1; i <= n; i++) { m = split(layer[i], dirs, ":"); for (j = 1; j <= m; j++) rank[dirs[j]] = i } }
    { file = substr($0, 1, index($0, ":") - 1); split(file, path, "/"); own = path[1] == "tools" ? "tools" : path[2]
      match($0, /"[^"]*"/); inc = substr($0, RSTART + 1, RLENGTH - 2); split(inc, to, "/")
      if ((to[1] in rank) && (own in rank) && rank[to[1]] > rank[own]) { print file ": includes \"" inc "\", above " own; bad = 1 } }
    END { if (bad) exit 1; print "layers: no include runs upward" }'

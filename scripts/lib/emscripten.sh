# shellcheck shell=bash
# The environment Debian's emscripten needs, sourced by the web scripts.
# emcc finds its JavaScript modules (acorn) through NODE_PATH. Node 20's
# built-in fetch breaks emscripten's generated JavaScript when node runs it
# (configure's test programs, the web build's tests), so emscripten calls node
# through a wrapper without it; node itself stays as it is for everything else.

NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
EM_NODE_JS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/node-no-fetch"
export EM_NODE_JS

# How many jobs a build step of the web build may run: the cores there are, at most six.
web_jobs() {
  local cores
  cores=$(nproc)
  echo $((cores < 6 ? cores : 6))
}

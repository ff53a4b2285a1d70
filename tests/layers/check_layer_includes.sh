#!/usr/bin/env bash
# The layer rule of docs/architecture.md: a file under app/ includes only files
# of its own layer or of lower ones. Lists every upward include and fails when
# there is one.
#
#   check_layer_includes.sh APP_DIR      check the tree under APP_DIR
#   check_layer_includes.sh --self-test  show that an upward include is caught
set -euo pipefail

check() {
  local app=${1%/}
  find "$app" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v root="$app/" '
    # Lowest first. The foundation of core (errors, JSON, build settings) lies
    # below utils; the rest of core builds on utils.
    function rank(path) {
      if (path ~ /^core\/(errors|json|config)\//) return 0
      if (path ~ /^(utils|constants)\//) return 1
      if (path ~ /^core\//) return 2
      if (path ~ /^data\//) return 3
      if (path ~ /^services\//) return 4
      if (path ~ /^app_restart\//) return 5
      if (path ~ /^ui\//) return 6
      if (path ~ /^app_bootstrap\//) return 7
      if (path ~ /^main\//) return 8
      return -1
    }
    FNR == 1 { file = substr(FILENAME, length(root) + 1); own = rank(file) }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      match($0, /"[^"]+"/)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      if (own >= 0 && rank(target) > own) {
        printf "%s:%d: upward include of %s\n", file, FNR, target
        bad = 1
      }
    }
    END { exit bad ? 1 : 0 }'
}

self_test() {
  local tree
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree/app/data" "$tree/app/ui" "$tree/app/core/json" "$tree/app/utils"
  printf '#include "core/json/json.h"\n#include "utils/log.h"\n' > "$tree/app/ui/page.h"
  printf '#include "core/json/json.h"\n' > "$tree/app/utils/log.h"
  printf '#include "utils/log.h"\n' > "$tree/app/data/service.cpp"
  if ! check "$tree/app" > "$tree/clean.txt"; then
    echo "self-test: a tree without upward includes was refused:" >&2
    cat "$tree/clean.txt" >&2
    return 1
  fi
  printf '#include "utils/log.h"\n#include "ui/page.h"\n' > "$tree/app/data/service.cpp"
  printf '#include "utils/log.h"\n' > "$tree/app/core/json/json.h"
  if check "$tree/app" > "$tree/found.txt"; then
    echo "self-test: upward includes were not caught" >&2
    return 1
  fi
  local expected=$'core/json/json.h:1: upward include of utils/log.h\ndata/service.cpp:2: upward include of ui/page.h'
  if [[ "$(cat "$tree/found.txt")" != "$expected" ]]; then
    echo "self-test: expected the two upward includes, got:" >&2
    cat "$tree/found.txt" >&2
    return 1
  fi
  echo "self-test passed"
}

case "${1:-}" in
  --self-test) self_test ;;
  "") echo "usage: $0 APP_DIR | --self-test" >&2; exit 2 ;;
  *) check "$1" ;;
esac

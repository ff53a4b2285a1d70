#!/usr/bin/env bash
# The layer rule of docs/architecture.md: a file under app/ includes only files
# of its own layer or of lower ones. Within ui the same holds for its
# sub-layers, lowest first:
#
#   ui/theme, ui/navigation, ui/providers   the base every sub-layer uses
#   ui/page_model                           the page's C++ base and scope
#   ui/widgets                              pieces pages are built from
#   ui/pages, ui/update_dialog              pages and the dialogs on their level
#
# Within data too, lowest first:
#
#   data/sqlite     the SQLite connection
#   data/models     records several areas share
#   data/storage    what this machine keeps (key store, preferences, databases)
#   data/api        the transport to the API server
#   data/session    the signed-in user and the account calls
#   data/areas      one folder per server area
#
# Besides, ui reads no server replies (that is the job of data/areas: no
# ApiResponse, no data/api/reply_reading.h), a page folder includes no other
# page folder (shared pieces go to widgets or to an area), and no QML under
# ui/widgets builds a type of a page's QML file. Lists every breach as
# "path:line: what" and fails when there is one.
#
#   check_layer_includes.sh APP_DIR      check the tree under APP_DIR
#   check_layer_includes.sh --self-test  show that each rule's breach is caught
set -euo pipefail
export LC_ALL=C

check_cpp() {
  local app=$1
  find "$app" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 -r awk -v root="$app/" '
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
    # The sub-layers of ui, lowest first.
    function ui_rank(path) {
      if (path ~ /^ui\/(theme|navigation|providers)\//) return 0
      if (path ~ /^ui\/page_model\//) return 1
      if (path ~ /^ui\/widgets\//) return 2
      if (path ~ /^ui\/(pages|update_dialog)\//) return 3
      return -1
    }
    # The sub-layers of data, lowest first.
    function data_rank(path) {
      if (path ~ /^data\/sqlite\//) return 0
      if (path ~ /^data\/models\//) return 1
      if (path ~ /^data\/storage\//) return 2
      if (path ~ /^data\/api\//) return 3
      if (path ~ /^data\/session\//) return 4
      if (path ~ /^data\/areas\//) return 5
      return -1
    }
    # "ui/pages/<folder>/" of a path in a page folder, else "".
    function page_folder(path) {
      return match(path, /^ui\/pages\/[^\/]+\//) ? substr(path, 1, RLENGTH) : ""
    }
    function report(line, what) {
      printf "%s:%d: %s\n", file, line, what
      bad = 1
    }
    FNR == 1 {
      file = substr(FILENAME, length(root) + 1)
      own = rank(file)
      own_ui = ui_rank(file)
      own_data = data_rank(file)
      own_page = page_folder(file)
      in_ui = file ~ /^ui\//
    }
    in_ui && /(^|[^A-Za-z0-9_])ApiResponse([^A-Za-z0-9_]|$)/ {
      report(FNR, "ApiResponse in ui: server replies are read in data/areas")
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      match($0, /"[^"]+"/)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      if (own >= 0 && rank(target) > own) {
        report(FNR, "upward include of " target)
      } else if (own_ui >= 0 && ui_rank(target) > own_ui) {
        report(FNR, "upward include of " target)
      } else if (own_data >= 0 && data_rank(target) > own_data) {
        report(FNR, "upward include of " target)
      } else if (own_page != "" && page_folder(target) != "" && page_folder(target) != own_page) {
        report(FNR, "include of another page folder: " target)
      }
      if (in_ui && target ~ /(^|\/)data\/api\/reply_reading\.h$/) {
        report(FNR, "include of " target " in ui: server replies are read in data/areas")
      }
    }
    END { exit bad ? 1 : 0 }'
}

# A QML type is named after its file, so "Name {" builds the type of Name.qml.
check_widget_qml() {
  local app=$1
  [[ -d $app/ui/pages && -d $app/ui/widgets ]] || return 0
  local page_types
  page_types=$(find "$app/ui/pages" -name '*.qml' -printf '%f\n' | sed 's/\.qml$//' | sort -u | tr '\n' ' ')
  find "$app/ui/widgets" -name '*.qml' -print0 | sort -z | xargs -0 -r awk -v root="$app/" -v types="$page_types" '
    BEGIN {
      count = split(types, names, " ")
      for (i = 1; i <= count; i++) page_type[names[i]] = 1
    }
    {
      rest = $0
      while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\{/)) {
        name = substr(rest, RSTART, RLENGTH)
        sub(/[ \t]*\{$/, "", name)
        if (name in page_type) {
          printf "%s:%d: widget builds the page type %s\n", substr(FILENAME, length(root) + 1), FNR, name
          bad = 1
        }
        rest = substr(rest, RSTART + RLENGTH)
      }
    }
    END { exit bad ? 1 : 0 }'
}

check() {
  local app=${1%/} status=0
  check_cpp "$app" || status=1
  check_widget_qml "$app" || status=1
  return "$status"
}

# Writes the text (with \n escapes) to the file, making its folder.
put() {
  mkdir -p "$(dirname "$1")"
  printf '%b' "$2" > "$1"
}

self_test() {
  local tree
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  local app=$tree/app
  # A tree that keeps every rule, with an example of what each one allows.
  put "$app/core/json/json.h" ''
  put "$app/utils/log.h" '#include "core/json/json.h"\n'
  put "$app/data/service.cpp" '#include "utils/log.h"\n'
  put "$app/data/storage/store.h" '#include "data/models/record.h"\n#include "data/sqlite/connection.h"\n'
  put "$app/data/api/client.cpp" '#include "data/storage/store.h"\n'
  put "$app/data/areas/chapters/chapters.h" '#include "data/session/user.h"\n#include "data/areas/paging/list.h"\n'
  put "$app/data/areas/chapters/chapters.cpp" '#include "data/api/reply_reading.h"\nApiResponse reply;\n'
  put "$app/ui/page.h" '#include "core/json/json.h"\n#include "utils/log.h"\n'
  put "$app/ui/theme/theme.h" ''
  put "$app/ui/page_model/page_model.h" '#include "ui/theme/theme.h"\n'
  put "$app/ui/widgets/card/card.h" '#include "ui/page_model/page_model.h"\n'
  put "$app/ui/pages/a/a_page.cpp" \
    '#include "ui/widgets/card/card.h"\n#include "ui/pages/a/session/state.h"\n#include "data/areas/chapters/chapters.h"\n'
  put "$app/ui/pages/a/session/state.h" '#include "ui/pages/a/a_page.h"\n'
  put "$app/ui/pages/a/APage.qml" 'Item {\n  Card {}\n}\n'
  put "$app/ui/pages/b/BPage.qml" 'APage {}\n'
  put "$app/ui/widgets/card/Card.qml" 'Item {\n  Rectangle { }\n  // APageModel {\n  XAPage {}\n}\n'
  if ! check "$app" > "$tree/clean.txt"; then
    echo "self-test: a tree that keeps the rules was refused:" >&2
    cat "$tree/clean.txt" >&2
    return 1
  fi
  # One breach of each rule.
  put "$app/data/service.cpp" '#include "utils/log.h"\n#include "ui/page.h"\n'
  put "$app/core/json/json.h" '#include "utils/log.h"\n'
  put "$app/data/api/client.cpp" '#include "data/storage/store.h"\n#include "data/areas/chapters/chapters.h"\n'
  put "$app/ui/page_model/page_model.h" '#include "ui/theme/theme.h"\n#include "ui/widgets/card/card.h"\n'
  put "$app/ui/widgets/card/card.h" '#include "ui/page_model/page_model.h"\n#include "ui/pages/a/a_page.h"\n'
  put "$app/ui/pages/b/b_page.cpp" \
    '#include "ui/pages/b/b_page.h"\n#include "ui/pages/a/session/state.h"\n#include "data/api/reply_reading.h"\n'
  put "$app/ui/pages/b/b_page.h" '#include <memory>\n\nvoid show(const ApiResponse& reply);\n'
  put "$app/ui/widgets/card/CardSheet.qml" 'Item {\n  Card {}\n  Loader { sourceComponent: Component { APage {} } }\n}\n'
  if check "$app" > "$tree/found.txt"; then
    echo "self-test: the breaches were not caught" >&2
    return 1
  fi
  local expected
  expected=$(cat <<'EOF'
core/json/json.h:1: upward include of utils/log.h
data/api/client.cpp:2: upward include of data/areas/chapters/chapters.h
data/service.cpp:2: upward include of ui/page.h
ui/page_model/page_model.h:2: upward include of ui/widgets/card/card.h
ui/pages/b/b_page.cpp:2: include of another page folder: ui/pages/a/session/state.h
ui/pages/b/b_page.cpp:3: include of data/api/reply_reading.h in ui: server replies are read in data/areas
ui/pages/b/b_page.h:3: ApiResponse in ui: server replies are read in data/areas
ui/widgets/card/card.h:2: upward include of ui/pages/a/a_page.h
ui/widgets/card/CardSheet.qml:3: widget builds the page type APage
EOF
  )
  if [[ "$(cat "$tree/found.txt")" != "$expected" ]]; then
    echo "self-test: expected one line per breach, got:" >&2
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

#!/usr/bin/env bash
# Measures the build as CI meets it (the figures in the README, "Build time"):
#   1. clean: a clone of HEAD built from scratch with an empty compiler cache;
#   2. warm: a second clone, in another folder, built with the cache that the
#      first one filled (CI after a developer's build).
# Each line gives wall time and the CPU time (user + sys) of configure and build.
# The developer's own cache is not touched: both builds use a private one.
#   measure_build.sh [JOBS] [COMMIT] [WORK_DIR]
# (default: 2 jobs, HEAD, a new folder under /tmp; an older COMMIT gives the
# figures before a change)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-2}
commit=$(git -C "$root" rev-parse "${2:-HEAD}")
work=${3:-$(mktemp -d /tmp/pellbrook-measure.XXXXXX)}
mkdir -p "$work"
export CCACHE_DIR="$work/ccache"
rm -rf "$CCACHE_DIR" "$work/clean" "$work/warm"

measure() {
  local name=$1
  git clone -q --no-hardlinks --no-checkout "$root" "$work/$name"
  git -C "$work/$name" checkout -q "$commit"
  local log="$work/$name.log"
  ccache --zero-stats >/dev/null  # the private cache's counters only
  echo "load before $name: $(cut -d' ' -f1-3 /proc/loadavg)"
  # bash's `time` counts the CPU time of every process it waited for.
  {
    TIMEFORMAT="$name configure: wall %0R s, CPU %0U + %0S s"
    time cmake -S "$work/$name" -B "$work/$name/build" -G Ninja >"$log" 2>&1
    TIMEFORMAT="$name build -j$jobs: wall %0R s, CPU %0U + %0S s"
    time cmake --build "$work/$name/build" -j "$jobs" >>"$log" 2>&1
  } 2>&1
  ccache --print-stats 2>/dev/null | awk -F'\t' -v n="$name" \
    '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {h += $2} $1 == "cache_miss" {m = $2}
     END {print n " cache: " h " hits, " m " misses"}'
}

measure clean
measure warm
echo "commit $commit; logs and clones: $work"

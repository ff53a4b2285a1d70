#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, then runs them.
#
#   ./fuzz/run_fuzz.sh [seconds] [target...]     default: 60 seconds, every target, one after another
#   ./fuzz/run_fuzz.sh 36000 reply http_request  a long run of two targets
#
# Targets: reply json_models question_content update_manifest status_file
# updater_command_line change_journal token_expiry http_request drawing
# hosted_exam_message must_study_card_text.
# Inputs that grow the coverage collect in build-fuzz/corpus/<target> and are
# reused by the next run (delete the folder to start from the seeds again).
# An input that finds a fault is saved as fuzz/regressions/<target>/crash-*:
# fix the fault and commit the file, and the normal test command replays it
# from then on (ctest -R fuzz_replay).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
all_targets=(reply json_models question_content update_manifest status_file
  updater_command_line change_journal token_expiry http_request drawing hosted_exam_message
  must_study_card_text)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")
build_dir=${PELLBROOK_FUZZ_BUILD_DIR:-$root/build-fuzz}

if [[ -z ${PELLBROOK_FUZZ_SKIP_SETUP:-} ]]; then
  # The app's packages, plus clang and its fuzzer runtime (not needed by the tests).
  "$root/scripts/setup.sh"
  fuzz_packages=(clang libclang-rt-14-dev)
  missing=()
  for p in "${fuzz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -y -o DPkg::Lock::Timeout=600 \
      install --no-install-recommends "${missing[@]}"
  fi
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELLBROOK_FUZZ=ON -DPELLBROOK_BUILD_TESTS=OFF -DPELLBROOK_BUILD_BENCH=OFF \
  -DPELLBROOK_BUILD_WINDOWS_UPDATER=OFF >/dev/null
cmake --build "$build_dir" -j "${PELLBROOK_JOBS:-2}" --target "${targets[@]/%/_fuzz}"

for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  regressions="$root/fuzz/regressions/$target"
  mkdir -p "$corpus" "$regressions"
  echo "== $target: $seconds s"
  # 256 KB inputs leave room for nesting attacks (100,000 levels are 200 KB).
  "$build_dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=262144 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$regressions/" \
    "$corpus" "$root/fuzz/corpus/$target" "$regressions"
done

#!/usr/bin/env bash
# Builds the reply fuzz target with clang and runs it: ./fuzz/run_fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build_dir=${PELLBROOK_FUZZ_BUILD_DIR:-$root/build-fuzz}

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

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELLBROOK_FUZZ=ON -DPELLBROOK_BUILD_TESTS=OFF -DPELLBROOK_BUILD_BENCH=OFF
cmake --build "$build_dir" --target reply_fuzz -j "${PELLBROOK_JOBS:-4}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/fuzz/corpus/* "$work"/
"$build_dir/fuzz/reply_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work"

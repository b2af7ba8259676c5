#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them.
#   scripts/fuzz.sh [seconds]
#       each target for the given time (default 60) under ASan/UBSan (build-fuzz/)
#   scripts/fuzz.sh --runs N [--workers W] [target ...]
#       N inputs per target (default both targets) spread over W processes (default 3), built
#       without ASan for speed (build-fuzz-fast/, UBSan stays on); then the corpus they grew and
#       any crash inputs are replayed under ASan/UBSan. Logs in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=""
workers=3
seconds=60
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    fuzz_*) targets+=("$1"); shift ;;
    *) seconds=$1; shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_decode fuzz_dump)

configure() { # build dir, extra cmake arguments
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target fuzz_targets
}

bash scripts/setup.sh
configure build-fuzz -DVELMORA_FUZZ_ASAN=ON

if [ -z "$runs" ]; then
  for name in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    echo "== $name for ${seconds}s"
    "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" 2>&1 |
      tail -n 15
  done
  exit 0
fi

configure build-fuzz-fast -DVELMORA_FUZZ_ASAN=OFF
root=$(pwd)
status=0
for name in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$name
  artifacts=$root/build-fuzz/artifacts/$name
  logs=$root/build-fuzz/logs/$name
  mkdir -p "$corpus" "$artifacts" "$logs"
  rm -f "$logs"/fuzz-*.log
  per_worker=$(((runs + workers - 1) / workers))
  echo "== $name: $workers workers x $per_worker inputs (no ASan)"
  start=$(date +%s)
  # Each job writes fuzz-N.log in the current folder.
  (cd "$logs" && "$root/build-fuzz-fast/fuzz/$name" -jobs="$workers" -workers="$workers" \
    -runs="$per_worker" -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" >/dev/null 2>&1) || status=1
  echo "   $(($(date +%s) - start)) s; inputs/s per worker:" \
    "$(grep -h average_exec_per_sec "$logs"/fuzz-*.log | awk '{printf "%s ", $2}')"
  echo "== $name: replaying $(find "$corpus" -type f | wc -l) corpus inputs under ASan/UBSan"
  "build-fuzz/fuzz/$name" -runs=0 -max_len=4096 "$corpus" 2>&1 | tail -n 2 || status=1
  crashes=("$artifacts"/*)
  if [ -e "${crashes[0]}" ]; then
    echo "== $name: crash inputs under ASan/UBSan: ${crashes[*]}"
    "build-fuzz/fuzz/$name" "${crashes[@]}" 2>&1 | tail -n 30 || true
    status=1
  fi
done
exit $status

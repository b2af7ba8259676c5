#!/usr/bin/env bash
# Builds the program and the simulated Velmora, starts the simulated device on a
# pseudo-terminal and the program wired to it. Extra arguments go to the
# simulated device (see tools/simdevice/README.md), e.g. --demo 5 --rate 11520.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target VelmoraQuorixOnPort velmora-sim

link_dir=$(mktemp -d)
link="$link_dir/velmora-tty"
build/tools/simdevice/velmora-sim --link "$link" --quiet "$@" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null; rm -rf "$link_dir"' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

build/tools/onport/VelmoraQuorixOnPort "$link"

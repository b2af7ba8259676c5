#!/usr/bin/env bash
# Installs what building and running the program needs when it is missing, builds the program
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --program
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target VelmoraQuorix
exec build/app/VelmoraQuorix "$@"

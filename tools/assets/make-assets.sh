#!/usr/bin/env bash
# Makes the program's pictures, icon files and font in content/:
#   tools/assets/make-assets.sh [build folder, default build]
# The font is Debian's DejaVu Sans (fonts-dejavu-core), copied with its licence.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${1:-build}
bash scripts/setup.sh

fonts=content/fonts
install -m 644 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/_H_HelveticaNeueInterface.ttf"
install -m 644 /usr/share/doc/fonts-dejavu-core/copyright "$fonts/LICENSE-DejaVu.txt"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target velmora_draw_assets
QT_QPA_PLATFORM=offscreen "$build_dir/tools/assets/velmora_draw_assets" content/images "$fonts/_H_HelveticaNeueInterface.ttf"

#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing; does nothing when they are all present.
#   scripts/setup.sh            everything: the program, the tests, the sanitizer and fuzz
#                               builds, the benchmarks and the development tools
#   scripts/setup.sh --program  only what building and running the program needs
set -euo pipefail

# Building the program (compiler, CMake, Qt's development files) and running it (the Qt
# libraries, plugins and QML modules it loads).
program_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-serialport-dev libqt6sql6-sqlite libqt6serialport6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-dialogs
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qt-labs-folderlistmodel
  qt6-qpa-plugins libgl-dev
)

# The tests (Qt Quick Test, firmware packages made with sha256sum and openssl, screenshots
# under Xvfb), the fuzz targets (clang, libFuzzer), the benchmarks, the asset drawing tool
# (DejaVu font) and looking into databases and pictures.
development_packages=(
  git qml6-module-qttest
  clang libclang-rt-14-dev libbenchmark-dev
  xvfb xauth imagemagick sqlite3 openssl coreutils fonts-dejavu-core
)

packages=("${program_packages[@]}")
case "${1:-}" in
  --program) ;;
  "") packages+=("${development_packages[@]}") ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

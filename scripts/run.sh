#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the demo
# (scripts/demo.sh), after making sure the demo's folder will do.
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."
source scripts/demo-folder.sh
QVN_DEMO_DIR="$(demo_folder "$here")"
export QVN_DEMO_DIR
demo_folder_fits "$QVN_DEMO_DIR" demo/catalog.txt
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"
exec scripts/demo.sh "$@"

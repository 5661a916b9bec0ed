#!/usr/bin/env bash
# Starts the built program on a demo of its own, in a fresh working folder
# (scripts/demo-folder.sh says which): the demo's applications (copied from
# demo/apps), data files made from demo/catalog.txt, a ".\QVN.INI" that
# names them and the stand-in environment tools/ide-sim as the command that
# starts the environment, the per-user profile, and the private folder of
# the conversations. It is the program's working folder, where it looks for
# ".\QVN.INI".
# The activity log starts with QVN_DEMO_LOG entries (60 unless set), as
# make runs over the demo's applications would have left them, so that it
# has something to browse and print.
# QVN_BUILD_DIR names another build folder than build.
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."
root="$(pwd)"
source scripts/demo-folder.sh
build="${QVN_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
demo="$(demo_folder "$here")"
demo_folder_fits "$demo" "$root/demo/catalog.txt"

# Only a folder this script made before is emptied; anything else in the
# way is left alone.
if [ -e "$demo" ] || [ -L "$demo" ]; then
  if [ -L "$demo" ] || [ ! -d "$demo" ] || [ ! -O "$demo" ] ||
    { [ ! -e "$demo/.qvn-demo" ] && [ -n "$(ls -A "$demo")" ]; }; then
    echo "demo: $demo is in the way and is not a demo of yours; remove it, or name another" >&2
    echo "      folder for the demo in QVN_DEMO_DIR" >&2
    exit 1
  fi
  rm -rf "$demo"
fi
mkdir -p "$(dirname "$demo")"
mkdir -m 700 "$demo"
: >"$demo/.qvn-demo"
echo "demo: in $demo"
mkdir "$demo/data"
mkdir -m 700 "$demo/dde"
cp -R "$root/demo/apps" "$demo/apps"
ln -s "$build/tools/ide-sim/ide-sim" "$demo/ide-sim"
"$build/tools/demo-seed/demo-seed" --log "${QVN_DEMO_LOG:-60}" "$root/demo/catalog.txt" "$demo/apps" "$demo/data"
cat >"$demo/QVN.INI" <<INI
[Preserved]
NewLog=N
CL_Command="$demo/ide-sim" --log "$demo/ide-sim.log"
FilePath=$demo/data/
RetainTags=1
INI

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: no display to open the window on; run it from a desktop session," >&2
  echo "      or under Xvfb: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

export QVN_PROFILE="$demo/profile.ini"
export QVN_DDE_DIR="$demo/dde"
cd "$demo"
exec "$build/src/app/qvn"

# shellcheck shell=bash
# The demo's folder, for scripts/run.sh and scripts/demo.sh, which source
# this file.
#
# The demo lives in a short folder of its own rather than in the checkout:
# the program keeps each data file's name, the data folder in front of it,
# in 64 characters and each application's folder in 80, so a checkout at a
# longer path could not hold the demo. The folder is QVN_DEMO_DIR when it is
# set, else qvn-demo in $XDG_RUNTIME_DIR, else /tmp/qvn-demo-<uid>.

# Prints the demo's folder; a relative QVN_DEMO_DIR is taken in the folder
# given.
demo_folder() {
  local dir
  if [ -n "${QVN_DEMO_DIR:-}" ]; then
    dir="$QVN_DEMO_DIR"
  elif [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    dir="$XDG_RUNTIME_DIR/qvn-demo"
  else
    dir="/tmp/qvn-demo-$(id -u)"
  fi
  case "$dir" in
    /*) ;;
    *) dir="$1/$dir" ;;
  esac
  while [ "${#dir}" -gt 1 ] && [ "${dir%/}" != "$dir" ]; do dir="${dir%/}"; done
  printf '%s\n' "$dir"
}

# Says what is wrong, and what to do, and fails when the demo's names would
# not fit with the demo in the folder given: its data files (the longest is
# TEMPFILE.TPS) in data/, its applications' folders, as the catalog given
# names them, in apps/. A folder short enough for those leaves the private
# sockets of the conversation in dde/ room enough too.
demo_folder_fits() {
  # Names count in bytes, as the program counts them.
  local LC_ALL=C
  local demo="$1" catalog="$2" kind folder longest=0
  while IFS='|' read -r kind _ folder _; do
    if [ "$kind" = app ] && [ "${#folder}" -gt "$longest" ]; then longest=${#folder}; fi
  done <"$catalog"
  local data_tail="/data/TEMPFILE.TPS"
  local most=$((64 - ${#data_tail}))
  # "/apps/", the longest folder and "/".
  local apps_most=$((80 - 7 - longest))
  if [ "$apps_most" -lt "$most" ]; then most=$apps_most; fi
  if [ "${#demo}" -gt "$most" ]; then
    echo "demo: the demo's folder would be $demo," >&2
    echo "      too long a name: the program keeps the names of its data files in 64 characters" >&2
    echo "      and its applications' folders in 80, so the demo's folder may have at most $most" >&2
    echo "      characters. Name a shorter one in QVN_DEMO_DIR, for example:" >&2
    echo "      QVN_DEMO_DIR=/tmp/qvn-demo $0" >&2
    return 1
  fi
}

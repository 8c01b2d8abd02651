#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (arguments go to the program).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/runbuild.sh"
"$root/scripts/build.sh" "$run_build_dir" "${run_build_options[@]}" -- "${run_build_targets[@]}"

# The program finds the tag library through its registration only: register the library just
# built, so that the program never picks up an older or a moved copy. Run as root, the tool
# registers it for all users, so a build made as root serves whoever starts the program; that
# holds also when there is no display here to start it on.
"$run_build_dir/platform/quenza-regsvr" /s "$run_build_dir/orvane/libOrvaneMP3.so"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Built $run_build_dir/mainwindow/QuenzaRen, but there is no display to show it on." >&2
    echo "Run this from a desktop session (or see scripts/screenshot.sh)." >&2
    exit 1
fi
exec "$run_build_dir/mainwindow/QuenzaRen" "$@"

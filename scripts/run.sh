#!/usr/bin/env bash
# Builds the project and starts the stand-in host with the purchase-request screen on the demo
# database (created on first use under build/demo/). Without a display it runs headless: it opens
# the screen, saves it as build/kelmo-host.png and quits. Extra arguments go to the host program
# (kelmo_host --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
mkdir -p "$build/demo"
host=("$build/host_app/kelmo_host" --db "$build/demo/kelmo-demo.db" --create-demo)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running headless."
  QT_QPA_PLATFORM=offscreen "${host[@]}" --screenshot "$build/kelmo-host.png" "$@"
else
  exec "${host[@]}" "$@"
fi

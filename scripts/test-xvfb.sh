#!/usr/bin/env bash
# Runs the test programs that show widgets once more on a real X server (Xvfb, Qt's xcb platform),
# where focus and activation behave as on a display, unlike Qt's offscreen platform. One test
# program at a time, on SQLite. Builds the tree first (build/, or $BUILD_DIR). Extra arguments go to
# every test program (e.g. --gtest_filter=...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

if [ -z "${KELMO_ON_XVFB:-}" ]; then
  "$root/scripts/build.sh"
  export KELMO_ON_XVFB=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24" bash "$0" "$@"
fi

# On the X server from here on.
export QT_QPA_PLATFORM=xcb
unset KELMO_TEST_ENGINE
failed=()
while read -r program; do
  [ -n "$program" ] || continue
  echo "== $(basename "$program")"
  if ! "$program" --gtest_brief=1 "$@"; then failed+=("$(basename "$program")"); fi
done <"$build/widget-tests.txt"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed on the X server: ${failed[*]}" >&2
  exit 1
fi

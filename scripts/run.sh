#!/usr/bin/env bash
# Builds the project and starts the main job.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ -x "$build/host_app/kelmo_host" ]; then
  exec "$build/host_app/kelmo_host" "$@"
fi
echo "Built: $build/src/libsolicitacao_compra.so"
echo "The stand-in host program is not built yet; once it is, this command opens the screen"
echo "\"Solicitação de Compra Usuário\" on the demo database."

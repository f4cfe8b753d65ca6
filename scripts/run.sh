#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: set DISPLAY (for example run under Xvfb) to see the window." >&2
  exit 1
fi
exec build/bin/orvane

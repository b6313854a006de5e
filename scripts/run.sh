#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its default
# data folder (DATA/ in the program folder build/bin/; the first start asks).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
exec "$here/build/bin/orvelan" "$@"

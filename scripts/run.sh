#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its default
# data folder (DATA/ in the program folder build/bin/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
if [ -x "$here/build/bin/orvelan" ]; then
  exec "$here/build/bin/orvelan" "$@"
fi
# Until the desktop program is part of the build, show what the data folder holds.
mkdir -p "$here/build/bin/DATA"
exec "$here/build/bin/orvelanctl" info --data "$here/build/bin/DATA"

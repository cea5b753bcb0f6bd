#!/usr/bin/env bash
# Builds the page (scripts/build-web.sh) and serves it on 127.0.0.1; open the
# address it prints in a browser. PORT chooses the port (default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
port=${PORT:-8080}
echo "Open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)."
exec python3 scripts/serve-web.py build-web "$port"

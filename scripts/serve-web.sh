#!/usr/bin/env bash
# Serves the browser build (build/web, from scripts/web.sh) as a web server should: the .br or .gz
# beside each file sent with its Content-Encoding, hashed file names cached for a year, the page
# and its service worker checked on every visit (web/serve.mjs). A phone on the same network can
# open it with HOST 0.0.0.0; the service worker (the offline second visit) needs localhost or HTTPS.
# Usage: scripts/serve-web.sh [PORT] [HOST] [BUILD_WEB_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec node "$root/web/serve.mjs" "${3:-${HELI_WEB_OUT:-$root/build/web}}" "${1:-8080}" "${2:-127.0.0.1}"

#!/usr/bin/env bash
# Starts the fake Skyrandel web service for the demo on http://127.0.0.1:PORT
# (default 8765) with the sample data in build/sample-data (written when
# missing). Sign in as demo@example.com with the password demo. Point the
# program at it with "build/bin/forecastdesk -install-settings tools/demo-install.xml".
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8765}"
data="build/sample-data"
if [ ! -f "$data/manifest.json" ]; then
  python3 tools/sk_sample_data.py --out "$data"
fi
exec python3 tools/fake_skyrandel.py serve --port "$port" --data "$data" \
  --config "$data/service-config.json" --log "$data/service-requests.log"

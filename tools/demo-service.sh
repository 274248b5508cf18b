#!/usr/bin/env bash
# Starts the fake Skyrandel web service for the demo on http://127.0.0.1:PORT
# (default 8765) with the sample data in build/sample-data (written when
# missing, with the real coast and towns of Debian's Natural Earth shapefiles
# when libmagics++-data is installed). Sign in as demo@example.com with the password demo. Point the
# program at it with "build/bin/forecastdesk -install-settings tools/demo-install.xml".
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8765}"
data="build/sample-data"
natural_earth=/usr/share/magics/10m/ne_10m_land.shp
if [ ! -f "$data/manifest.json" ] ||
   { [ -f "$natural_earth" ] && ! grep -q '"coast": "natural-earth"' "$data/manifest.json"; }; then
  python3 tools/sk_sample_data.py --out "$data" --natural-earth auto
fi
exec python3 tools/fake_skyrandel.py serve --port "$port" --data "$data" \
  --config "$data/service-config.json" --log "$data/service-requests.log"

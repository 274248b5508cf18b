#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it against the
# local demo service: tools/fake_skyrandel.py with the sample data, on
# 127.0.0.1 (port 8765, or FORECASTDESK_DEMO_PORT). JOBS sets the build's
# parallel jobs (default: all cores). Sign in as demo@example.com with the
# password demo. The service runs until the program has closed, and with it
# the program it started again after Clear Cache. build/bin/forecastdesk
# started on its own uses the installation's service address
# (build/Resources/install.xml).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
port="${FORECASTDESK_DEMO_PORT:-8765}"
if python3 - "$port" <<'PY'
import socket, sys
s = socket.socket()
# As the service binds: a port left in TIME_WAIT by an earlier run is free.
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(0)
sys.exit(1)
PY
then
  echo "Port $port on 127.0.0.1 is taken; set FORECASTDESK_DEMO_PORT to a free port." >&2
  exit 1
fi

# The demo's installation settings, pointing at the port chosen: a file per
# port, so a start refused because a copy already runs leaves the file that
# copy reads again when it restarts itself (Clear Cache) as it was.
mkdir -p build
settings="build/demo-install-${port}.xml"
sed "s#http://127.0.0.1:8765#http://127.0.0.1:${port}#" tools/demo-install.xml > "$settings"

# The service writes its sample data while the program builds.
bash tools/demo-service.sh "$port" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT INT TERM

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "${JOBS:-$(nproc)}" --target forecastdesk

# Wait until the service answers (the sample data is written on first use).
python3 - "$port" <<'PY'
import sys, time, urllib.request
url = "http://127.0.0.1:%s/viewer/getversion" % sys.argv[1]
for _ in range(600):
    try:
        urllib.request.urlopen(url, timeout=1).read()
        sys.exit(0)
    except Exception:
        time.sleep(0.2)
sys.exit("The demo service did not start on " + url)
PY

echo "Demo service on http://127.0.0.1:${port}; sign in as demo@example.com / demo"
# The program restarts itself (Menu, Clear Cache) as a detached process, so
# the program started here may end while the user goes on in its successor.
# The keeper returns when the program and the program it started again have
# ended; what else the program started (a browser opened from a link) is
# neither waited for nor stopped. The service is stopped after that.
python3 tools/program_keeper.py build/bin/forecastdesk -install-settings "$settings" "$@"

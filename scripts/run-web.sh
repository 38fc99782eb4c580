#!/usr/bin/env bash
# Builds the web page and serves it on this machine alone: http://127.0.0.1:8000/, or the
# next free port above it; there the service worker keeps the page for offline use.
# build/web/site/index.html also works opened from disk, as does the single file
# build/web/dist/carpet.html.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web
exec /usr/bin/python3 - build/web/site <<'PY'
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
for port in range(8000, 8100):
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        break
    except OSError:
        continue
else:
    sys.exit("run-web: no free port from 8000 to 8099")
print(f"run-web: the page is at http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY

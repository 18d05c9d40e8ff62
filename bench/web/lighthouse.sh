#!/usr/bin/env bash
# Lighthouse's mobile audit of the built site (bench/web/lighthouse.mjs): installs Lighthouse from
# bench/web/package-lock.json when it is missing, then prints the four scores, the failing audits
# and the installability checks. Needs build-web/site (scripts/web/build.sh).
#   bench/web/lighthouse.sh [SITE_DIR] [RUNS]      (defaults build-web/site, 1)
set -euo pipefail
site="$(realpath "${1:-$(dirname "$0")/../../build-web/site}")"
cd "$(dirname "$0")"
if ! npm ls --silent >/dev/null 2>&1; then npm ci --no-audit --no-fund --silent; fi
export CHROME_PATH="${CHROME_PATH:-/usr/bin/chromium}"
exec node lighthouse.mjs "$site" "${2:-1}"

#!/usr/bin/env bash
# The browser build's test: builds the site (the libraries come from the machine's cache after
# the first run), installs the test's node modules from tests/web/package-lock.json, and plays the
# game in headless Chromium (tests/web/play_test.js; tests/web/online_test.js with a services server).
# Screenshots land in tests/web/out/.
set -euo pipefail
cd "$(dirname "$0")/../.."
JOBS="${JOBS:-$(nproc)}" scripts/web/build.sh
# npm's own error is shown (a registry it cannot reach, a certificate it does not trust), and
# what failed is named: a quiet install that fails would end the run with no word of why.
if ! (cd tests/web && npm ls --silent >/dev/null 2>&1); then
  if ! (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); then
    echo "web test: installing the test's node modules failed (npm ci in tests/web, above)" >&2
    exit 1
  fi
fi
node tests/web/play_test.js build-web/site tests/web/out
node tests/web/online_test.js build-web/site tests/web/out

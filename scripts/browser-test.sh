#!/usr/bin/env bash
# Opens a document base that the program writes in headless Chromium and
# uses it as a reader would (tests/browser/). Installs what it needs when it
# is missing: Debian's chromium and Node.js with apt, playwright-core from
# the lock file with npm. Builds the program into build/ (BUILD_DIR) if
# needed; the screenshots land in build/browser-artifacts/.
#
# When a package cannot be had, it says so in one line and ends with
# success: the other tests do not depend on these.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
chromium="${CHROMIUM:-/usr/bin/chromium}"
tests="$root/tests/browser"

skip() {
  echo "browser tests skipped: $1"
  exit 0
}

sudo=""
[[ "$(id -u)" -eq 0 ]] || sudo="sudo"
apt_updated=0
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  if [[ $apt_updated -eq 0 ]]; then
    $sudo apt-get update -q >/dev/null || return 1
    apt_updated=1
  fi
  $sudo apt-get install -y -q "$@" >/dev/null
}

if [[ ! -x "$chromium" ]]; then
  apt_install chromium || skip "Debian's chromium package cannot be installed"
  [[ -x "$chromium" ]] || skip "no browser at $chromium"
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt_install nodejs npm || skip "Node.js and npm cannot be installed"
fi
if [[ ! -d "$tests/node_modules/playwright-core" ]]; then
  (cd "$tests" && npm ci --no-audit --no-fund >/dev/null) ||
    skip "playwright-core cannot be installed from the npm registry"
fi

"$root/scripts/ensure-build-tools.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target docbase -j "$(nproc)"

# The program and the settings it was built with.
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
module="$(setting DOCBASE_MODULE_NAME)"
export DOCBASE_PROGRAM="$build/${module%???}exe"
export DOCBASE_INFO_ADDRESS="$(setting DOCBASE_INFO_ADDRESS)"
export DOCBASE_SEARCH_ENGINE="$(setting DOCBASE_SEARCH_ENGINE_URL)"
export DOCBASE_ARTIFACTS="$build/browser-artifacts"
export CHROMIUM="$chromium"

cd "$tests"
node --test --test-reporter=spec document_base.test.mjs
echo "Screenshots: $DOCBASE_ARTIFACTS"

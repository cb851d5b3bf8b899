#!/usr/bin/env bash
# Builds the program and every test, then runs all tests.
#
#   scripts/test.sh                          build/ with the default settings
#   BUILD_DIR=build-asan scripts/test.sh -DDOCBASE_SANITIZE=ON
#
# Further arguments go to cmake when it configures.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"

"$root/scripts/ensure-build-tools.sh" --tests
cmake -S "$root" -B "$build" -G Ninja -DDOCBASE_TESTS=ON "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

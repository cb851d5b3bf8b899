#!/usr/bin/env bash
# Builds docbase, installs it into out/install and runs it on the texts in
# samples/: `docbase build samples -o out/site`.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/ensure-build-tools.sh"
cmake -S "$root" -B "$build" -G Ninja -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$build" --target docbase docbase_command -j "$(nproc)"
cmake --install "$build" --prefix "$root/out/install" >/dev/null

cd "$root"
out/install/bin/docbase build samples -o out/site

echo
echo "Open out/site/index.htm in a web browser to start."
echo "docbase and the classic program are installed in out/install/bin."

#!/usr/bin/env bash
# Builds the program and runs it unattended on the texts in samples/.
#
# The run directory's path holds "batch_runfold" and "auto_mode_", so the
# program answers its confirmation prompts by itself; standard input is a
# pipe that gives the destination address and then ends.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
run="$root/out/batch_runfold_auto_mode_samples"

"$root/scripts/ensure-build-tools.sh"
cmake -S "$root" -B "$build" -G Ninja -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$build" --target docbase -j "$(nproc)"

# The executable is named after the module name, its extension made "exe".
module="$(sed -n 's/^DOCBASE_MODULE_NAME:STRING=//p' "$build/CMakeCache.txt")"
program="${module%???}exe"

rm -rf "$run"
mkdir -p "$run/txt_in"
cp "$build/$program" "$run/"
cp "$root"/samples/*.txt "$run/txt_in/"

cd "$run"
printf 'www.example.org\n' | "./$program"

echo
echo "Document base: $run/htm_out"
echo "Open $run/htm_out/index.htm in a web browser to start."

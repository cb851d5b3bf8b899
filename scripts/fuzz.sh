#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from its seed
# corpus (fuzz/corpus/<target>). Any finding (a failed property, a crash, a
# sanitizer report, a hang, a leak) fails the script; the input that caused
# it is kept in the build directory's findings/ folder.
#
#   scripts/fuzz.sh                    30 seconds per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh   longer runs
#   scripts/fuzz.sh word_scan          one target
#
# A finding is replayed by running the target on its file:
#   build-fuzz/fuzz/word_scan_fuzz build-fuzz/findings/word_scan-crash-...
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
[[ "$build" = /* ]] || build="$root/$build"
seconds="${FUZZ_SECONDS:-30}"
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(record_reader line_reader word_scan safe_names)

"$root/scripts/ensure-build-tools.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DDOCBASE_FUZZ=ON -DDOCBASE_SANITIZE=ON -DDOCBASE_TESTS=OFF
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

findings="$build/findings"
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
  # Texts and pages need room for fields and words past 4096 bytes.
  max_len=16384
  [[ "$target" == safe_names ]] && max_len=512
  # New inputs go to a scratch folder, never into the seed corpus.
  scratch="$(mktemp -d)"
  echo "== $target: $seconds s"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$scratch" "$root/fuzz/corpus/$target"; then
    failed+=("$target")
  fi
  rm -rf "$scratch"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
echo "fuzzing found nothing in: ${targets[*]}"

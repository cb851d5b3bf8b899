#!/usr/bin/env bash
# Benchmarks the program on generated collections of 1, 4, 16 and 64 MB, side by
# side with Pagefind indexing the same texts and with a plain copy of the
# program's htm_out, and prints a table of the results.
#
#   scripts/bench.sh
#
# Settings (environment): BENCH_SIZES ("1 4 16 64", MB of 10^6 bytes),
# BENCH_FILES (40 files per collection), BENCH_SEED (1), BENCH_JOBS (the
# program's DOCBASE_JOBS; unset, the program picks), BENCH_KEEP=1 keeps
# the run directories under out/bench/ (they are removed size by size
# otherwise: a run of the file-based program needs gigabytes).
#
# Each command runs twice: once for wall time and peak resident memory, once
# with a sampler that walks its directory every 50 ms for the peak disk use
# (walking slows the command, so that run's time is not reported).
# This is no test: it is never run by CI.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
work="$root/out/bench"
read -r -a sizes <<<"${BENCH_SIZES:-1 4 16 64}"
[[ -n "${BENCH_JOBS:-}" ]] && export DOCBASE_JOBS="$BENCH_JOBS"
files="${BENCH_FILES:-40}"
seed="${BENCH_SEED:-1}"
pagefind_version="1.6.0"

sudo=""
[[ "$(id -u)" -ne 0 ]] && sudo="sudo"
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update >/dev/null
  $sudo apt-get install -y "$@" >/dev/null
}

# The program in a Release build of its own, and the benchmark's tools.
"$root/scripts/ensure-build-tools.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOCBASE_TESTS=OFF >/dev/null
cmake --build "$build" --target docbase make_collection bench_measure -j "$(nproc)" >/dev/null
module="$(sed -n 's/^DOCBASE_MODULE_NAME:STRING=//p' "$build/CMakeCache.txt")"
program="${module%???}exe"
make_collection="$build/bench/make_collection"
measure="$build/bench/bench_measure"

# Pagefind from npm, cached under out/bench; its native binary is run
# directly, so that the node wrapper's start-up is not counted.
command -v npm >/dev/null 2>&1 || apt_install npm
npm_cache="$work/pagefind-$pagefind_version"
if [[ ! -d "$npm_cache/node_modules/pagefind" ]]; then
  mkdir -p "$npm_cache"
  npm install --prefix "$npm_cache" --no-audit --no-fund --loglevel=error "pagefind@$pagefind_version" >/dev/null
fi
pagefind="$(find "$npm_cache/node_modules/@pagefind" -path '*/bin/*' -type f -perm -u+x \
  \( -name pagefind_extended -o -name pagefind \) 2>/dev/null | sort | head -n 1)"
[[ -n "$pagefind" ]] || pagefind="$npm_cache/node_modules/.bin/pagefind"

# Sum of the file sizes below a folder.
bytes_below() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
# One field of a bench_measure report.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
# Runs bench_measure and stops the benchmark when the command failed. The
# disk first takes what earlier commands wrote, so that no command waits on
# another's writing.
measured() {
  local report
  sync
  report="$("$measure" "$@")"
  if [[ "$(field exit "$report")" != 0 ]]; then
    echo "bench: command failed ($report): ${*}" >&2
    exit 1
  fi
  printf '%s\n' "$report"
}

mkdir -p "$work"
machine="$(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1),"
machine+=" $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM,"
machine+=" $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r),"
machine+=" $(df -T "$work" | awk 'NR == 2 { print $2 }') disk; $(g++ --version | head -n 1)"
# Other work on the machine slows every command: the load is part of the result.
load() { cut -d ' ' -f 1-3 /proc/loadavg; }
load_at_start="$(load)"

results="$work/results.md"
rows=()
ratios=()
previous_wall=""
for size in "${sizes[@]}"; do
  tag="${size}mb"
  echo "== $size MB: generating $files files" >&2
  collection="$work/collection_$tag"
  rm -rf "$collection"
  "$make_collection" "$size" "$files" "$seed" "$collection" >&2
  input_bytes="$(bytes_below "$collection")"

  # The program, unattended: the marker strings in its directory's path
  # answer its questions, and standard input gives an empty destination.
  run="$work/batch_runfold_auto_mode_$tag"
  prepare_run() {
    rm -rf "$run"
    mkdir -p "$run/txt_in"
    cp "$build/$program" "$run/"
    cp "$collection"/* "$run/txt_in/"
  }
  # Pagefind on the same texts, each in a minimal HTML page around <pre>,
  # unescaped, as the program's own source pages hold them.
  site="$work/site_$tag"
  rm -rf "$site"
  mkdir -p "$site"
  for text in "$collection"/*.txt; do
    name="$(basename "$text" .txt)"
    {
      printf '<!DOCTYPE html>\n<html lang="en">\n<head><meta charset="utf-8"><title>%s</title></head>\n' "$name"
      printf '<body><pre>\n'
      cat "$text"
      printf '</pre></body>\n</html>\n'
    } >"$site/$name.html"
  done
  copy="$work/copy_$tag"

  echo "== $size MB: timed runs (program, Pagefind, copy)" >&2
  prepare_run
  program_run="$(printf '\n' | measured --cd "$run" --log "$work/program_$tag.log" -- "./$program")"
  [[ -f "$run/htm_out/index.htm" ]] || { echo "bench: no htm_out/index.htm in $run" >&2; exit 1; }
  htm_bytes="$(bytes_below "$run/htm_out")"
  pagefind_run="$(measured --log "$work/pagefind_$tag.log" -- "$pagefind" --site "$site")"
  pagefind_bytes="$(bytes_below "$site/pagefind")"
  # The copy reads htm_out from the page cache, so that it measures the
  # writing of its bytes once: the program writes its large pages past the
  # cache, and they would otherwise be read back from the disk.
  find "$run/htm_out" -type f -exec cat {} + >/dev/null
  rm -rf "$copy"
  mkdir -p "$copy"
  copy_run="$(measured -- cp -r "$run/htm_out" "$copy/")"

  echo "== $size MB: disk use runs" >&2
  prepare_run
  program_disk="$(printf '\n' | measured --cd "$run" --log "$work/program_disk_$tag.log" --disk "$run" -- "./$program")"
  rm -rf "$site/pagefind"
  pagefind_disk="$(measured --log "$work/pagefind_disk_$tag.log" --disk "$site" -- "$pagefind" --site "$site")"
  rm -rf "$copy"
  mkdir -p "$copy"
  copy_disk="$(measured --disk "$copy" -- cp -r "$run/htm_out" "$copy/")"

  if [[ "${BENCH_KEEP:-0}" != 1 ]]; then
    rm -rf "$run" "$copy" "$site"
  fi

  row() {  # name, timed report, disk report, output bytes
    awk -v size="$size" -v name="$1" -v input="$input_bytes" -v out="$4" -v threads="$(field threads "$2")" \
      -v wall="$(field wall_s "$2")" -v cpu="$(field cpu_s "$2")" -v rss="$(field maxrss_kib "$2")" -v disk="$(field peak_disk_bytes "$3")" \
      'BEGIN { printf "| %s MB | %s | %s | %.2f | %.2f | %.2f | %.3f | %.1f | %.1f | %.1f |\n",
               size, name, threads, wall, input / 1e6 / wall, cpu, cpu / (input / 1e6), rss / 1024, disk / 1e6, out / 1e6 }'
  }
  rows+=("$(row program "$program_run" "$program_disk" "$htm_bytes")")
  rows+=("$(row "Pagefind $pagefind_version" "$pagefind_run" "$pagefind_disk" "$pagefind_bytes")")
  rows+=("$(row "copy of htm_out" "$copy_run" "$copy_disk" "$htm_bytes")")
  wall="$(field wall_s "$program_run")"
  ratios+=("$(awk -v size="$size" -v w="$wall" -v pw="$(field wall_s "$pagefind_run")" -v cw="$(field wall_s "$copy_run")" \
    -v r="$(field maxrss_kib "$program_run")" -v pr="$(field maxrss_kib "$pagefind_run")" \
    -v d="$(field peak_disk_bytes "$program_disk")" -v h="$htm_bytes" -v prev="$previous_wall" \
    'BEGIN { printf "| %s MB | %.2f | %.1f | %.2f | %.2f | %s |\n", size, w / pw, w / cw, r / pr, d / h,
             prev == "" ? "" : sprintf("%.2f", w / prev) }')")
  previous_wall="$wall"
done

{
  echo "Machine: $machine."
  echo
  echo "Load average (1, 5, 15 min): $load_at_start at the start, $(load) at the end."
  echo
  echo "Collections: $files files each, seed $seed (bench/make_collection.cc); one run of each command."
  echo
  echo "| input | run | threads | wall s | MB/s | CPU s | CPU s per input MB | peak RSS MiB | peak disk MB | output MB |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "| input | program/Pagefind wall | program/copy wall | program/Pagefind RSS | program peak disk / htm_out | program wall / previous size |"
  echo "|---|---:|---:|---:|---:|---:|"
  printf '%s\n' "${ratios[@]}"
} | tee "$results"
echo >&2
echo "Table saved in $results" >&2

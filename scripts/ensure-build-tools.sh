#!/usr/bin/env bash
# Installs the build tools from the distribution's packages when one is
# missing; does nothing on a machine that has them.
#
#   ensure-build-tools.sh            cmake, ninja and g++
#   ensure-build-tools.sh --tests    and GoogleTest
#   ensure-build-tools.sh --fuzz     and clang with its libFuzzer runtime
set -euo pipefail

sudo=""
if [[ "$(id -u)" -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
apt_update_once() {
  [[ $updated -eq 1 ]] || $sudo apt-get update
  updated=1
}
apt_install() {
  apt_update_once
  $sudo apt-get install -y "$@"
}

missing=0
command -v cmake >/dev/null 2>&1 || missing=1
command -v ninja >/dev/null 2>&1 || missing=1
command -v g++ >/dev/null 2>&1 || missing=1
if [[ "${1:-}" == "--tests" && ! -f /usr/include/gtest/gtest.h ]]; then
  missing=1
fi
[[ $missing -eq 0 ]] || apt_install cmake ninja-build g++ libgtest-dev

if [[ "${1:-}" == "--fuzz" ]]; then
  command -v clang++ >/dev/null 2>&1 || apt_install clang
  # libFuzzer and the sanitizer runtimes for clang come in a package of
  # their own, named after clang's major version.
  runtime="libclang_rt.fuzzer-$(uname -m).a"
  if [[ ! -f "$(clang++ -print-file-name="$runtime")" ]]; then
    major="$(clang++ -dumpversion)"
    major="${major%%.*}"
    package="libclang-rt-$major-dev"
    apt_update_once
    candidate="$(apt-cache policy "$package" | sed -n 's/^ *Candidate: //p')"
    if [[ -z "$candidate" || "$candidate" == "(none)" ]]; then
      echo "no package $package for clang $major's libFuzzer runtime" >&2
      exit 1
    fi
    apt_install "$package"
  fi
fi

#!/usr/bin/env bash
# Installs the build tools from the distribution's packages when one is
# missing; does nothing on a machine that has them. With --tests, GoogleTest
# is needed as well.
set -euo pipefail

missing=0
command -v cmake >/dev/null 2>&1 || missing=1
command -v ninja >/dev/null 2>&1 || missing=1
command -v g++ >/dev/null 2>&1 || missing=1
if [[ "${1:-}" == "--tests" && ! -f /usr/include/gtest/gtest.h ]]; then
  missing=1
fi
[[ $missing -eq 0 ]] && exit 0

sudo=""
if [[ "$(id -u)" -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y cmake ninja-build g++ libgtest-dev

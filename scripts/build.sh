#!/usr/bin/env bash
# Configures (once) and builds everything into build/; the program folder is
# build/bin/. With --sanitize, the same into build-asan/ with AddressSanitizer
# and UndefinedBehaviorSanitizer; with --tsan, into build-tsan/ with
# ThreadSanitizer and without the windows (Debian's Qt isn't built with it,
# so a window under it reports Qt's own hand-offs).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=()
case "${1:-}" in
  --sanitize)
    dir=build-asan
    options=(-DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_BENCH=OFF)
    ;;
  --tsan)
    dir=build-tsan
    options=(-DQUORVANE_TSAN=ON -DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_FUZZ=OFF
             -DQUORVANE_BUILD_GUI=OFF)
    ;;
esac
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja "${options[@]}"
fi
cmake --build "$dir"

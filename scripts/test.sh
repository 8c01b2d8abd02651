#!/usr/bin/env bash
# Installs what is missing, builds the program as scripts/run.sh does, then builds and runs the
# whole test suite twice: a normal build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any finding fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== The program as the README's run command builds it"
# First, so that a unit that compiles only on its own (two files' local names that clash in one
# unit, say) fails the test command as it would fail the run command.
source "$root/scripts/runbuild.sh"
"$root/scripts/build.sh" "$run_build_dir" "${run_build_options[@]}" -- "${run_build_targets[@]}"

echo "== Test build"
# One unit per source file, so that each file is compiled on its own, with every test and
# benchmark, warnings as errors.
"$root/scripts/build.sh" "$root/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENZA_WERROR=ON -DQUENZA_UNITY_BUILD=OFF
ctest --test-dir "$root/build-tests" --output-on-failure --parallel "$jobs"

echo "== The benchmarks still run (300 files, one round; their figures are not judged here)"
bash "$root/bench/bench_all.sh" "$root/build-tests" 300 1

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUENZA_SANITIZE=ON \
    -DQUENZA_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs"

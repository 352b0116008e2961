#!/bin/sh
# Runs every fuzz target (tests/fuzz/*_fuzz.cpp) under libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer for SECONDS each (default 60), one after the other, starting from its
# seed corpus in tests/fuzz/corpus/<target>/, which it only reads. Needs clang with libFuzzer.
#
# Builds into build-fuzz/. What a run finds stays in build-fuzz/fuzz/<target>/: corpus/ (inputs
# that reached new code), crashes/ (inputs that crashed or broke a property) and log. A crash
# belongs in the seed corpus once mended, so that the replay under CTest keeps it from coming back.
# Exits 1 when any target crashed.
set -eu

seconds=${1:-60}
case $seconds in
    '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is not installed, so nothing was fuzzed (Debian: apt-get install clang)" >&2
    exit 1
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
    echo "fuzz.sh: this clang++ cannot build libFuzzer targets, so nothing was fuzzed:" >&2
    cat "$probe/log" >&2
    exit 1
fi

launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQINGLAN_FUZZ=ON $launcher >"$probe/configure.log" || { cat "$probe/configure.log" >&2; exit 1; }
cmake --build "$build" -j2 --target fuzz_targets

# The preferences target writes and syncs a file for every input: on a memory file system that
# costs microseconds instead of a disk's milliseconds.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

crashed=0
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    work=$build/fuzz/$name
    mkdir -p "$work/corpus" "$work/crashes"
    echo "fuzzing $name for $seconds s ..."
    status=0
    "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/crashes/" "$work/corpus" "$root/tests/fuzz/corpus/$name" >"$work/log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n 1)
    found=$(find "$work/crashes" -type f | wc -l)
    inputs=$(find "$work/corpus" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
        crashed=1
        echo "  $name: CRASHED (exit $status) after ${runs:-?} runs; inputs in $work/crashes/, log in $work/log"
    else
        echo "  $name: ${runs:-?} runs (${speed:-?}/s), no crash; $inputs inputs in $work/corpus/"
    fi
done
exit $crashed

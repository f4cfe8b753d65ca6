#!/usr/bin/env bash
# Installs what is missing, builds, checks the format, starts one virtual X
# server and one JACK server (dummy driver) for the whole run, runs every
# test, then builds once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there. Stops what it started;
# exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh || exit 1

status=0
fail() {
  echo "FAILED: $1" >&2
  status=1
}

scripts/format-check.sh || fail "format check"

pids=()
stop_services() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${configdir:-}" ] && rm -rf "$configdir"
}
trap stop_services EXIT

# A virtual display of our own, on the first free number.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
if [ ! -s "$displayfile" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$displayfile")"
rm -f "$displayfile"
export LIBGL_ALWAYS_SOFTWARE=1

# The programs the tests start write their settings (the file choosers'
# folders) where the user's settings are: a folder of the run's own, so that
# a run never changes the settings of whoever runs it.
configdir=$(mktemp -d)
export XDG_CONFIG_HOME="$configdir"
# GTK's file chooser keeps its own settings through GSettings; with no
# session bus, each write tried to start one (dbus-launch, not installed)
# from the program's main thread, printing a warning each time, in runs
# where a timing test then saw a send late. Settings in memory make no try.
export GSETTINGS_BACKEND=memory

# JACK with its dummy driver: the MIDI ports of machines without an ALSA
# sequencer. Without realtime scheduling, on a loaded machine or under a
# sanitizer, a client is often late for its period, and a late client loses
# or repeats the period's MIDI events; long periods (85 ms) give the clients
# the time.
export JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="orvane-test-$$"
jackd --no-realtime -d dummy -r 48000 -p 4096 >/tmp/orvane-jackd-$$.log 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || echo "warning: JACK did not start; MIDI tests will find no ports" >&2

jobs=$(nproc)

# CI trees carry line tables only (-g1): enough for the sanitizers' reports,
# and a third less to compile and link than full debug information. The
# sanitizer trees build at -O1, the optimisation the sanitizers are made for:
# at -O2 their instrumentation doubles the compile time again.
plain_flags="-O2 -g1 -DNDEBUG"
sanitizer_flags="-O1 -g1 -DNDEBUG"

if scripts/build.sh build "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$plain_flags"; then
  # Each test program keeps its autosaves in a state folder of its own
  # below the tree; one left by a program a failed run ended would offer
  # its recovery to the next run's program.
  rm -rf build/test-state
  (cd build && ctest --output-on-failure -j "$jobs" --timeout 600) || fail "tests"
else
  fail "build"
fi

# Every benchmark program once, with as few iterations as each allows, so
# that a crash on the way out (after the results are written) fails the run.
# Left out as too slow for this (each a minute or more on two cores): the
# analysis of ten minutes of sound (analysis_bench), the Interpolate map
# above 5 points (nni_bench), the timed loading of the 30-module set
# (setfile_bench, whose saving benchmark still loads that set once), the
# hour-long gestures (gesture_bench), the Concatenate corpus drawn and
# rebuilt at 100,000 units (cbcs_bench), the Draw pages beside their whole
# redraw (rgb_bench), the 300-module autosaves (autosave_bench) and all but
# the page view of the twelve Interpolate modules (nni_app_bench).
for bench in build/bin/*_bench; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  case "$name" in
    analysis_bench) filter=LayOut ;;
    nni_bench) filter=/5/ ;;
    setfile_bench) filter=Save ;;
    gesture_bench) filter='Frame.*/600|Select|Store' ;;
    cbcs_bench) filter='RadiusSearch|MaxUnits|/1000' ;;
    rgb_bench) filter='ComputeOutput|UpdateActive' ;;
    autosave_bench) filter=ThirtyInterpolate ;;
    nni_app_bench) filter=SinglePageView ;;
    *) filter=. ;;
  esac
  (cd build/bin && "./$name" --benchmark_min_time=0.01 --benchmark_filter="$filter" >/dev/null) ||
    fail "$name (exit status $?)"
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The leak checker stops every thread of a process at its exit to read their
# stacks and thread-local storage. The software GL driver's rasterizer threads
# (one per CPU) and its shader-cache thread make most of them; here they are
# left out, the driver drawing on the calling thread.
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
# Its tracer crashes now and then ("Tracer caught signal 11"), most often in
# a process that opens many windows, even with only the main thread left:
# running the set-file tests 100 times in one process each, it crashed in
# about one run of twenty, and never with thread-local storage left out of
# what it reads. A pointer held only there is then reported as a leak, not
# hidden.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Left out here, having run in the plain tree: the analysis program's tests
# (Python, nothing of ours instrumented) and the statistical accuracy test of
# the Interpolate map, whose code paths the map's own tests run here too.
if scripts/build.sh build-sanitize -DORVANE_SANITIZE=ON -DORVANE_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitizer_flags"; then
  rm -rf build-sanitize/test-state
  (cd build-sanitize && ctest --output-on-failure -j "$jobs" --timeout 900 \
    -LE analysis -E '^NNIAccuracy[.]') || fail "tests under the sanitizers"
else
  fail "sanitizer build"
fi

# ThreadSanitizer, on the tests of the other threads only: MIDI and OSC
# (their listening and callback threads) and the application's routing (the
# MIDI thread queueing while passes run). Only their targets are built, so
# ctest runs only their labels and names (the other tests would count as not
# built).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
tsan_targets=(toolkit_midi_tests toolkit_midi_close_tests toolkit_osc_tests app_routing_tests)
# The OSCQuery server's thread against the namespace written beside it.
tsan_targets+=(app_oscquery_server_tests)
if cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TSAN=ON -DORVANE_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitizer_flags" >/dev/null &&
  cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"; then
  (cd build-tsan && ctest -L 'midi|osc' --output-on-failure -j "$jobs" --timeout 900) ||
    fail "MIDI and OSC tests under ThreadSanitizer"
  (cd build-tsan && ctest -R '^Routing[.]' --output-on-failure -j "$jobs" --timeout 900) ||
    fail "routing tests under ThreadSanitizer"
  (cd build-tsan && ctest -R '^OscQueryServer[.]' --output-on-failure -j "$jobs" --timeout 900) ||
    fail "OSCQuery server tests under ThreadSanitizer"
else
  fail "ThreadSanitizer build"
fi

[ $status -eq 0 ] && echo "All checks passed."
exit $status

#!/usr/bin/env bash
# Measures the real program on the mixed measuring set (bench/mixed-set.py)
# in each view: the graph view, the grid view and the page of each module
# kind, 8 seconds each, with both gestures playing. Prints, per view, the
# frames a second and the median and 95th percentile of the frame times read
# from the program's frame log.
#
#     bench/mixed-set-views.sh PROGRAM [SECONDS]
#
# Needs a display (DISPLAY, e.g. Xvfb's), xdotool and oscsend (liblo-tools).
# With KEEP=1 the set and the frame log stay in their temporary folder, and
# the view marks and the log's first and last lines are printed.
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

port=47700
python3 "$here/mixed-set.py" "$work" "$port" >/dev/null
(cd "$(dirname "$program")" &&
  ORVANE_FRAME_LOG="$work/frames.txt" exec "$program" --no-intro "$work/mixed.vrk" \
    >"$work/out.txt" 2>&1) &
pid=$!
# The window, once the set is in.
for _ in $(seq 100); do
  window=$(xdotool search --name "Orvane - mixed" 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "${window:-}" ] || { echo "the program did not open the set" >&2; cat "$work/out.txt" >&2; exit 1; }
sleep 2
for g in 1 2; do oscsend localhost "$port" "/gesture/$g/transport/play" f 1; done
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')

start=$(date +%s.%N)
marks=()
mark() { marks+=("$1 $(echo "$(date +%s.%N) - $start" | bc)"); }
key() { xdotool key --window "$window" "$1"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

mark graph
sleep "$seconds"
# The grid view's icon stands in the bottom right corner.
click $((width - 35)) $((height - 35))
mark grid
sleep "$seconds"
key Escape
sleep 0.5
# The first module's node, double-clicked, opens its page; Tab goes on to
# the next module, two of each kind in the set's order.
xdotool mousemove --window "$window" $((width / 10 + 40)) $((height * 3 / 10 + 15)) \
  click --repeat 2 --delay 80 1
for kind in interpolate concatenate trigger draw gesture noise; do
  mark "$kind"
  sleep "$seconds"
  key Tab
  key Tab
done
mark end
kill "$pid"
wait "$pid" 2>/dev/null || true

if [ -n "${KEEP:-}" ]; then
  echo "kept $work"
  printf "%s\n" "${marks[@]}"
  head -n2 "$work/frames.txt"
  tail -n2 "$work/frames.txt"
fi
python3 - "$work/frames.txt" "${marks[@]}" <<'EOF'
import statistics, sys
frames_path = sys.argv[1]
marks = [m.split() for m in sys.argv[2:]]
rows = []
for line in open(frames_path):
    parts = line.split()
    if len(parts) >= 4:
        rows.append((float(parts[0]) / 1000.0, float(parts[1]), parts[3]))
# The log's times are from the program's start, the marks from the
# measuring's: the last mark is when the program was stopped, which the
# log's last line is close to. The first second of each view is left out.
offset = rows[-1][0] - float(marks[-1][1])
for (name, begin), (_, end) in zip(marks, marks[1:]):
    b, e = float(begin) + offset + 1.0, float(end) + offset
    times = sorted(ms for t, ms, _ in rows if b <= t < e)
    slowest = statistics.mode([m for t, _, m in rows if b <= t < e] or ["-"])
    if not times:
        print(f"{name:12s} no frames")
        continue
    fps = len(times) / (e - b)
    p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
    print(f"{name:12s} {fps:5.1f} fps  median {statistics.median(times):6.1f} ms  p95 {p95:6.1f} ms  (slowest module most often: {slowest})")
EOF

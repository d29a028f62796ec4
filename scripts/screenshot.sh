#!/bin/bash
# Takes screenshots of the main window under Xvfb: at start, after a search by location and after
# a search by postal code. The program runs from a folder laid out as a user installs it (the
# executable with data/ beside it).
# Usage: scripts/screenshot.sh [build-dir] [output-dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/screenshots}
display=:99
run=$(mktemp -d)
program=""
xvfb=""
# The program ends first (it removes its cache folder on SIGTERM), then the X server.
finish() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$run"
}
trap finish EXIT

mkdir -p "$run/data" "$out"
cp "$build/miltea" "$run/"
cp "$root/data/JIGYOSYO.CSV" "$run/data/"
[ -f "$root/data/about.dat" ] && cp "$root/data/about.dat" "$run/data/"

Xvfb "$display" -screen 0 1024x700x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
(cd "$run" && exec ./miltea) &
program=$!

window=""
for _ in $(seq 50); do
    window=$(xdotool search --name 'ミルテア' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$Y

# Clicks a point given in the window's client coordinates (menu bar included).
click() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; sleep 0.5; }
# Opens a drop-down list at the given point and picks the item that many steps down.
pick() {
    click "$1" "$2"
    for _ in $(seq "$3"); do xdotool key Down; done
    xdotool key Return
    sleep 0.5
}
shot() { import -window root "$out/$1.png"; }

shot start
# The group box starts at (16, 32) of the client area, which starts below the menu bar (about 20).
bar=21
pick 300 $((bar + 32 + 60)) 1
pick 300 $((bar + 32 + 102)) 1
pick 300 $((bar + 32 + 144)) 1
click 48 $((bar + 32 + 256))
shot location
click 60 $((bar + 32 + 178))
xdotool type --delay 100 "$(iconv -f CP932 -t UTF-8 "$run/data/JIGYOSYO.CSV" | head -1 | cut -d, -f8 | tr -d '"')"
click 48 $((bar + 32 + 256))
shot code
echo "screenshots in $out"

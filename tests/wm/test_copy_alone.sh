#!/usr/bin/env bash
# The program copied alone into an empty folder (wm_support.sh runs such a
# copy) does what the installed one does: its update window identifies an
# oldest-generation controller, which answers only over HTTP, so the status
# page's HTTP client must come with the program itself.
#   usage: test_copy_alone.sh QUELNET_PROGRAM QUELNET_SIM
source "$(dirname "$0")/wm_support.sh"
sim=$2
sim_pid=
trap '[[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null; stop_program; stop_virtual_display; rm -rf "$work"' EXIT
display_or_fail

[[ $(ls -A "$work") == quelnet ]] || fail "the program's folder holds more than the program: $(ls -A "$work")"

# The oldest generation on a free loopback HTTP port; --verbose logs each request.
"$sim" --generation old --port 0 --http-port 0 --verbose 2>"$work/sim.txt" &
sim_pid=$!
deadline=$((SECONDS + 20))
until grep -q 'HTTP on 127.0.0.1:[0-9]' "$work/sim.txt"; do
    if ((SECONDS >= deadline)) || ! kill -0 "$sim_pid" 2>/dev/null; then
        cat "$work/sim.txt"
        fail "the simulator did not start"
        finish
    fi
    sleep 0.05
done
http=$(sed -n 's/.*HTTP on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/sim.txt")

# type_into X Y TEXT: replaces the text of the field at (X, Y) of the window.
type_into() {
    xdotool mousemove --window "$program_window" "$1" "$2" click 1
    xdotool key --window "$program_window" ctrl+a BackSpace
    xdotool type --window "$program_window" --delay 5 "$3"
}

if start_program "Aktualizacja" -u; then
    xdotool windowactivate --sync "$program_window" 2>/dev/null
    type_into 180 22 127.0.0.1 # address first: nothing else is ever contacted
    type_into 180 50 1         # TCP: a closed loopback port, no control protocol there
    type_into 180 78 "$http"
    type_into 180 106 3958
    xdotool mousemove --window "$program_window" 128 188 click 1
    deadline=$((SECONDS + 20))
    until grep -q 'http: POST /0' "$work/sim.txt" || ((SECONDS >= deadline)); do
        sleep 0.1
    done
    grep -q 'http: POST /0' "$work/sim.txt" ||
        fail "the copy sent no status-page request; its messages: $(cat "$work/stderr.txt")"
    sleep 0.5
    ! grep -q 'modułu HTTP' "$work/stderr.txt" ||
        fail "the copy could not load its HTTP client: $(cat "$work/stderr.txt")"
fi
stop_program
finish

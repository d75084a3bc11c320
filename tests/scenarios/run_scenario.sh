#!/usr/bin/env bash
# Plays one scenario of tests/scenarios/game through the real executable:
#   run_scenario.sh EXE NAME          game/NAME.es must run to its end (every
#                                     waitfor in it is an assertion), then
#                                     game/NAME.check.sh may check the trace
#                                     ($trace) and the data folder ($data)
#   run_scenario.sh EXE --twice NAME  the same, twice with the same seed: the
#                                     two traces must be the same
# A game/NAME.settings.json is the stored settings the run starts from, and
# game/NAME.flags holds extra command-line flags.
set -u
exe=$1
shift
twice=0
if [ "$1" = "--twice" ]; then
    twice=1
    shift
fi
name=$1
here=$(cd "$(dirname "$0")" && pwd)/game
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($name): $*"
    echo "--- stderr"; cat "$work/err" 2>/dev/null
    echo "--- trace (last 40 lines, log lines left out)"; grep -v '"ev":"log"' "$trace" 2>/dev/null | tail -n 40
    exit 1
}

play() {
    data=$work/data$1
    trace=$work/trace$1.jsonl
    mkdir -p "$data"
    [ -f "$here/$name.settings.json" ] && cp "$here/$name.settings.json" "$data/settings.json"
    flags=""
    [ -f "$here/$name.flags" ] && flags=$(cat "$here/$name.flags")
    # shellcheck disable=SC2086
    "$exe" --headless --seed 7 $flags --data-dir "$data" --script "$here/$name.es" \
        --trace "$trace" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit status $rc"
    if [ -f "$here/$name.check.sh" ]; then
        # shellcheck disable=SC1090
        . "$here/$name.check.sh"
    fi
}

play 1
if [ "$twice" -eq 1 ]; then
    play 2
    cmp -s "$work/trace1.jsonl" "$work/trace2.jsonl" ||
        fail "the same seed and script gave different traces: $(diff "$work/trace1.jsonl" "$work/trace2.jsonl" | head -5)"
fi
echo "ok ($name)"

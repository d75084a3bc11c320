#!/usr/bin/env bash
# Records a run and replays the recording headless:
#   run_recording.sh EXE NAME           recordings/NAME.es is played with
#                                       --record; the recording, replayed,
#                                       must give the same trace
#   run_recording.sh EXE --autoplay N   the built-in player plays N frames
#   run_recording.sh EXE --cut NAME     the recording is cut inside a line
#                                       (as a kill in the middle of a write
#                                       leaves it): the replay runs up to the
#                                       last whole line, and its trace is the
#                                       start of the recorded run's
# A recordings/NAME.settings.json is the stored settings both runs start from.
set -u
exe=$1
shift
mode=plain
case "$1" in
--autoplay) mode=autoplay; frames=$2; name=autoplay ;;
--cut) mode=cut; name=$2 ;;
*) name=$1 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)/recordings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($mode $name): $*"
    echo "--- stderr"; cat "$work/err" 2>/dev/null
    exit 1
}
fresh_data() {
    rm -rf "$work/data"
    mkdir -p "$work/data"
    [ -f "$here/$name.settings.json" ] && cp "$here/$name.settings.json" "$work/data/settings.json"
    return 0
}
# The events of a trace without its last line (the reason of the end differs).
events() { sed '$d' "$1"; }

fresh_data
if [ "$mode" = autoplay ]; then
    "$exe" --headless --seed 11 --lang en --data-dir "$work/data" --autoplay --frames "$frames" \
        --record "$work/rec.es" --trace "$work/recorded.jsonl" 2>"$work/err" || fail "recorded run: exit $?"
else
    "$exe" --headless --seed 11 --lang en --data-dir "$work/data" --script "$here/$name.es" \
        --record "$work/rec.es" --trace "$work/recorded.jsonl" 2>"$work/err" || fail "recorded run: exit $?"
fi
head -n 1 "$work/rec.es" | grep -q '^# recording of elevator-siege .*: seed 11, language en$' ||
    fail "the recording does not start with its comment: $(head -n 1 "$work/rec.es")"

if [ "$mode" = cut ]; then
    # Somewhere past the middle, inside a line that is longer than one byte.
    size=$(wc -c <"$work/rec.es")
    cut_at=$((size * 3 / 5))
    while [ "$(head -c "$cut_at" "$work/rec.es" | tail -c 1 | od -An -c | tr -d ' ')" = '\n' ] ||
          [ "$(head -c "$((cut_at + 1))" "$work/rec.es" | tail -c 1 | od -An -c | tr -d ' ')" = '\n' ]; do
        cut_at=$((cut_at + 1))
    done
    head -c "$cut_at" "$work/rec.es" >"$work/cut.es"
    mv "$work/cut.es" "$work/rec.es"
fi

fresh_data
"$exe" --headless --seed 11 --lang en --data-dir "$work/data" --script "$work/rec.es" \
    --trace "$work/replayed.jsonl" 2>"$work/err" || fail "replay: exit $?"
tail -n 1 "$work/replayed.jsonl" | grep -q '"ev":"quit","reason":"script"' || fail "the replay did not end with the script"

if [ "$mode" = cut ]; then
    grep -q 'the recording ends inside this line' "$work/err" || fail "no warning about the cut line"
    # Without the end of the run: the last flush and the quit.
    grep -v 'the recording ends inside this line' "$work/replayed.jsonl" | sed '$d' | sed '$d' >"$work/replayed.events"
    lines=$(wc -l <"$work/replayed.events")
    [ "$lines" -gt 10 ] || fail "the replay of the cut recording ran almost nothing"
    head -n "$lines" "$work/recorded.jsonl" >"$work/recorded.events"
    last=$(tail -n 1 "$work/replayed.events" | sed 's/^{"frame":\([0-9]*\),.*/\1/')
    recorded_last=$(tail -n 1 "$work/recorded.jsonl" | sed 's/^{"frame":\([0-9]*\),.*/\1/')
    [ "$last" -lt "$recorded_last" ] || fail "the cut replay ran as far as the whole run"
else
    events "$work/recorded.jsonl" >"$work/recorded.events"
    events "$work/replayed.jsonl" >"$work/replayed.events"
fi
if ! cmp -s "$work/recorded.events" "$work/replayed.events"; then
    fail "the replay's trace differs from the recorded run's:
$(diff "$work/recorded.events" "$work/replayed.events" | head -n 8)"
fi
echo "ok ($mode $name: $(wc -l <"$work/replayed.events") events, $(grep -c '^frames 1$' "$work/rec.es") frames)"

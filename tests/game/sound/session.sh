#!/usr/bin/env bash
# A headless session of the built-in player, its mix written with --audio-out
# and measured as EBU R 128 does (es-mix-check, libebur128): about -16 LUFS
# integrated, the true peak at or under -1 dBTP, and no 10 s of digital
# silence (a headless run has no pause).
#   session.sh EXE MIX_CHECK FRAMES
set -u
exe=$1
check=$2
frames=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$exe" --headless --autoplay --seed 1 --frames "$frames" --data-dir "$work/data" \
    --audio-out "$work/mix.wav" >"$work/out" 2>"$work/err"; then
    echo "FAIL: the run failed"
    cat "$work/err"
    exit 1
fi
"$check" "$work/mix.wav" --integrated -16 --tolerance 1 --true-peak -1 --max-silence 10

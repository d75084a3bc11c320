#!/usr/bin/env bash
# End-to-end checks of the game executable: run_checks.sh EXE CASE
# Each case runs the real binary in a fresh data folder and checks its exit
# status, standard output (the trace) and standard error.
set -u
exe=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- stdout"; cat "$work/out" 2>/dev/null
    echo "--- stderr"; cat "$work/err" 2>/dev/null
    exit 1
}
run() {
    "$exe" --headless --data-dir "$work/data" "$@" >"$work/out" 2>"$work/err"
    rc=$?
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "exit status $rc, expected $1"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "stderr lacks: $1"; }
expect_out() { grep -qF -- "$1" "$work/out" || fail "stdout lacks: $1"; }

case "$case_name" in
frames_trace)
    run --headless --frames 10 --trace -
    expect_rc 0
    head -n 1 "$work/out" | grep -q '^{"frame":0,"t":0,"ev":"scene","name":"title"}$' || fail "first line is not the scene"
    tail -n 1 "$work/out" | grep -q '"ev":"quit","reason":"frames"}$' || fail "last line is not quit"
    tail -n 1 "$work/out" | grep -q '^{"frame":10,' || fail "quit is not at frame 10"
    if grep -vqE '^\{"frame":[0-9]+,"t":[0-9.]+,"ev":"[a-z]+"(,.*)?\}$' "$work/out"; then fail "a line without frame, t, ev"; fi
    [ -f "$work/data/settings.json" ] || fail "the clean end did not flush the settings"
    ;;
trace_file)
    run --frames 3 --trace "$work/trace.jsonl"
    expect_rc 0
    [ ! -s "$work/out" ] || fail "trace to a file wrote to stdout"
    tail -n 1 "$work/trace.jsonl" | grep -q '"ev":"quit"' || fail "trace file does not end with quit"
    run --frames 1 --trace "$work/no/such/dir/trace.jsonl"
    expect_rc 2
    expect_err "$work/no/such/dir/trace.jsonl"
    ;;
waitfor_timeout)
    run --dt 0.1 --script "$here/waitfor_timeout.es" --trace -
    expect_rc 1
    expect_err "waitfor_timeout.es:4: waitfor scene name=nowhere"
    if grep -q '"ev":"quit"' "$work/out"; then fail "a failed run traced a clean quit"; fi
    ;;
script_inputs)
    run --dt 0.05 --script "$here/inputs.es" --trace -
    expect_rc 0
    tail -n 1 "$work/out" | grep -q '"ev":"quit","reason":"quit"}$' || fail "quit reason"
    ;;
script_stdin)
    printf 'frames 4\n' | "$exe" --headless --data-dir "$work/data" --script - --trace - >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0
    tail -n 1 "$work/out" | grep -q '^{"frame":4,.*"reason":"script"}$' || fail "script end at frame 4"
    ;;
bad_script)
    run --script "$here/bad_line.es"
    expect_rc 2
    expect_err "bad_line.es:2: swipe"
    run --script "$work/missing.es"
    expect_rc 2
    expect_err "$work/missing.es"
    printf 'look FloorButton03\nremote sideways\n' >"$work/look.es"
    run --script "$work/look.es"
    expect_rc 2
    expect_err "look.es:2: remote needs one of none, right, left"
    ;;
bad_flags)
    for args in "--bogus" "--dt 0" "--dt 0.5" "--seed -3" "--frames x" "--lang fr" "--script" "extra"; do
        # shellcheck disable=SC2086
        run $args
        expect_rc 2
        flag=${args%% *}
        expect_err "$flag"
    done
    ;;
help_version)
    run --help
    expect_rc 0
    expect_out "--frames N"
    run --version
    expect_rc 0
    expect_out "elevator-siege "
    ;;
paused_frame)
    # A headless run cannot wait for a player: a frame asked for while the
    # script has play paused fails, naming the line, instead of hanging.
    printf 'frames 2\nkey P\nkey P\nframes 1\nkey P\nwait 1\n' >"$work/pause.es"
    run --script "$work/pause.es" --trace -
    expect_rc 1
    expect_err "pause.es:6: play is paused (key P)"
    [ "$(grep -c '"ev":"pause"' "$work/out")" -eq 3 ] || fail "three pause events expected"
    ;;
no_display)
    # Without a display a window cannot open: the message names --headless.
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" --data-dir "$work/data" --frames 1 >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "--headless"
    ;;
bad_outputs)
    # Outputs that cannot be written, or that would overwrite an input, stop
    # the start before the first frame and before anything is written.
    printf 'frames 2\n' >"$work/in.es"
    mkdir -p "$work/data"
    printf '{"CurrentLevel": 2}' >"$work/data/settings.json"
    for args in "--record $work/no/such/dir/r.es" "--record $work/in.es" "--record $work/data/settings.json" \
                "--record $work/data/settings.json.bak" "--stats $work/data/settings.json" \
                "--record $work/t.jsonl --trace $work/t.jsonl" "--stats $work/no/such/dir/s.json"; do
        # shellcheck disable=SC2086
        run --script "$work/in.es" --trace - $args
        expect_rc 2
        expect_err "${args%% *}"
        if grep -q '"frame":[1-9]' "$work/out"; then fail "$args: a frame ran"; fi
    done
    [ "$(cat "$work/in.es")" = "frames 2" ] || fail "the script was overwritten"
    [ "$(cat "$work/data/settings.json")" = '{"CurrentLevel": 2}' ] || fail "the settings were overwritten"
    [ ! -e "$work/data/settings.json.bak" ] || fail "a backup was written"
    ;;
corrupt_settings)
    mkdir -p "$work/data"
    printf '{"CurrentLevel": 3,' >"$work/data/settings.json"
    run --frames 1 --trace -
    expect_rc 0
    expect_err "moved aside"
    expect_out '"ev":"log","level":"warning"'
    aside=$(ls "$work/data" | grep -v '^settings\.json$' | grep -v '\.bak$' | head -n 1)
    [ -n "$aside" ] || fail "the bad file was not kept"
    [ "$(cat "$work/data/$aside")" = '{"CurrentLevel": 3,' ] || fail "the kept file changed"
    ;;
signal)
    "$exe" --headless --data-dir "$work/data" --trace - >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 50); do grep -q '"ev":"scene"' "$work/out" 2>/dev/null && break; sleep 0.05; done
    kill -TERM "$pid"
    wait "$pid"
    rc=$?
    expect_rc 0
    tail -n 1 "$work/out" | grep -q '"reason":"signal"}$' || fail "quit reason signal"
    ;;
screenshot_capture)
    # The capture key on the title: one file, its trace event and log line.
    TZ=UTC run --headless --script "$here/screenshot.es" --trace -
    expect_rc 0
    file=$(find "$work/data" -maxdepth 1 -name 'screenshot_*')
    [ "$(echo "$file" | grep -c .)" -eq 1 ] || fail "expected one file: $file"
    name=$(basename "$file")
    [[ "$name" =~ ^screenshot_[0-9]{17}\.png$ ]] || fail "file name $name"
    # Named after the time of the capture (UTC here): today's date.
    [[ "$name" == screenshot_$(date -u +%Y%m%d)* || "$name" == screenshot_$(date -u -d '1 minute ago' +%Y%m%d)* ]] ||
        fail "$name is not named after the time of the capture"
    expect_out "\"ev\":\"screenshot\",\"path\":\"$file\",\"width\":2560,\"height\":1440"
    expect_out "\"level\":\"info\",\"text\":\"${file}に保存しました\""
    # 8-bit RGB: the header's bit depth 8 and colour type 2.
    [ "$(od -An -tu1 -j24 -N2 "$file" | tr -s ' ')" = " 8 2" ] || fail "not 8-bit RGB"
    ;;
screenshot_no_gl | screenshot_old_gl)
    # Without a usable GL the key is pressed all the same and the run goes on.
    printf 'wait 0.5\nkey C\nwait 0.5\nquit\n' >"$work/blind.es"
    if [ "$case_name" = screenshot_no_gl ]; then
        # glvnd finds no EGL vendor in an empty folder: one warning.
        __EGL_VENDOR_LIBRARY_DIRS="$work/none" run --headless --script "$work/blind.es" --trace -
        [ "$(grep -c '"level":"warning"' "$work/out")" -eq 1 ] || fail "not exactly one warning"
        expect_out '"level":"warning","text":"Rendering is off'
    else
        # A GL older than 3.3: an error naming both versions.
        MESA_GL_VERSION_OVERRIDE=3.0 run --headless --script "$work/blind.es" --trace -
        grep -q '"level":"error","text":"Rendering is off: .*3\.3.*found: 3\.0' "$work/out" ||
            fail "no error naming 3.3 and the version found"
    fi
    expect_rc 0
    expect_out '"level":"error","text":"No screenshot was taken'
    [ -z "$(find "$work/data" -maxdepth 1 -name 'screenshot_*')" ] || fail "a file was written without a GL"
    ;;
no_fonts)
    # A fontconfig that knows no fonts: the start stops, naming the packages.
    printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/fonts.conf"
    FONTCONFIG_FILE="$work/fonts.conf" run --headless --frames 1
    expect_rc 2
    expect_err "fonts-dejavu-core"
    expect_err "fonts-ipafont-gothic"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0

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
# The data folder's settings file reads whole: a run on it finds nothing to
# move aside.
expect_whole_settings() {
    [ -f "$work/data/settings.json" ] || fail "no settings.json"
    "$exe" --headless --data-dir "$work/data" --frames 1 >/dev/null 2>"$work/err2"
    if grep -q "cannot be read" "$work/err2"; then cat "$work/err2"; fail "settings.json is not whole"; fi
}

case "$case_name" in
frames_trace)
    run --frames 10 --trace -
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
    for args in "--bogus" "--dt 0" "--dt 0.00009" "--dt 0.5" "--seed -3" "--frames x" "--lang fr" "--script" "extra"; do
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
    # A closed terminal ends the run as the stop signals do: cleanly, flushed.
    for sig in TERM INT HUP; do
        rm -rf "$work/data"
        "$exe" --headless --data-dir "$work/data" --trace - >"$work/out" 2>"$work/err" &
        pid=$!
        for _ in $(seq 50); do grep -q '"ev":"scene"' "$work/out" 2>/dev/null && break; sleep 0.05; done
        kill -"$sig" "$pid"
        wait "$pid"
        rc=$?
        expect_rc 0
        tail -n 1 "$work/out" | grep -q '"reason":"signal"}$' || fail "SIG$sig: quit reason signal"
        [ -f "$work/data/settings.json" ] || fail "SIG$sig: the settings were not flushed"
    done
    ;;
trace_write_error)
    # A reader that goes away, and a disk that is full: one warning, a clean
    # end with the settings flushed.
    "$exe" --headless --data-dir "$work/data" --trace - 2>"$work/err" | head -n 1 >"$work/out"
    rc=${PIPESTATUS[0]}
    expect_rc 0
    expect_err "cannot write the trace to standard output: Broken pipe"
    [ "$(grep -c . "$work/err")" -eq 1 ] || fail "more than one line on stderr"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "head saw no line"
    expect_whole_settings
    rm -rf "$work/data"
    # A closed standard output cannot be written either; no file the game
    # opens takes its place.
    "$exe" --headless --data-dir "$work/data" --trace - >&- 2>"$work/err"
    rc=$?
    expect_rc 0
    expect_err "cannot write the trace to standard output: Bad file descriptor"
    [ "$(cat "$work/data/.lock")" -gt 0 ] 2>/dev/null || fail "the lock file holds more than the pid"
    expect_whole_settings
    rm -rf "$work/data"
    if [ -w /dev/full ]; then
        run --trace /dev/full
        expect_rc 0
        expect_err "cannot write the trace /dev/full: No space left on device"
        expect_whole_settings
    fi
    ;;
output_paths)
    # No output may name the script, the settings or their backup, however
    # spelled; nothing is written before the refusal.
    mkdir -p "$work/data" "$work/sub"
    printf 'frames 2\n' >"$work/play.es"
    printf '{"ProgressLevel": 4}\n' >"$work/data/settings.json"
    ln -s "$work/data/settings.json" "$work/settings-link"
    ln "$work/play.es" "$work/play-hard.es"
    ln -s "settings.json.bak" "$work/data/bak-link"
    cd "$work" || fail "no work folder"
    for trace in "$work/play.es" "./sub/../play.es" "play-hard.es" "$work/data/settings.json" \
                 "settings-link" "data/./settings.json.bak" "data/bak-link"; do
        run --script "$work/play.es" --trace "$trace"
        expect_rc 2
        expect_err "--trace $trace is the"
        [ "$(cat "$work/play.es")" = "frames 2" ] || fail "--trace $trace: the script changed"
        [ "$(cat "$work/data/settings.json")" = '{"ProgressLevel": 4}' ] || fail "--trace $trace: the settings changed"
        [ ! -e "$work/data/settings.json.bak" ] || fail "--trace $trace: a backup was written"
    done
    run --script "$work/play.es" --trace "$work/sub/trace.jsonl"
    expect_rc 0
    ;;
lock_race)
    # Twelve games on one data folder: one plays, eleven are refused at once
    # naming the folder and the holder, and the settings stay whole.
    mkdir -p "$work/data"
    pids=()
    for i in $(seq 12); do
        "$exe" --headless --data-dir "$work/data" --trace "$work/t$i.jsonl" >/dev/null 2>"$work/err$i" &
        pids+=($!)
    done
    refused=0
    for _ in $(seq 200); do
        refused=0
        for i in $(seq 12); do grep -q "in use by another process" "$work/err$i" 2>/dev/null && refused=$((refused + 1)); done
        [ "$refused" -ge 11 ] && break
        sleep 0.05
    done
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    winners=0
    for i in $(seq 12); do
        wait "${pids[$((i - 1))]}"
        rc=$?
        if [ "$rc" -eq 0 ]; then
            winners=$((winners + 1))
            winner=$i
        else
            expect_rc 2
            grep -qF "the data folder $work/data is in use by another process (pid " "$work/err$i" ||
                { cp "$work/err$i" "$work/err"; fail "refusal $i does not name the folder and the holder"; }
        fi
    done
    [ "$winners" -eq 1 ] || fail "$winners processes played, expected one"
    grep -q "(pid ${pids[$((winner - 1))]})" "$work"/err* || fail "the refusals do not name the winner"
    expect_whole_settings
    ;;
settings_not_a_file)
    # A FIFO where the settings file should be is moved aside unread; the
    # start does not wait for a writer.
    mkdir -p "$work/data"
    mkfifo "$work/data/settings.json"
    timeout 20 "$exe" --headless --data-dir "$work/data" --frames 3 >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0
    expect_err "settings.json cannot be read (a FIFO, not a regular file)"
    expect_err "moved aside"
    aside=$(ls "$work/data" | grep '^settings\.json\.corrupt-' | head -n 1)
    [ -p "$work/data/$aside" ] || fail "the FIFO was not kept aside"
    expect_whole_settings
    ;;
unreadable_script)
    # A script that cannot be read is no empty script.
    mkdir -p "$work/folder"
    run --script "$work/folder"
    expect_rc 2
    expect_err "cannot read the script $work/folder: Is a directory (--script)"
    "$exe" --headless --data-dir "$work/data" --script - <&- >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "cannot read the script from standard input: Bad file descriptor"
    "$exe" --headless --data-dir "$work/data" --script - <"$work/folder" >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "cannot read the script from standard input: Is a directory"
    # A byte order mark before the first line is no command.
    printf '\xef\xbb\xbfframes 2\n' >"$work/bom.es"
    run --script "$work/bom.es" --trace -
    expect_rc 0
    tail -n 1 "$work/out" | grep -q '^{"frame":2,.*"reason":"script"}$' || fail "the marked script did not run"
    ;;
script_messages)
    # Echoes of what a script holds are escaped and short.
    printf 'frames 1\nswi\000pe \033[2J\n' >"$work/nul.es"
    run --script "$work/nul.es"
    expect_rc 2
    expect_err 'nul.es:2: unknown command "swi\x00pe"'
    { printf 'wait '; head -c 1000000 /dev/zero | tr '\0' '7'; printf '\n'; } >"$work/long.es"
    run --script "$work/long.es"
    expect_rc 2
    expect_err 'long.es:1: wait: "7777'
    [ "$(wc -c <"$work/err")" -lt 300 ] || fail "a long number was echoed in full"
    # What no event carries is found when the script is read.
    printf 'frames 1\nwaitfor sate state=Playing\n' >"$work/ev.es"
    run --script "$work/ev.es"
    expect_rc 2
    expect_err 'ev.es:2: waitfor: no event "sate" is ever traced'
    printf 'waitfor state stat=Playing\n' >"$work/field.es"
    run --script "$work/field.es"
    expect_rc 2
    expect_err 'field.es:1: waitfor: state events have no field "stat" (they have state, frame, t)'
    printf 'look **//FloorButton01\n' >"$work/look.es"
    run --script "$work/look.es"
    expect_rc 2
    expect_err 'look.es:1: look: "**//FloorButton01" is not a path'
    ;;
weapon_master)
    # A weapon line the game cannot play refuses the start, naming the file
    # and the entry.
    cp -r "$here/../../assets" "$work/assets"
    for bad in '"magazine_count": -1' '"magazine_count": 0'; do
        sed "0,/\"magazine_count\": 12/s//$bad/" "$here/../../assets/Weapon/WeaponGradeMaster.json" \
            >"$work/assets/Weapon/WeaponGradeMaster.json"
        ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
        expect_rc 2
        expect_err "Weapon/WeaponGradeMaster: grade[0]: weapon 1 grade 1 has magazine_count ${bad##*: } with range 0"
    done
    ;;
model_files)
    # A model the scenes name that is missing or broken refuses the start,
    # every such file named with what is wrong.
    cp -r "$here/../../assets" "$work/assets"
    rm "$work/assets/models/elevator/car.glb"
    head -c 100 "$here/../../assets/models/enemies/walker.glb" >"$work/assets/models/enemies/walker.glb"
    echo 'not a model' >"$work/assets/models/weapons/magnum.glb"
    ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
    expect_rc 2
    expect_err "Models: assets/models/elevator/car.glb: no such file"
    expect_err "assets/models/enemies/walker.glb: "
    expect_err "assets/models/weapons/magnum.glb: not a binary glTF file"
    ;;
screenshot_capture)
    # The capture key on the title: one file, its trace event and log line.
    TZ=UTC run --script "$here/screenshot.es" --trace -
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
        __EGL_VENDOR_LIBRARY_DIRS="$work/none" run --script "$work/blind.es" --trace -
        [ "$(grep -c '"level":"warning"' "$work/out")" -eq 1 ] || fail "not exactly one warning"
        expect_out '"level":"warning","text":"Rendering is off'
    else
        # A GL older than 3.3: an error naming both versions.
        MESA_GL_VERSION_OVERRIDE=3.0 run --script "$work/blind.es" --trace -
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
    FONTCONFIG_FILE="$work/fonts.conf" run --frames 1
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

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
# run_limited KB ARGS...: run with files limited to KB kilobytes; standard
# error goes through a pipe, which the limit does not cut.
run_limited() {
    local kb=$1
    shift
    bash -c 'ulimit -f "$1" && shift && exec "$@"' limit "$kb" \
        "$exe" --headless --data-dir "$work/data" "$@" 2>&1 >/dev/null | cat >"$work/err"
    rc=${PIPESTATUS[0]}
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
desktop_no_gl)
    # A display whose GLX gives no usable context (an indirect one, no
    # driver): exit 2 with the game's own message, not Xlib's.
    for setting in LIBGL_ALWAYS_INDIRECT=1 LIBGL_DRIVERS_PATH=/nonexistent; do
        env "$setting" "$here/../support/with_xvfb.sh" "$exe" --data-dir "$work/data" --frames 3 >"$work/out" 2>"$work/err"
        rc=$?
        expect_rc 2
        grep -q '^elevator-siege: .*OpenGL.*; run with --headless$' "$work/err" ||
            fail "$setting: no message of the game's"
        if grep -q 'X Error of failed request' "$work/err"; then fail "$setting: Xlib's own handler spoke"; fi
    done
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
audio_out)
    # The mix as a WAV file, headless too: the header, and a frame's worth
    # of sound per frame (120 frames of 1/60 s: 96000 stereo float frames).
    run --frames 120 --audio-out "$work/mix.wav"
    expect_rc 0
    [ "$(head -c 4 "$work/mix.wav")" = RIFF ] || fail "not a RIFF file"
    [ "$(stat -c %s "$work/mix.wav")" -eq $((58 + 96000 * 8)) ] || fail "size $(stat -c %s "$work/mix.wav"), expected 96000 frames"
    # Protected like the other outputs: nothing is written before the refusal.
    mkdir -p "$work/data"
    printf '{"CurrentLevel": 2}' >"$work/data/settings.json"
    for args in "--audio-out $work/data/settings.json" "--audio-out $work/t.jsonl --trace $work/t.jsonl" \
                "--audio-out $work/no/such/dir/mix.wav" "--audio-out -"; do
        # shellcheck disable=SC2086
        run --frames 2 $args
        expect_rc 2
        expect_err "--audio-out"
    done
    [ "$(cat "$work/data/settings.json")" = '{"CurrentLevel": 2}' ] || fail "the settings were overwritten"
    # A reader that goes away: a warning naming the file, a clean end there
    # with the settings flushed, and exit 3 for the output that is not whole.
    mkfifo "$work/mix.fifo"
    head -c 100000 "$work/mix.fifo" >/dev/null &
    run --frames 600 --audio-out "$work/mix.fifo" --trace -
    expect_rc 3
    expect_err "cannot write the audio output $work/mix.fifo"
    tail -n 1 "$work/out" | grep -q '"reason":"audio-out"}$' || fail "the run did not end at the failed write"
    expect_whole_settings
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
    # A NUL byte makes a file as unreadable as any other fault; a member
    # named twice counts once, with one warning. Either way the file as it
    # was stays beside the new one.
    for text in '{"ProgressLevel": 4}\000{"ProgressLevel": 9}' '{"ProgressLevel": 9, "ProgressLevel": 4}'; do
        rm -rf "$work/data"
        mkdir -p "$work/data"
        printf "$text" >"$work/data/settings.json"
        cp "$work/data/settings.json" "$work/original"
        run --frames 1 --trace -
        expect_rc 0
        [ "$(grep -c '"level":"warning"' "$work/out")" -eq 1 ] || fail "$text: not one warning"
        case "$text" in
        *000*) expect_err "line 1, column 21: a NUL byte"
               expect_err "moved aside"
               want='' ;;
        *) expect_err "names \"ProgressLevel\" more than once (the last value of each counts); kept as"
           want='"ProgressLevel": 4' ;;
        esac
        aside=$(ls "$work/data" | grep '^settings\.json\.corrupt-' | head -n 1)
        cmp -s "$work/data/$aside" "$work/original" || fail "$text: the file was not kept as it was"
        if [ -n "$want" ]; then grep -qF "$want" "$work/data/settings.json" || fail "$text: the last member did not count"; fi
        if grep -q 'ProgressLevel": 9' "$work/data/settings.json"; then fail "$text: a value past the fault was read"; fi
    done
    ;;
correction_once)
    # A stored value that every run corrects again is warned of once a
    # process, however many runs it plays.
    mkdir -p "$work/data"
    printf '{"Weapon3Grade": 7, "Weapon1Grade": 0}' >"$work/data/settings.json"
    run --seed 1 --autoplay --frames 12000 --trace -
    expect_rc 0
    [ "$(grep -c '"ev":"scene","name":"main"' "$work/out")" -ge 3 ] || fail "fewer than three runs"
    for warning in "Stored setting Weapon3Grade holds 7" "Stored weapons 1 and 2 are not two created weapons"; do
        [ "$(grep -cF "$warning" "$work/err")" -eq 1 ] || fail "not once: $warning"
    done
    ;;
signal)
    # A closed terminal ends the run as the stop signals do: cleanly, flushed.
    # (A shell starts background jobs with SIGINT ignored; env gives the game
    # the default handling it would have at a terminal.)
    for sig in TERM INT HUP; do
        rm -rf "$work/data"
        # Emptied here, not only by the job's own redirection, which may come
        # after the first look below and leave the last round's lines to match.
        : >"$work/out"
        env --default-signal=INT,TERM,HUP "$exe" --headless --data-dir "$work/data" --trace - >"$work/out" 2>"$work/err" &
        pid=$!
        for _ in $(seq 400); do grep -q '"ev":"scene"' "$work/out" 2>/dev/null && break; sleep 0.05; done
        kill -"$sig" "$pid"
        wait "$pid"
        rc=$?
        expect_rc 0
        tail -n 1 "$work/out" | grep -q '"reason":"signal"}$' || fail "SIG$sig: quit reason signal"
        [ -f "$work/data/settings.json" ] || fail "SIG$sig: the settings were not flushed"
    done
    ;;
ignored_signals)
    # A signal ignored when the game starts (nohup's SIGHUP, SIGINT for a
    # background job) stays ignored: the game plays on past it, and ends at
    # SIGTERM as usual. (The built-in player keeps the trace moving.)
    last_frame() { tail -n 2 "$work/out" | head -n 1 | sed 's/^{"frame":\([0-9]*\),.*/\1/'; }
    for sig in HUP INT; do
        rm -rf "$work/data"
        : >"$work/out"
        env --default-signal=INT,TERM,HUP --ignore-signal="$sig" \
            "$exe" --headless --autoplay --data-dir "$work/data" --trace - >"$work/out" 2>"$work/err" &
        pid=$!
        for _ in $(seq 400); do grep -q '"ev":"scene","name":"main"' "$work/out" 2>/dev/null && break; sleep 0.05; done
        kill -"$sig" "$pid"
        sent=$(last_frame)
        # Well over a frame's time later the game still runs: it plays on.
        for _ in $(seq 400); do [ "$(last_frame)" -gt $((sent + 600)) ] 2>/dev/null && break; sleep 0.05; done
        kill -0 "$pid" 2>/dev/null || fail "SIG$sig, ignored at the start, ended the game"
        [ "$(last_frame)" -gt $((sent + 600)) ] || fail "SIG$sig: the game stopped playing"
        kill -TERM "$pid"
        wait "$pid"
        rc=$?
        expect_rc 0
        tail -n 1 "$work/out" | grep -q '"reason":"signal"}$' || fail "SIG$sig ignored: SIGTERM still ends the run"
    done
    ;;
trace_write_error)
    # A reader that goes away, and a disk that is full: one warning, a clean
    # end with the settings flushed, and the status says the trace is not whole.
    "$exe" --headless --data-dir "$work/data" --trace - 2>"$work/err" | head -n 1 >"$work/out"
    rc=${PIPESTATUS[0]}
    expect_rc 3
    expect_err "cannot write the trace to standard output: Broken pipe"
    [ "$(grep -c . "$work/err")" -eq 1 ] || fail "more than one line on stderr"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "head saw no line"
    expect_whole_settings
    rm -rf "$work/data"
    # A closed standard output cannot be written either; no file the game
    # opens takes its place.
    "$exe" --headless --data-dir "$work/data" --trace - >&- 2>"$work/err"
    rc=$?
    expect_rc 3
    expect_err "cannot write the trace to standard output: Bad file descriptor"
    [ "$(cat "$work/data/.lock")" -gt 0 ] 2>/dev/null || fail "the lock file holds more than the pid"
    expect_whole_settings
    rm -rf "$work/data"
    # Nor the copy of a script read from a pipe.
    printf 'frames 4\n' | "$exe" --headless --data-dir "$work/data" --script - --trace - >&- 2>"$work/err"
    rc=${PIPESTATUS[1]}
    expect_rc 3
    expect_err "cannot write the trace to standard output: Bad file descriptor"
    [ "$(grep -c . "$work/err")" -eq 1 ] || fail "more than one line on stderr"
    rm -rf "$work/data"
    if [ -w /dev/full ]; then
        run --trace /dev/full
        expect_rc 3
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
bookkeeping_outputs)
    # No output may be a file that the data folder's bookkeeping writes: the
    # settings' temporary files, the lock, the copies moved aside (those there
    # and those to come). Refused before anything is written.
    mkdir -p "$work/data"
    printf '{"ProgressLevel": 4}\n' >"$work/data/settings.json"
    printf '123\n' >"$work/data/.lock"
    printf 'old' >"$work/data/settings.json.corrupt-20200101-000000"
    ln "$work/data/settings.json.corrupt-20200101-000000" "$work/aside-hard"
    ln -s "$work/data/.lock" "$work/lock-link"
    before=$(ls -la "$work/data")
    for args in "--trace $work/data/settings.json.tmp" "--record $work/data/settings.json.tmp" \
                "--stats $work/data/settings.json.bak.tmp" "--record $work/data/.lock" "--trace $work/lock-link" \
                "--trace $work/data/settings.json.corrupt-20991231-235959" "--record $work/aside-hard"; do
        # shellcheck disable=SC2086
        run --frames 2 $args
        expect_rc 2
        expect_err "${args% *} ${args#* } is "
        [ "$(ls -la "$work/data")" = "$before" ] || fail "$args: the data folder changed"
    done
    [ "$(cat "$work/data/.lock")" = 123 ] || fail "the lock file was written"
    [ "$(cat "$work/data/settings.json.corrupt-20200101-000000")" = old ] || fail "the copy moved aside changed"
    ;;
stream_outputs)
    # An output that is a FIFO is one stream, opened once: its reader gets
    # all of it, and the end does not wait for a second reader.
    for flag in --trace --record --stats; do
        rm -rf "$work/data" "$work/fifo" "$work/got"
        mkfifo "$work/fifo"
        cat "$work/fifo" >"$work/got" &
        reader=$!
        timeout 30 "$exe" --headless --data-dir "$work/data" --frames 30 "$flag" "$work/fifo" >"$work/out" 2>"$work/err"
        rc=$?
        wait "$reader"
        expect_rc 0
        case "$flag" in
        --trace) want='"ev":"quit","reason":"frames"' ;;
        --record) want='# recording of elevator-siege' ;;
        --stats) want='{"frames":30,' ;;
        esac
        grep -qF -- "$want" "$work/got" || fail "$flag: the FIFO's reader got no $want"
    done
    ;;
failed_outputs)
    # An output or a save that cannot be written whole: the run ends cleanly,
    # says what was not written, and exits 3.
    if [ -w /dev/full ]; then
        run --frames 3 --stats /dev/full
        expect_rc 3
        expect_err "cannot write the measurements /dev/full: No space left on device"
        run --frames 3 --record /dev/full
        expect_rc 3
        expect_err "cannot write the recording /dev/full: No space left on device"
        [ "$(grep -c . "$work/err")" -eq 1 ] || fail "more than one line for a failed recording"
    fi
    # No file can grow (as on a full disk): every save fails.
    rm -rf "$work/data"
    run_limited 0 --frames 3
    expect_rc 3
    expect_err "Stored settings not saved"
    ;;
file_size_limit)
    # Past a file-size limit (SIGXFSZ ignored) the trace holds every line up
    # to the limit, the run ends cleanly with status 3, and a screenshot that
    # does not fit leaves nothing behind; unfinished screenshot files of
    # earlier runs go at the start, and nothing else.
    mkdir -p "$work/data"
    : >"$work/data/screenshot_20200101000000000.png.4242.part"
    : >"$work/data/notes.4242.part"
    : >"$work/data/screenshot_old.png.4242.part"
    "$exe" --headless --data-dir "$work/whole" --seed 3 --autoplay --frames 12000 --trace "$work/whole.jsonl" >/dev/null 2>&1
    run_limited 64 --seed 3 --autoplay --frames 12000 --trace "$work/cut.jsonl"
    expect_rc 3
    expect_err "cannot write the trace $work/cut.jsonl: File too large; the run ends here"
    [ "$(wc -c <"$work/cut.jsonl")" -eq 65536 ] || fail "the trace stops at $(wc -c <"$work/cut.jsonl") bytes, not at the limit"
    cmp -s -n 65536 "$work/cut.jsonl" "$work/whole.jsonl" || fail "the trace up to the limit is not the run's"
    printf 'wait 0.5\nkey C\nframes 2\n' >"$work/shot.es"
    run_limited 64 --script "$work/shot.es"
    expect_rc 0
    expect_err "Screenshot not saved"
    remaining=$(cd "$work/data" && ls | grep '\.part$' | sort | tr '\n' ' ')
    [ "$remaining" = "notes.4242.part screenshot_old.png.4242.part " ] || fail "unfinished files left: $remaining"
    ;;
xr_manifest)
    # The runtime manifest is checked before the loader reads it: a device
    # it would read without end, a FIFO the start would wait on, a folder or
    # a file far too big for a manifest stop the start, naming it.
    mkdir -p "$work/folder"
    mkfifo "$work/fifo"
    truncate -s 2G "$work/huge.json"
    for manifest in /dev/zero "$work/fifo" "$work/folder" "$work/huge.json"; do
        XR_RUNTIME_JSON=$manifest timeout 20 "$exe" --xr --headless --data-dir "$work/data" --frames 1 \
            >"$work/out" 2>"$work/err"
        rc=$?
        expect_rc 2
        expect_err "the runtime manifest $manifest (XR_RUNTIME_JSON) "
    done
    # The active runtime's file in the user's configuration folder alike.
    mkdir -p "$work/config/openxr/1"
    ln -s /dev/zero "$work/config/openxr/1/active_runtime.json"
    XDG_CONFIG_HOME=$work/config timeout 20 env -u XR_RUNTIME_JSON "$exe" --xr --headless --data-dir "$work/data" \
        --frames 1 >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "the active runtime's manifest $work/config/openxr/1/active_runtime.json is a device"
    ;;
replay_start)
    # A replay that does not start where its recording did says so once,
    # naming every difference; one that does says nothing.
    mkdir -p "$work/rec"
    printf '{"ProgressLevel": 4}' >"$work/rec/settings.json"
    "$exe" --headless --seed 11 --lang en --data-dir "$work/rec" --autoplay --frames 600 --record "$work/r.es" 2>/dev/null
    sed '1s/elevator-siege [^:]*:/elevator-siege 0.0.1:/' "$work/r.es" >"$work/old.es"
    while IFS='|' read -r script flags settings said; do
        rm -rf "$work/data"
        mkdir -p "$work/data"
        printf '%s' "$settings" >"$work/data/settings.json"
        # shellcheck disable=SC2086
        run $flags --script "$work/$script"
        expect_rc 0
        count=$(grep -c 'does not start where the recorded run did' "$work/err")
        if [ -z "$said" ]; then
            [ "$count" -eq 0 ] || fail "$flags: a replay of the same start warned"
        else
            [ "$count" -eq 1 ] || fail "$flags: $count warnings, expected one"
            expect_err "$said"
        fi
    done <<'CASES'
r.es|--seed 11 --lang en|{"ProgressLevel": 4}|
r.es|--seed 12 --lang en|{"ProgressLevel": 4}|r.es: this replay does not start where the recorded run did, in the seed (recorded 11, this run 12); it may not play the same game
r.es|--seed 11 --lang ja|{"ProgressLevel": 4}|did, in the language (recorded en, this run ja);
r.es|--seed 11 --lang en|{"ProgressLevel": 2, "CurrentLevel": 3}|did, in the starting settings ("CurrentLevel": recorded none, this run 3; "ProgressLevel": recorded 4, this run 2);
old.es|--seed 12 --lang ja|{"ProgressLevel": 4}|did, in the game's version (recorded 0.0.1, this run 
old.es|--seed 12 --lang ja|{"ProgressLevel": 4}|, the seed (recorded 11, this run 12) and the language (recorded en, this run ja);
CASES
    ;;
script_memory)
    # Memory stays flat however long a script plays: a recording is read as
    # it plays (from a file, and from standard input through a pipe), and the
    # trace keeps no event that no waitfor can still match. The built-in
    # player's recording is played once and sixty times over.
    mkdir -p "$work/rec"
    "$exe" --headless --seed 5 --lang en --data-dir "$work/rec" --autoplay --frames 3000 --record "$work/short.es" 2>/dev/null
    { head -n 4 "$work/short.es"; for _ in $(seq 60); do tail -n +5 "$work/short.es"; done; } >"$work/long.es"
    peak() {  # peak ARGS...: the run's peak resident size in kB
        rm -rf "$work/data"
        /usr/bin/time -f %M -o "$work/rss" "$exe" --headless --data-dir "$work/data" "$@" >/dev/null 2>"$work/err" ||
            fail "$*: exit $?"
        cat "$work/rss"
    }
    short=$(peak --seed 5 --lang en --script "$work/short.es")
    long=$(peak --seed 5 --lang en --script "$work/long.es")
    [ $((long - short)) -lt 4000 ] || fail "replaying 180000 frames took $((long - short)) kB more than 3000"
    piped=$(cat "$work/long.es" | peak --seed 5 --lang en --script -)
    [ $((piped - short)) -lt 4000 ] || fail "180000 frames from a pipe took $((piped - short)) kB more than 3000"
    printf 'frames 5000\n' >"$work/few.es"
    printf 'waitfor scene name=main\nframes 150000\n' >"$work/many.es"
    few=$(peak --seed 5 --autoplay --script "$work/few.es")
    many=$(peak --seed 5 --autoplay --script "$work/many.es")
    [ $((many - few)) -lt 4000 ] || fail "a script of 150000 frames took $((many - few)) kB more than one of 5000"
    ;;
out_of_memory)
    # Memory that runs out is a clear error with status 2, not an abort: a
    # settings file of a million members under a memory limit just above
    # what the game takes without it.
    "$exe" --headless --data-dir "$work/probe" --frames 100000000 --trace "$work/probe.jsonl" 2>/dev/null &
    pid=$!
    for _ in $(seq 400); do grep -q '"ev":"scene"' "$work/probe.jsonl" 2>/dev/null && break; sleep 0.05; done
    size=$(awk '/^VmSize:/ { print $2 }' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid"
    mkdir -p "$work/data"
    awk 'BEGIN { printf "{"; for (i = 0; i < 1000000; i++) printf "%s\"K%d\": %d", (i ? "," : ""), i, i; print "}" }' \
        >"$work/data/settings.json"
    (ulimit -v $((size + 60000)) && exec "$exe" --headless --data-dir "$work/data" --frames 3) >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "elevator-siege: out of memory"
    if grep -q "terminate called" "$work/err"; then fail "the run aborted"; fi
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
    refused_at() { grep -q "in use by another process" "$work/err$1" 2>/dev/null; }
    # Up to a minute: twelve starts at once on two loaded cores (a sanitizer
    # build) may take several seconds.
    for _ in $(seq 1200); do
        refused=0
        for i in $(seq 12); do refused_at "$i" && refused=$((refused + 1)); done
        [ "$refused" -ge 11 ] && break
        sleep 0.05
    done
    # The refused ones end by themselves (a sanitizer build's exit takes a
    # while, and a signal then would end it by default); then the one that
    # plays is stopped.
    winners=0
    for i in $(seq 12); do
        refused_at "$i" || continue
        wait "${pids[$((i - 1))]}"
        rc=$?
        expect_rc 2
        grep -qF "the data folder $work/data is in use by another process (pid " "$work/err$i" ||
            { cp "$work/err$i" "$work/err"; fail "refusal $i does not name the folder and the holder"; }
    done
    for i in $(seq 12); do
        refused_at "$i" && continue
        kill -TERM "${pids[$((i - 1))]}" 2>/dev/null
        wait "${pids[$((i - 1))]}"
        rc=$?
        [ "$rc" -eq 0 ] || { cp "$work/err$i" "$work/err"; fail "game $i, not refused, ended with $rc"; }
        winners=$((winners + 1))
        winner=$i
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
    printf 'frames 1\nwait 1e300\n' >"$work/long.es"
    run --script "$work/long.es"
    expect_rc 2
    expect_err 'long.es:2: wait: "1e300" is not a number of seconds (0 to 1000000)'
    # A recording cut inside its first line plays nothing, and says why.
    printf '# recording of elevator-si' >"$work/cut.es"
    run --script "$work/cut.es" --trace -
    expect_rc 0
    expect_err "cut.es:1: the recording ends inside this line; nothing of it is replayed"
    ;;
weapon_master)
    # A weapon line the game cannot play refuses the start, naming the file
    # and the entry: a gun without a magazine, a distance no enemy is ever
    # nearer than, a reach beside a close-combat range. Each line: the first
    # text of the shipped file to replace, what replaces it, the message.
    cp -r "$here/../../assets" "$work/assets"
    while IFS='|' read -r from to message; do
        sed "0,/$from/s//$to/" "$here/../../assets/Weapon/WeaponGradeMaster.json" \
            >"$work/assets/Weapon/WeaponGradeMaster.json"
        ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
        expect_rc 2
        expect_err "$message"
    done <<'LINES'
"magazine_count": 12|"magazine_count": -1|Weapon/WeaponGradeMaster: grade[0]: weapon 1 grade 1 has magazine_count -1 with range 0
"magazine_count": 12|"magazine_count": 0|Weapon/WeaponGradeMaster: grade[0]: weapon 1 grade 1 has magazine_count 0 with range 0
"reach": 4.5|"reach": -4.5|Weapon/WeaponGradeMaster: grade[10]: weapon 3 grade 1 has reach -4.5; it must be 0 (unlimited) or more
"range": 1.9|"range": 1.9, "reach": 3|Weapon/WeaponGradeMaster: grade[15]: weapon 4 grade 1 has both range 1.9 and reach 3
LINES
    ;;
menu)
    # The menu stops game time and keeps the gaze and the touchpad for itself
    # (a floor button looked at through it is not pressed); its values are
    # written at once and flushed when it closes, so the next start shows
    # them; its quit ends the run cleanly.
    mkdir -p "$work/data"
    echo '{"TitleTutorialStatus": 1, "LobyTutorialStatus": 1, "BattleTutorialStatus": 1}' >"$work/data/settings.json"
    run --script - --trace - <<'SCRIPT'
waitfor state state=SelectLevel
key Escape
waitfor menu open=true
look **/FloorButton01
frames 2
tap
look **/MenuPanel/Master/Minus
frames 2
tap
frames 2
tap
look **/MenuPanel/Sensitivity/Plus
frames 2
tap
look **/MenuPanel/Invert/Toggle
frames 2
tap
look **/MenuPanel/Resume
frames 2
tap
waitfor menu open=false
waitfor flush
wait 1
key Escape
waitfor menu open=true
look **/MenuPanel/Quit
frames 2
tap
frames 600
SCRIPT
    expect_rc 0
    tail -n 1 "$work/out" | grep -q '"reason":"menu"' || fail "the menu's quit did not end the run"
    open=$(grep -n '"ev":"menu","open":true' "$work/out" | head -n 1 | cut -d: -f1)
    closed=$(grep -n '"ev":"menu","open":false' "$work/out" | head -n 1 | cut -d: -f1)
    [ -n "$open" ] && [ -n "$closed" ] || fail "the menu did not open and close"
    times=$(sed -n "${open},${closed}p" "$work/out" | sed 's/.*"t":\([0-9.]*\),.*/\1/' | sort -u | wc -l)
    [ "$times" -eq 1 ] || fail "game time moved while the menu was open"
    sed -n "${open},${closed}p" "$work/out" | grep -q '"state":"Playing"\|"ev":"sfx"' &&
        fail "a floor button was pressed through the menu"
    for kv in '"VolumeMaster": 80' '"MouseSensitivity": 110' '"MouseInvertY": 1'; do
        grep -qF "$kv" "$work/data/settings.json" || fail "settings.json lacks $kv"
    done
    run --script - --trace - <<'SCRIPT'
waitfor state state=SelectLevel
key Escape
waitfor menu open=true
frames 1
quit
SCRIPT
    expect_rc 0
    expect_out '"path":"Menu/MenuPanel/Master/Value","text":"80%"'
    expect_out '"path":"Menu/MenuPanel/Sensitivity/Value","text":"110%"'
    expect_out '"path":"Menu/MenuPanel/Invert/Toggle/Label","text":"ON"'
    ;;
bad_score)
    # A score the sequencer cannot play, or one without a cue the game asks
    # for, refuses the start naming the file and the entry.
    cp -r "$here/../../assets" "$work/assets"
    score=$work/assets/audio/score.json
    sed '0,/"A4 .\*7 F4/s//"A4 .*7 H4/' "$here/../../assets/audio/score.json" >"$score"
    ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
    expect_rc 2
    expect_err 'audio/score: cues[0].layers[2].pattern: token 3 "H4" is not a note'
    sed 's/"name": "game_over"/"name": "the_end"/' "$here/../../assets/audio/score.json" >"$score"
    ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
    expect_rc 2
    expect_err 'audio/score: the game needs the cue "game_over"'
    rm "$work/assets/audio/instruments.json"
    ELEVATOR_SIEGE_ASSETS="$work/assets" run --frames 1
    expect_rc 2
    expect_err "audio/instruments: the file $work/assets/audio/instruments.json is missing"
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

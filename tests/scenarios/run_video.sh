#!/usr/bin/env bash
# End-to-end checks of --video through the game executable, read back by
# tools that know nothing of the game: ffprobe (codec, size, rate, frames,
# duration), ffmpeg (a picture against the screenshot taken at that frame;
# the sound against the run's --audio-out), Debian's Chromium (plays it).
#
#   run_video.sh EXE CASE [SOUND_MATCH]
#
# SOUND_MATCH is tests/support's es_sound_match. Videos are 320x180 and a
# few seconds long, so each case costs a few seconds at most.
set -u
exe=$1
case_name=$2
sound_match=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
browser=""
cleanup() {
    [ -n "$browser" ] && kill "$browser" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- stderr"; cat "$work/err" 2>/dev/null
    exit 1
}
for tool in ffprobe ffmpeg; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian package ffmpeg)"
done

# fresh_data [SETTINGS]: an empty data folder, or one holding SETTINGS.
fresh_data() {
    rm -rf "$work/data"
    mkdir -p "$work/data"
    [ -n "${1:-}" ] && cp "$1" "$work/data/settings.json"
    return 0
}
run() {
    "$exe" --data-dir "$work/data" "$@" >"$work/out" 2>"$work/err"
    rc=$?
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "exit status $rc, expected $1"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "stderr lacks: $1"; }

# probe FILE STREAM ENTRY: one entry of one stream (v or a), frames counted.
probe() {
    ffprobe -v error -count_frames -select_streams "$2" -show_entries "stream=$3" -of csv=p=0 "$1" | head -n 1
}
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
# near A B TOLERANCE: |A - B| <= TOLERANCE
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
# The frame count and game time of the run's last frame, from its trace.
quit_frame() { tail -n 1 "$1" | sed -n 's/^{"frame":\([0-9]*\),.*"ev":"quit".*/\1/p'; }
quit_time() { tail -n 1 "$1" | sed -n 's/^{"frame":[0-9]*,"t":\([0-9.]*\),.*/\1/p'; }
# Every picture and every sound frame decodes without an error.
expect_clean_decode() {
    ffmpeg -v error -i "$1" -f null - 2>"$work/decode" || fail "$1 does not decode: $(head -c 400 "$work/decode")"
    [ ! -s "$work/decode" ] || fail "$1 decodes with errors: $(head -c 400 "$work/decode")"
}

# expect_stream FILE CODEC WIDTH HEIGHT RATE FRAMES SOUND_CODEC
expect_stream() {
    local file=$1
    [ "$(probe "$file" v codec_name)" = "$2" ] || fail "$file: video codec $(probe "$file" v codec_name), expected $2"
    [ "$(probe "$file" v width)" = "$3" ] && [ "$(probe "$file" v height)" = "$4" ] ||
        fail "$file: size $(probe "$file" v width)x$(probe "$file" v height), expected $3x$4"
    [ "$(probe "$file" v r_frame_rate)" = "$5" ] || fail "$file: rate $(probe "$file" v r_frame_rate), expected $5"
    local frames
    frames=$(probe "$file" v nb_read_frames)
    [ "$frames" = "$6" ] || fail "$file: $frames pictures, expected $6"
    near "$(duration "$file")" "$(awk -v n="$6" -v r="$5" 'BEGIN { split(r, q, "/"); print n * q[2] / q[1] }')" 0.05 ||
        fail "$file: lasts $(duration "$file") s for $6 pictures at $5"
    [ "$(probe "$file" a codec_name)" = "$7" ] || fail "$file: sound codec $(probe "$file" a codec_name), expected $7"
}

# expect_screenshot_frame VIDEO TRACE: the picture at the screenshot's frame
# matches the screenshot (scaled to the video's size) within codec error,
# and matches it better than a picture a sixth of a second away.
psnr() {
    ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 "$work/picture.png" || fail "no picture $2 in $1"
    ffmpeg -hide_banner -i "$work/picture.png" -i "$work/shot.png" -lavfi psnr -f null - 2>&1 |
        sed -n 's/.*average:\([0-9.inf]*\).*/\1/p'
}
expect_screenshot_frame() {
    local video=$1 trace=$2 frame shot width height at away
    frame=$(sed -n 's/^{"frame":\([0-9]*\),.*"ev":"screenshot".*/\1/p' "$trace" | head -n 1)
    [ -n "$frame" ] || fail "no screenshot in the trace"
    shot=$(sed -n 's/^{.*"ev":"screenshot","path":"\([^"]*\)".*/\1/p' "$trace" | head -n 1)
    width=$(probe "$video" v width)
    height=$(probe "$video" v height)
    ffmpeg -v error -y -i "$shot" -vf "scale=$width:$height" "$work/shot.png" || fail "cannot scale $shot"
    # Frame N of the run is the video's picture N - 1 (the first frame is picture 0).
    at=$(psnr "$video" $((frame - 1)))
    away=$(psnr "$video" $((frame - 11)))
    awk -v p="$at" 'BEGIN { exit !(p > 30) }' || fail "picture $((frame - 1)) against the screenshot: PSNR $at dB"
    awk -v p="$at" -v q="$away" 'BEGIN { exit !(p > q) }' ||
        fail "the screenshot matches a picture 10 frames earlier better ($away dB) than its own ($at dB)"
}

# expect_sound_matches VIDEO WAV: the video's sound is the run's mix, in
# step with the pictures to a millisecond. Opus's decoder drops its own
# priming, so its first sound frame is the mix's first; AAC's priming
# decodes too, placed before the first picture by the sound's start time.
expect_sound_matches() {
    [ -x "$sound_match" ] || fail "no es_sound_match given"
    ffmpeg -v error -y -i "$1" -vn -f f32le -ac 2 -ar 48000 "$work/video.f32" || fail "no sound in $1"
    ffmpeg -v error -y -i "$2" -f f32le -ac 2 "$work/mix.f32" || fail "cannot read $2"
    read -r _ lag _ correlation _ frames_mix _ frames_video < <("$sound_match" "$work/mix.f32" "$work/video.f32" 4800)
    awk -v c="$correlation" 'BEGIN { exit !(c > 0.95) }' || fail "the sound correlates $correlation with the mix"
    local expected=0
    [ "$(probe "$1" a codec_name)" = aac ] &&
        expected=$(awk -v a="$(probe "$1" a start_time)" -v v="$(probe "$1" v start_time)" \
            'BEGIN { printf "%d", (v - a) * 48000 + 0.5 }')
    near "$lag" "$expected" 48 || fail "the sound is $lag frames off the mix, not $expected as its start says"
    near "$frames_video" "$((frames_mix + expected))" 2048 ||
        fail "$frames_video sound frames against the mix's $frames_mix"
}

# expect_browser_plays VIDEO FRAMES: Chromium decodes it to the end.
expect_browser_plays() {
    local chromium
    chromium=$(command -v chromium || command -v chromium-browser) || fail "chromium is missing (Debian package chromium)"
    local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
                 --disable-component-update --disable-sync --user-data-dir="$work/browser"
                 --autoplay-policy=no-user-gesture-required --allow-file-access-from-files
                 --enable-logging=stderr --v=0)
    # Chromium refuses to start as root without it; users run it as themselves.
    [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
    cp "$here/video/play.html" "$1" "$work/"
    "$chromium" "${flags[@]}" "file://$work/play.html?src=$(basename "$1")" 2>"$work/browser.log" &
    browser=$!
    for _ in $(seq 600); do
        grep -aq '"VIDEO ' "$work/browser.log" && break
        kill -0 "$browser" 2>/dev/null || break
        sleep 0.1
    done
    kill "$browser" 2>/dev/null
    wait "$browser" 2>/dev/null
    browser=""
    local line
    line=$(grep -ao '"VIDEO [^"]*"' "$work/browser.log" | head -n 1)
    [ -n "$line" ] || fail "Chromium reported nothing: $(tail -c 600 "$work/browser.log")"
    case "$line" in
    *"ended frames=$2 "*) ;;
    *) fail "Chromium: $line (expected $2 frames)" ;;
    esac
}

case "$case_name" in
battle_webm | battle_mp4)
    # The battle: what the camera shows at the screenshot, the shots'
    # sound, all the frames of the run, and a browser that plays it.
    ext=${case_name#battle_}
    fresh_data "$here/video/battle.settings.json"
    dt_flags=()
    rate=60/1
    [ "$ext" = mp4 ] && dt_flags=(--dt 0.04) && rate=25/1
    run --headless --seed 3 --lang en "${dt_flags[@]}" --script "$here/video/battle.es" --trace "$work/trace.jsonl" \
        --video "$work/run.$ext" --video-size 320x180 --audio-out "$work/mix.wav"
    expect_rc 0
    frames=$(quit_frame "$work/trace.jsonl")
    if [ "$ext" = webm ]; then
        expect_stream "$work/run.webm" vp9 320 180 "$rate" "$frames" opus
    else
        expect_stream "$work/run.mp4" h264 320 180 "$rate" "$frames" aac
    fi
    expect_clean_decode "$work/run.$ext"
    # Filming the run does not change it: the same run without a video has
    # the same trace (but the screenshot's file name, which is the time).
    mv "$work/data" "$work/filmed"
    fresh_data "$here/video/battle.settings.json"
    run --headless --seed 3 --lang en "${dt_flags[@]}" --script "$here/video/battle.es" --trace "$work/plain.jsonl"
    expect_rc 0
    diff <(grep -v screenshot "$work/trace.jsonl") <(grep -v screenshot "$work/plain.jsonl") >"$work/diff" ||
        fail "the trace differs without the video: $(head -n 4 "$work/diff")"
    rm -rf "$work/data"
    mv "$work/filmed" "$work/data"
    expect_screenshot_frame "$work/run.$ext" "$work/trace.jsonl"
    expect_sound_matches "$work/run.$ext" "$work/mix.wav"
    expect_browser_plays "$work/run.$ext" "$frames"
    ;;
frame_times)
    # A recording whose frame times change every frame: one picture per
    # sixtieth of game time (repeated or dropped), the sound as long as the
    # game time, in step with the mix.
    fresh_data
    run --headless --seed 11 --lang en --script "$here/recordings/frame_times.es" --trace "$work/trace.jsonl" \
        --video "$work/run.webm" --video-size 320x180 --audio-out "$work/mix.wav"
    expect_rc 0
    seconds=$(quit_time "$work/trace.jsonl")
    frames=$(quit_frame "$work/trace.jsonl")
    pictures=$(awk -v t="$seconds" 'BEGIN { n = t * 60; p = int(n); if (n - p > 1e-4) p++; print p }')
    [ "$pictures" -ne "$frames" ] || fail "the frame times did not change the count ($frames frames)"
    expect_stream "$work/run.webm" vp9 320 180 60/1 "$pictures" opus
    ffmpeg -v error -y -i "$work/run.webm" -vn -f f32le -ac 2 "$work/video.f32"
    sound=$(($(stat -c %s "$work/video.f32") / 8))
    near "$sound" "$(awk -v t="$seconds" 'BEGIN { print t * 48000 }')" 1000 ||
        fail "$sound sound frames for $seconds s of game time"
    ;;
bad_video)
    # Refused before anything is written: an unknown extension (a codec the
    # libraries lack takes the same path), the file of another output, a
    # size the encoders cannot take, no graphics device.
    fresh_data
    run --headless --frames 2 --video "$work/run.avi"
    expect_rc 2
    expect_err "$work/run.avi has the unknown extension .avi"
    [ ! -e "$work/run.avi" ] || fail "a refused video was created"
    run --headless --frames 2 --video "$work/run.webm" --trace "$work/run.webm"
    expect_rc 2
    expect_err "--video $work/run.webm is the file of --trace as well"
    run --headless --frames 2 --video "$work/run.mp4" --video-size 321x180
    expect_rc 2
    expect_err "--video-size"
    __EGL_VENDOR_LIBRARY_DIRS="$work/none" run --headless --frames 2 --video "$work/run.webm"
    expect_rc 2
    expect_err "needs a graphics device"
    [ ! -e "$work/run.webm" ] || fail "a video that cannot be drawn was created"
    # A run without a frame has nothing to show: no file (an empty container
    # is no file a player opens), and a warning.
    run --headless --frames 0 --video "$work/run.webm"
    expect_rc 0
    expect_err "no video $work/run.webm"
    [ ! -e "$work/run.webm" ] || fail "a run without frames left a video"
    ;;
disk_full)
    # A file that can grow no further (a file size limit, as a full disk):
    # the run ends cleanly with exit 3, and the file is finished: its
    # length is known and every picture in it decodes.
    fresh_data
    # shellcheck disable=SC2016
    (trap '' XFSZ; ulimit -f 160; exec "$exe" --data-dir "$work/data" --headless --dt 0.05 --frames 3000 \
        --trace "$work/trace.jsonl" --video "$work/run.webm" --video-size 320x180) >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 3
    expect_err "the video $work/run.webm fills the disk"
    grep -q '"ev":"quit","reason":"video"' "$work/trace.jsonl" || fail "the run did not end for the video"
    expect_clean_decode "$work/run.webm"
    pictures=$(probe "$work/run.webm" v nb_read_frames)
    [ "$pictures" -gt 20 ] && [ "$pictures" -lt 3000 ] || fail "$pictures pictures in the full file"
    # Finished: the end holds the duration (a cut WebM has none), the
    # pictures' time or a little more, where the sound had gone ahead of
    # the pictures still being read back and queued.
    awk -v d="$(duration "$work/run.webm")" -v n="$pictures" 'BEGIN { exit !(d + 0 == d && d >= n / 20 - 0.05 && d <= n / 20 + 1) }' ||
        fail "the full file lasts $(duration "$work/run.webm") s for $pictures pictures: not finished"
    ;;
killed)
    # A run killed outright leaves a file that plays up to its last cluster.
    fresh_data
    "$exe" --data-dir "$work/data" --headless --frames 100000 --video "$work/run.webm" --video-size 320x180 \
        >/dev/null 2>"$work/err" &
    game=$!
    pictures=0
    for _ in $(seq 600); do
        pictures=$(probe "$work/run.webm" v nb_read_frames 2>/dev/null)
        [ "${pictures:-0}" -ge 180 ] 2>/dev/null && break
        sleep 0.05
    done
    kill -KILL "$game"
    wait "$game" 2>/dev/null
    [ "${pictures:-0}" -ge 180 ] || fail "the file never held 180 pictures"
    expect_clean_decode "$work/run.webm"
    [ "$(probe "$work/run.webm" v nb_read_frames)" -ge 180 ] || fail "fewer pictures after the kill"
    ;;
headset)
    # Both eyes of the test runtime side by side, at its 72 Hz.
    fresh_data
    XR_RUNTIME_JSON="$(dirname "$exe")/tests/xr_runtime/es_xr_runtime.json" \
        run --xr --headless --frames 36 --trace "$work/trace.jsonl" --video "$work/eyes.webm" \
        --video-size 640x180 --video-eyes both
    expect_rc 0
    expect_stream "$work/eyes.webm" vp9 640 180 72/1 36 opus
    # Each half holds an eye: the middle column of each is lit, the seam between them dark.
    ffmpeg -v error -y -i "$work/eyes.webm" -vf "select=eq(n\,35)" -frames:v 1 -f rawvideo -pix_fmt gray "$work/eyes.gray"
    read -r left seam right < <(od -An -v -tu1 -w640 "$work/eyes.gray" |
        awk 'NR > 60 && NR <= 120 { l += $161; s += $321; r += $481 } END { print l, s, r }')
    [ "$left" -gt "$seam" ] && [ "$right" -gt "$seam" ] || fail "eyes not side by side: $left | $seam | $right"
    ;;
window)
    # Beside a window: the renderer's frame, not the screen, at the window's pace.
    fresh_data
    "$repo/tests/support/with_xvfb.sh" "$exe" --data-dir "$work/data" --window 200x150 --mute --frames 90 \
        --video "$work/run.webm" --video-size 320x180 --stats "$work/stats.json" >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0
    pictures=$(sed -n 's/.*"video":{.*"pictures":\([0-9]*\),.*/\1/p' "$work/stats.json")
    [ -n "$pictures" ] && [ "$pictures" -gt 0 ] || fail "no pictures in the stats: $(cat "$work/stats.json")"
    grep -q '"picturesDropped":[0-9]' "$work/stats.json" || fail "the stats do not count dropped pictures"
    expect_stream "$work/run.webm" vp9 320 180 60/1 "$pictures" opus
    ;;
scripts_video)
    # scripts/video replays a recording into a video and prints its path;
    # the recording's frame time gives the rate.
    fresh_data "$here/video/battle.settings.json"
    printf 'dt 0.02\nframes 60\nkey P\nkey P\nframes 40\n' >"$work/play.es"
    run --headless --seed 5 --lang ja --script "$work/play.es" --record "$work/run.es"
    expect_rc 0
    ES_EXE=$exe "$repo/scripts/video" "$work/run.es" >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0
    [ "$(cat "$work/out")" = "$work/run.webm" ] || fail "printed $(cat "$work/out"), expected $work/run.webm"
    expect_stream "$work/run.webm" vp9 1280 720 50/1 100 opus
    # A second replay does not overwrite the first (flags go to the game);
    # an OUT names the file.
    ES_EXE=$exe "$repo/scripts/video" "$work/run.es" --video-size 320x180 >"$work/out" 2>"$work/err"
    [ "$(cat "$work/out")" = "$work/run-2.webm" ] || fail "the second video is $(cat "$work/out")"
    [ "$(probe "$work/run-2.webm" v width)" = 320 ] || fail "the game's flags did not reach the game"
    ES_EXE=$exe "$repo/scripts/video" "$work/run.es" "$work/small.mp4" --video-size 320x180 >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 0
    expect_stream "$work/small.mp4" h264 320 180 50/1 100 aac
    printf 'frames 1\n' >"$work/plain.es"
    ES_EXE=$exe "$repo/scripts/video" "$work/plain.es" >"$work/out" 2>"$work/err"
    rc=$?
    expect_rc 2
    expect_err "not a recording"
    ;;
*)
    fail "no such case"
    ;;
esac
exit 0

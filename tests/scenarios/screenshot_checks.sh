#!/usr/bin/env bash
# The capture key through the game executable: screenshot_checks.sh EXE CASE
#   capture  the file, its name, the trace event and the log line
#   no_gl    no EGL to be had: one warning, the capture an error, exit 0
#   old_gl   a GL older than 3.3: an error naming the version, exit 0
set -u
exe=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- trace"; grep -v '"ev":"text"' "$work/trace.jsonl" 2>/dev/null | tail -n 20
    echo "--- stderr"; cat "$work/err" 2>/dev/null
    exit 1
}
# run SCRIPT [VAR=VALUE...]: the game with that script and environment.
run() {
    local script=$1
    shift
    env "$@" "$exe" --headless --data-dir "$work/data" --script "$script" --trace "$work/trace.jsonl" 2>"$work/err"
    rc=$?
}
# Without a GL the key is pressed all the same and the run goes on to its end.
printf 'wait 0.5\nkey C\nwait 0.5\nquit\n' >"$work/blind.es"
shots() { find "$work/data" -maxdepth 1 -name 'screenshot_*' | wc -l; }

case "$case_name" in
capture)
    run "$here/screenshot.es" TZ=UTC
    [ "$rc" -eq 0 ] || fail "exit status $rc"
    file=$(find "$work/data" -maxdepth 1 -name 'screenshot_*.png')
    [ "$(shots)" -eq 1 ] || fail "expected one file, found $(shots)"
    name=$(basename "$file")
    [[ "$name" =~ ^screenshot_[0-9]{17}\.png$ ]] || fail "file name $name"
    # Taken within this day (UTC here): the name starts with today's date.
    [[ "$name" == screenshot_$(date -u +%Y%m%d)* || "$name" == screenshot_$(date -u -d '1 minute ago' +%Y%m%d)* ]] ||
        fail "$name is not named after the time of the capture"
    grep -qF "\"ev\":\"screenshot\",\"path\":\"$file\",\"width\":2560,\"height\":1440" "$work/trace.jsonl" ||
        fail "no screenshot event for $file"
    grep -qF "\"level\":\"info\",\"text\":\"${file}に保存しました\"" "$work/trace.jsonl" || fail "no log line for $file"
    # 8-bit RGB: the IHDR's bit depth 8 and colour type 2.
    [ "$(od -An -tu1 -j24 -N2 "$file" | tr -s ' ')" = " 8 2" ] || fail "not 8-bit RGB"
    ;;
no_gl)
    # glvnd finds no EGL vendor in an empty folder.
    run "$work/blind.es" __EGL_VENDOR_LIBRARY_DIRS="$work/none"
    [ "$rc" -eq 0 ] || fail "exit status $rc"
    [ "$(shots)" -eq 0 ] || fail "a file was written without a GL"
    [ "$(grep -c '"level":"warning"' "$work/trace.jsonl")" -eq 1 ] || fail "not exactly one warning"
    grep -q '"level":"warning","text":"Rendering is off' "$work/trace.jsonl" || fail "no warning that rendering is off"
    grep -q '"level":"error","text":"No screenshot was taken' "$work/trace.jsonl" || fail "no error for the capture"
    ;;
old_gl)
    run "$work/blind.es" MESA_GL_VERSION_OVERRIDE=3.0
    [ "$rc" -eq 0 ] || fail "exit status $rc"
    [ "$(shots)" -eq 0 ] || fail "a file was written on GL 3.0"
    grep -q '"level":"error","text":"Rendering is off: .*3\.3.*found: 3\.0' "$work/trace.jsonl" ||
        fail "no error naming 3.3 and the version found"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok ($case_name)"

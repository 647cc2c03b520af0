#!/bin/sh
# Command-line behaviour of the real program, end to end.
# usage: cli_test.sh RUNNER EXE CASE
# RUNNER starts a Windows program (the Wine wrapper of the build); each case
# runs in an empty temporary folder, which must stay empty.
set -eu

runner=$1 exe=$2 case=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL ($case): $*" >&2
    echo "--- stdout:" >&2; cat "$work/.out" >&2 || true
    echo "--- stderr:" >&2; cat "$work/.err" >&2 || true
    exit 1
}

# run ARGS...: runs the program, leaving its exit code in $code and its
# output in .out and .err (with the CR of CRLF line ends dropped).
run() {
    code=0
    "$runner" "$exe" "$@" >.out.raw 2>.err.raw </dev/null || code=$?
    tr -d '\r' <.out.raw >.out
    tr -d '\r' <.err.raw >.err
    rm -f .out.raw .err.raw
}

expect_code() {
    [ "$code" -eq "$1" ] || fail "exit code $code, want $1"
}

expect_no_files() {
    left=$(ls -A | grep -v -x -e .out -e .err || true)
    [ -z "$left" ] || fail "files left in the working folder: $left"
}

case $case in
version)
    for args in "-version" "--version" "-version -pastas -o x.html" "-version=true"; do
        # shellcheck disable=SC2086 # word splitting of args is wanted
        run $args
        expect_code 0
        [ "$(cat .out)" = "quorvex 0.5.1" ] || fail "$args: stdout is not exactly 'quorvex 0.5.1'"
        [ "$(wc -l <.out)" -eq 1 ] || fail "$args: want one line on stdout"
        [ ! -s .err ] || fail "$args: stderr is not empty"
        expect_no_files
    done
    ;;
unknown-option)
    for args in "-nao-existe" "-timeout abc"; do
        # shellcheck disable=SC2086
        run $args
        expect_code 2
        [ -s .err ] || fail "$args: the parser's error should be on stderr"
        expect_no_files
    done
    ;;
render-missing)
    run -render nao-existe.json -no-open
    expect_code 1
    grep -q '^erro: ' .err || fail "no line starting with 'erro: ' on stderr"
    expect_no_files
    ;;
temperature)
    # The shortest test: three rest samples over 6 s, one load sample at 2 s.
    run -temperatura -temperatura-tempo 1s -no-open -sem-pastas -o r.html -json r.json
    expect_code 0
    grep -q '^Teste de temperatura: o processador vai ficar em carga total por 1 segundos\.' .out ||
        fail "no announcement"
    grep -q '^  Temperatura: ' .out || fail "no temperature line in the summary"
    python3 - r.json "$(nproc)" <<'PY' || fail "stress section"
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))["stress"]
assert s["status"] == "", s["status"]
assert s["seconds"] == 2, s["seconds"]
assert s["threads"] == int(sys.argv[2]), (s["threads"], sys.argv[2])
assert [x["t"] for x in s["samples"]][:3] == [-5, -3, -1], s["samples"]
assert len(s["samples"]) == 4 and 1.9 <= s["samples"][3]["t"] <= 2.5, s["samples"]
assert s["verdict"], "no verdict"
PY
    ;;
no-wmi | no-pdh)
    # A machine whose WMI service or performance counters are broken still
    # gets its report; the collectors that needed them say why.
    dll=wbemprox want=yes
    [ "$case" = no-pdh ] && dll=pdh want=
    export QUORVEX_WINE_DISABLE=$dll
    run -sem-pastas -no-open -o r.html -json r.json
    expect_code 0
    [ -s r.html ] || fail "no HTML report"
    python3 - r.json "$want" <<'PY' || fail "diagnostics"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
errors = [d for d in r["diagnostics"] if d.get("error")]
if sys.argv[2]:
    assert len(errors) >= 5, errors
PY
    ;;
no-iphlpapi)
    # The network functions are looked up from the system folder, not
    # imported: without the DLL the program still starts, and only the
    # network collector says what it missed.
    export QUORVEX_WINE_DISABLE=iphlpapi
    run -sem-pastas -no-open -o r.html -json r.json
    expect_code 0
    [ -s r.html ] || fail "no HTML report"
    python3 - r.json <<'PY' || fail "diagnostics"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
net = [d for d in r["diagnostics"] if d.get("collector") == "rede"]
assert net and "GetAdaptersAddresses" in net[0].get("error", ""), net
PY
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

#!/bin/sh
# The report files a user keeps, and the question they must see, end to end.
# usage: outputs_test.sh RUNNER EXE CASE
# RUNNER "-" runs EXE directly; otherwise it starts a Windows program (the
# build's Wine wrapper). The program runs as a copy in an empty temporary
# folder, which is therefore the folder of its default reports.
#
#   same-minute  a second run in the same minute keeps the first report
#   together     two runs started at once keep two reports
#   clash        -o and -json naming one file: refused, the report there
#                left byte for byte
#   read-only    an output folder that refuses files fails before collecting
#                (a read-only tmpfs: root only, else skipped with 77)
#   question     output redirected, input on a terminal (tmux): the question
#                shows on the terminal and its answer is taken (no tmux:
#                skipped with 77)
set -eu

runner=$1 exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") case=$3
work=$(mktemp -d)
session=
cleanup() {
    [ -z "$session" ] || tmux -L "$session" kill-server 2>/dev/null || true
    ! mountpoint -q "$work/ro" 2>/dev/null || umount "$work/ro" || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
program=./$(basename "$exe")
cp "$exe" "$program"

fail() {
    echo "FAIL ($case): $*" >&2
    for f in .out .err saida.txt erro.txt pane.txt; do
        [ -f "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }
    done
    echo "--- folder:" >&2
    ls -la >&2
    exit 1
}

# start ARGS...: the program as a user starts it here.
start() {
    if [ "$runner" = - ]; then "$program" "$@"; else "$runner" "$program" "$@"; fi
}

# run ARGS...: one run, its exit code in $code, its output in .out and .err.
run() {
    code=0
    start "$@" >.out 2>.err </dev/null || code=$?
}

# The file name of the report a run's output names, whichever system's path
# it printed.
saved_name() {
    sed -n 's/^Relatório salvo em: //p' "$1" | tr -d '\r' | sed 's/.*[\\/]//'
}

expect_report() {
    [ -f "$1" ] || fail "no report $1"
    head -c 15 "$1" | grep -q '<!DOCTYPE html>' || fail "$1 is not a report page"
}

expect_no_leftovers() {
    left=$(ls -A | grep '^\.quorvex-' || true)
    [ -z "$left" ] || fail "temporary files left: $left"
}

reports() { ls | grep '^relatorio-.*\.html$' || true; }

case $case in
same-minute)
    run -sem-pastas -no-open
    [ "$code" -eq 0 ] || fail "first run: exit code $code"
    first=$(saved_name .out)
    expect_report "$first"
    # The same machine's name for this minute and the next one are both
    # taken already: however the clock turns, the second run meets a
    # report of its own minute and must not replace it.
    prefix=${first%????-??-??_????.html}
    next="$prefix$(date -d '+1 min' +%Y-%m-%d_%H%M).html"
    [ "$next" = "$first" ] || echo "relatório do dono" >"$next"
    sha256sum "$first" "$next" >../sums.$$
    run -sem-pastas -no-open
    [ "$code" -eq 0 ] || fail "second run: exit code $code"
    second=$(saved_name .out)
    sha256sum -c --quiet ../sums.$$ || fail "an earlier report changed"
    rm -f ../sums.$$
    case $second in
    "${first%.html}-2.html" | "${next%.html}-2.html") ;;
    *) fail "second report named $second, want the next number after $first or $next" ;;
    esac
    expect_report "$second"
    [ "$(reports | wc -l)" -eq 3 ] || fail "want 3 reports: $(reports)"
    expect_no_leftovers
    ;;
together)
    c1=0 c2=0
    start -sem-pastas -no-open >.out1 2>.err1 </dev/null &
    p1=$!
    start -sem-pastas -no-open >.out2 2>.err2 </dev/null &
    p2=$!
    wait $p1 || c1=$?
    wait $p2 || c2=$?
    cat .out1 .err1 .out2 .err2 >.out
    [ "$c1" -eq 0 ] && [ "$c2" -eq 0 ] || fail "exit codes $c1 and $c2"
    one=$(saved_name .out1)
    two=$(saved_name .out2)
    [ "$one" != "$two" ] || fail "both runs say they saved $one"
    expect_report "$one"
    expect_report "$two"
    [ "$(reports | wc -l)" -eq 2 ] || fail "want 2 reports: $(reports)"
    expect_no_leftovers
    ;;
clash)
    head -c 30000 /dev/urandom | base64 >r.html
    sha256sum r.html >../sums.$$
    set -- "-o r.html -json r.html" "-o ./r.html -json r.html"
    [ "$runner" = - ] || set -- "$@" "-o .\\r.html -json R.HTML"
    for args in "$@"; do
        # shellcheck disable=SC2086 # the words of args are the options
        run $args -sem-pastas -no-open
        [ "$code" -eq 2 ] || fail "$args: exit code $code, want 2"
        grep -q 'o mesmo arquivo' .err || fail "$args: no message naming the clash"
        [ ! -s .out ] || fail "$args: the run went on"
        sha256sum -c --quiet ../sums.$$ || fail "$args: the report changed"
        [ "$(ls | grep -v -x -e r.html -e "${program#./}" || true)" = "" ] || fail "$args: files written"
    done
    rm -f ../sums.$$
    ;;
read-only)
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: a read-only folder for root needs a read-only mount, which only root may make"
        exit 77
    fi
    mkdir ro
    if ! mount -t tmpfs -o ro,size=64k tmpfs ro 2>.err; then
        echo "SKIP: could not mount a read-only tmpfs: $(cat .err)"
        exit 77
    fi
    # The purchase evaluation would collect, then load the processor for a
    # minute; the refusal must come before any of it.
    for args in "-o ro/rel.html" "-json ro/rel.json" "-o ro"; do
        # shellcheck disable=SC2086
        run -usado -no-open $args
        [ "$code" -eq 2 ] || fail "$args: exit code $code, want 2"
        case $args in
        "-o ro") want='^opção -o: .*ro é uma pasta' ;;
        -json*) want='^opção -json: não é possível gravar na pasta .*ro: ' ;;
        *) want='^opção -o: não é possível gravar na pasta .*ro: ' ;;
        esac
        grep -q "$want" .err || fail "$args: stderr does not match $want"
        [ ! -s .out ] || fail "$args: the run started collecting"
    done
    ;;
question)
    if ! command -v tmux >/dev/null; then
        echo "SKIP: tmux is not installed (scripts/setup installs it)"
        exit 77
    fi
    session=quorvex-e2e-$$
    # Output to a file, input from the terminal: a prompt's "> saida.txt".
    # Under Wine cmd is that prompt, so that the program shares its console
    # as it would on Windows (alone on it, it would take the dialog path).
    options="-no-open -temperatura-tempo 1s -json r.json"
    if [ "$runner" = - ]; then
        line="$program $options >saida.txt 2>erro.txt; echo \$? >fim"
    else
        line="'$runner' cmd /c '$(basename "$program") $options >saida.txt 2>erro.txt'; echo \$? >fim"
    fi
    tmux -L "$session" new-session -d -x 200 -y 50 -c "$work" "$line"
    asked=
    for _ in $(seq 1 240); do
        tmux -L "$session" capture-pane -p >pane.txt 2>/dev/null || true
        if grep -q 'Escolha \[1\]:' pane.txt; then asked=yes; break; fi
        [ -f fim ] && break
        sleep 0.25
    done
    [ -n "$asked" ] || fail "the question never showed on the terminal"
    grep -q '3) Vou comprar este computador' pane.txt || fail "the choices are not on the terminal"
    tmux -L "$session" send-keys 3 Enter
    for _ in $(seq 1 240); do
        [ -s fim ] && break
        sleep 0.25
    done
    [ -s fim ] || fail "the run did not end after the answer"
    [ "$(cat fim)" -eq 0 ] || fail "exit code $(cat fim)"
    ! grep -q 'Escolha' saida.txt || fail "the question went into the redirected output"
    grep -q '^Relatório salvo em: ' saida.txt || fail "no report"
    grep -q '"mode": "usado"' r.json || fail "the answer 3 was not taken: no purchase evaluation"
    grep -q '^  Teste de temperatura: ' saida.txt || fail "no plain progress line"
    [ "$(tr -cd '\r' <saida.txt | wc -c)" -eq 0 ] || fail "carriage returns in the redirected output"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
echo "ok: $case"

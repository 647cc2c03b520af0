#!/bin/sh
# A report written onto a full volume: the run ends with exit code 1 and a
# clear error, the report already there is left byte for byte as it was, and
# no half-written file is left beside it; the same for -json, after which the
# HTML report written elsewhere is still shown.
# usage: full_disk_test.sh RUNNER EXE
# RUNNER starts the program ("-" runs EXE directly; under Wine the build's
# wrapper, the folders reached through the drive Wine maps to the Linux root).
# The full volume is a small tmpfs, which only root may mount: without it the
# test says so and ends with 77, which ctest counts as skipped.
set -eu

runner=$1 exe=$2
work=$(mktemp -d)
full="$work/cheio"
mkdir "$full"
cleanup() {
    umount "$full" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: montar um tmpfs pequeno (disco cheio) exige root"
    exit 77
fi
if ! mount -t tmpfs -o size=120k tmpfs "$full" 2>"$work/mount.err"; then
    echo "SKIP: não foi possível montar um tmpfs: $(cat "$work/mount.err")"
    exit 77
fi
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout:" >&2; cat .out >&2 || true
    echo "--- stderr:" >&2; cat .err >&2 || true
    echo "--- cheio:" >&2; ls -la cheio >&2 || true
    exit 1
}

run() {
    code=0
    if [ "$runner" = - ]; then
        "$exe" "$@" >.out.raw 2>.err.raw </dev/null || code=$?
    else
        "$runner" "$exe" "$@" >.out.raw 2>.err.raw </dev/null || code=$?
    fi
    tr -d '\r' <.out.raw >.out
    tr -d '\r' <.err.raw >.err
}

# Earlier reports with content of their own, then the volume filled up.
head -c 40000 /dev/urandom | base64 >cheio/r.html
head -c 20000 /dev/urandom | base64 >cheio/r.json
dd if=/dev/zero of=cheio/enche bs=1024 2>/dev/null || true
[ "$(df -k --output=avail cheio | tail -1 | tr -d ' ')" -le 4 ] || fail "the volume is not full"
sha256sum cheio/r.html cheio/r.json >sums

expect_left_alone() {
    sha256sum -c --quiet sums || fail "$1: the earlier report changed"
    left=$(ls -A cheio | grep -v -x -e r.html -e r.json -e enche || true)
    [ -z "$left" ] || fail "$1: files left on the full volume: $left"
}

run -sem-pastas -no-open -timeout 30s -o cheio/r.html
[ "$code" -eq 1 ] || fail "-o: exit code $code, want 1"
grep -q '^erro: renderizar: gravar cheio/r.html: ' .err || fail "-o: no error naming the report"
! grep -q '^Relatório salvo em:' .out || fail "-o: the run says it saved the report"
expect_left_alone -o

run -sem-pastas -no-open -timeout 30s -o novo.html -json cheio/r.json
[ "$code" -eq 1 ] || fail "-json: exit code $code, want 1"
grep -q '^erro: gravar JSON: gravar cheio/r.json: ' .err || fail "-json: no error naming the JSON file"
grep -q '^Relatório salvo em: ' .out || fail "-json: the HTML file should have been written first"
[ -s novo.html ] || fail "-json: no HTML file"
# The report itself is safe: the run says so and still shows its summary.
grep -q '^O relatório HTML foi salvo; só o arquivo JSON não pôde ser gravado\.$' .out || fail "-json: no word that the HTML was saved"
grep -q '^  Máquina: ' .out || fail "-json: no summary"
expect_left_alone -json

echo "ok: full volume, both files kept"

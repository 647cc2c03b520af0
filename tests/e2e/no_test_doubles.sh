#!/bin/sh
# The shipped program links no test double: no symbol of it names a fake, a
# recording console or a volume held in memory. The symbols must include the
# program's own entry points, so a file read wrongly (or stripped) fails
# rather than passing empty.
#
# usage: no_test_doubles.sh NM FILE
nm=$1
file=$2
symbols=$("$nm" -C "$file") || { echo "FAIL: $nm could not list the symbols of $file"; exit 1; }
if ! printf '%s\n' "$symbols" | grep -q ' qv::CollectAll('; then
    echo "FAIL: $file lists no symbol of the program (qv::CollectAll): stripped, or not the program"
    exit 1
fi
doubles=$(printf '%s\n' "$symbols" | grep -E '\b(Fake|Recording)[A-Z]|\bMemoryVolumeBytes\b')
if [ -n "$doubles" ]; then
    echo "FAIL: test doubles linked into $file:"
    printf '%s\n' "$doubles" | head -20
    exit 1
fi
echo "ok: $(printf '%s\n' "$symbols" | wc -l) symbols, no test double"

#!/bin/sh
# Runs unit tests on a monotonic clock that reads 14 hours since boot, in a time namespace of their own: the page's
# notes are stamped with that clock. Skipped (77) where the system refuses such namespaces.
# Arguments: the unshare program, the unit test program, a GoogleTest filter.
unshare=$1 tests=$2 filter=$3
clock="-rT --monotonic 50400"
# shellcheck disable=SC2086
"$unshare" $clock true 2>/dev/null || { echo "no time namespace here: skipped"; exit 77; }
# shellcheck disable=SC2086
output=$("$unshare" $clock "$tests" --gtest_filter="$filter" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 0 ] || exit "$status"
echo "$output" | grep -q '^\[       OK \]' || { echo "the filter selected no test"; exit 1; }

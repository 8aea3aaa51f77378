#!/bin/sh
# Runs a share of a test program's suites in one process, in their order:
# the suites whose place in the listing, counted from 0, leaves SHARD over
# when divided by COUNT. ctest runs every test in a process of its own;
# these runs show state that one test leaves behind for the next.
#   Test_OneProcess.sh PROGRAM SHARD COUNT [gtest switches...]
set -eu
program=$1 shard=$2 count=$3
shift 3
filter=$("$program" --gtest_list_tests | awk -v shard="$shard" -v count="$count" '
  /^[^ ]/ && $1 ~ /[.]$/ { if (n++ % count == shard) { printf "%s%s*", sep, $1; sep = ":" } }')
exec "$program" --gtest_filter="$filter" "$@"

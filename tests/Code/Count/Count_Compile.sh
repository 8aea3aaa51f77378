#!/usr/bin/env bash
# A call of a built-in with a count its row does not take fails to compile,
# with the static check's message; the same file with the right counts
# compiles (so the failure is the count's, not a broken include).
# USES is the header of the records the source names, as the build gives
# each source file (VX_FILE_USES).
#   Count_Compile.sh COMPILER SOURCE USES INCLUDE_DIR...
set -u
compiler=$1 source=$2 uses=$3
shift 3
includes=(-DVX_FILE_USES="\"$uses\"")
for d in "$@"; do includes+=(-I "$d"); done
if ! "$compiler" -x c++ -std=c++20 -fsyntax-only "${includes[@]}" "$source" 2>/tmp/vx_count_ok.$$; then
  cat /tmp/vx_count_ok.$$; rm -f /tmp/vx_count_ok.$$
  echo "FAIL: the calls with the registered counts do not compile"; exit 1
fi
if "$compiler" -x c++ -std=c++20 -fsyntax-only -DVX_WRONG_COUNT "${includes[@]}" "$source" 2>/tmp/vx_count_bad.$$; then
  rm -f /tmp/vx_count_ok.$$ /tmp/vx_count_bad.$$
  echo "FAIL: a call with a wrong count compiles"; exit 1
fi
n=$(grep -c "wrong number of arguments to a built-in" /tmp/vx_count_bad.$$)
rm -f /tmp/vx_count_ok.$$ /tmp/vx_count_bad.$$
if [ "$n" -lt 2 ]; then echo "FAIL: expected the count check on both calls, found $n"; exit 1; fi
echo "both wrong calls refused"

#!/bin/sh
# Fits cases of the spatial family test (tests/spatial/space_family_test.cpp)
# with their ends written out, descends from each end in R
# (spatial_dichotomous_descents.R) and prints the table of the ends, the
# descents' gains and the checks.
#
# Usage: spatial_family_descents.sh FOLDER PATTERN...
#   FOLDER   where the ends (<case>.end), the test's output (<case>.out) and
#            the descents (<case>.desc) go; made if missing
#   PATTERN  case names, gtest wildcards allowed (A_N6_item14_1dim_pfixed,
#            'D03_*', 'H*'; '*' is all 108: hours)
# Settings (environment):
#   KEBO_SPATIAL_TESTS  the test binary (default: build/rel/tests/spatial/spatial_tests
#                       of this tree; a Release build with the tests)
#   KEBO_THREADS        threads of each fit (default 2)
#   JOBS                cases run side by side, fits and descents alike (default 3)
# Each case is its own process, so each end's CPU seconds are its own. A case
# whose .end is already in FOLDER is not fitted again, nor one whose .desc is
# there descended again (remove them to redo). The table covers every end in
# FOLDER; the exit status is that of its checks (0: no violation).
set -eu

if [ $# -lt 2 ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
folder=$1
shift
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
binary=${KEBO_SPATIAL_TESTS:-$root/build/rel/tests/spatial/spatial_tests}
jobs=${JOBS:-3}
KEBO_THREADS=${KEBO_THREADS:-2}
export KEBO_THREADS
if [ ! -x "$binary" ]; then
  echo "No test binary $binary: build the target spatial_tests of a Release build with KEBO_TESTS=ON." >&2
  exit 2
fi

test=Networks/SpatialFamily.EndsNearOptimsBestBelowTheNullModel
filter=
for pattern in "$@"; do
  filter="${filter:+$filter:}$test/$pattern"
done
cases=$("$binary" --gtest_list_tests --gtest_filter="$filter" |
  sed -n 's|^  EndsNearOptimsBestBelowTheNullModel/\([^ ]*\).*|\1|p')
if [ -z "$cases" ]; then
  echo "No case of the family test matches: $*" >&2
  exit 2
fi
echo "$(echo "$cases" | wc -l) cases, $jobs at a time, $KEBO_THREADS threads a fit; ends in $folder"

# The fits: each case alone in its own process.
echo "$cases" | while read -r name; do
  [ -f "$folder/$name.end" ] || echo "$name"
done | xargs -r -P "$jobs" -n 1 sh -c '
  if KEBO_FAMILY_ENDS="$2" "$1" --gtest_filter="$3/$4" >"$2/$4.out" 2>&1; then
    echo "fitted $4"
  else
    echo "fitted $4: the test FAILED (see $2/$4.out)"
  fi' sh "$binary" "$folder" "$test"

# The descents: each case alone in its own R process.
echo "$cases" | while read -r name; do
  if [ ! -f "$folder/$name.end" ]; then
    echo "no end written for $name (see $folder/$name.out)" >&2
  elif [ ! -f "$folder/$name.desc" ]; then
    echo "$name"
  fi
done | xargs -r -P "$jobs" -n 1 sh -c '
  Rscript "$1/spatial_dichotomous_descents.R" "$2" "$3" >/dev/null 2>"$2/$3.rerr" &&
    echo "descended from $3" || echo "the descents of $3 FAILED (see $2/$3.rerr)"' sh "$here" "$folder"

echo
Rscript "$here/spatial_dichotomous_descents.R" "$folder"

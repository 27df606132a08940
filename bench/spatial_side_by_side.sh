#!/bin/sh
# Runs the spatial benchmark of this tree and of an earlier commit side by
# side: the same benchmark file (bench/spatial_bench.cpp of this tree) built
# against both trees in Release, the two runs at the same time, so that both
# see the same load. Prints the machine's load before and after.
#
#   bench/spatial_side_by_side.sh [COMMIT] [FILTER]
#
# COMMIT: the earlier tree (default 844bb6f, main before the speed-ups);
# FILTER: a benchmark filter (default the 55-person fit). KEBO_THREADS sets
# the threads of this tree's tasks (default the machine's cores) and
# KEBO_PAIR_THREADS those of its pool of pair terms (default one); the
# earlier tree has neither.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-844bb6f}
filter=${2:-BM_SpatialClusteredFit/55/}
out="$here/build/side"
base="$out/base-$commit"
mkdir -p "$out"
if [ ! -d "$base/src" ]; then
  mkdir -p "$base/src"
  git -C "$here" archive "$commit" | tar -x -C "$base/src"
fi
cp "$here/bench/spatial_bench.cpp" "$base/src/bench/spatial_bench.cpp"
for tree in "$base/src:$base/build" "$here:$out/this"; do
  src=${tree%%:*}
  bld=${tree#*:}
  cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DKEBO_TESTS=OFF >/dev/null
  cmake --build "$bld" -j3 --target kebo_bench >/dev/null
done
echo "load before: $(uptime)"
"$base/build/bench/kebo_bench" --benchmark_filter="$filter" >"$out/base.txt" 2>&1 &
earlier=$!
"$out/this/bench/kebo_bench" --benchmark_filter="$filter" >"$out/this.txt" 2>&1 &
this=$!
wait $earlier
wait $this
echo "load after: $(uptime)"
echo "== $commit"
grep '^BM_' "$out/base.txt"
echo "== this tree (KEBO_THREADS=${KEBO_THREADS:-default})"
grep '^BM_' "$out/this.txt"

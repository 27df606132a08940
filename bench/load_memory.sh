#!/bin/sh
# The peak memory (resident, /usr/bin/time -v) of a load in part of a large
# data file, and of a whole load of as many records: KEBO started in a fresh
# temporary folder for each run, its answers fed on stdin (the file's name,
# the number of cases, EXIT and "n"), so that no settings file of an earlier
# run offers another file.
#
#   bench/load_memory.sh [KEBO...]
#
# KEBO: the programs to measure, one after another, back to back (default
# build/release/kebo of this tree, made by `make build-release`). BASE=COMMIT
# builds that commit's tree in Release (in build/side) and measures it
# first, beside the programs given. RECORDS (default 100) is the number of
# cases typed.
#
# The files: 80 groups of 120 persons, every ordered pair of a group one
# record (group, ego, alter and two values; persons numbered on from group
# to group), 1 142 400 records, written with a count line ("$NVAR:  2")
# and without one (the count of variables typed: 2); and the first RECORDS
# records of it, loaded whole. Each in three shapes: each record on one
# line; over two lines (group, ego and alter; the two values); over three
# (group, ego and alter; a value; a value). The ratio is the larger peak
# of the load in part over the whole load's.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
records=${RECORDS:-100}
work=$(mktemp -d "${TMPDIR:-/tmp}/kebo-load-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

programs=""
if [ -n "${BASE:-}" ]; then
  base="$here/build/side/mem-base-$BASE"
  if [ ! -d "$base/src" ]; then
    mkdir -p "$base/src"
    git -C "$here" archive "$BASE" | tar -x -C "$base/src"
  fi
  cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DKEBO_TESTS=OFF -DKEBO_BENCH=OFF >/dev/null
  cmake --build "$base/build" -j 3 --target kebo >/dev/null
  programs="$base/build/kebo"
fi
if [ $# -eq 0 ]; then
  set -- "$here/build/release/kebo"
fi
for p in "$@"; do programs="$programs $(cd "$(dirname "$p")" && pwd)/$(basename "$p")"; done

# The data files: SHAPE 1, 2 or 3 (the lines of a record).
for shape in 1 2 3; do
  awk -v shape="$shape" 'BEGIN {
    for (g = 1; g <= 80; ++g)
      for (e = 1; e <= 120; ++e)
        for (a = 1; a <= 120; ++a)
          if (e != a) {
            ids = sprintf("%d %d %d", g, (g - 1) * 120 + e, (g - 1) * 120 + a)
            v1 = (g + e + a) % 2; v2 = (e * a) % 3 == 0
            if (shape == 1) printf "%s %d %d\n", ids, v1, v2
            else if (shape == 2) printf "%s\n%d %d\n", ids, v1, v2
            else printf "%s\n%d\n%d\n", ids, v1, v2
          }
  }' >"$work/nocount$shape.dat"
  { printf '$NVAR:  2\n'; cat "$work/nocount$shape.dat"; } >"$work/counted$shape.dat"
  head -n "$((records * shape))" "$work/nocount$shape.dat" >"$work/part$shape.dat"
done

# PROGRAM FILE ANSWERS...: the peak resident set in kB of one run.
peak() {
  program=$1
  file=$2
  shift 2
  run="$work/run"
  rm -rf "$run"
  mkdir "$run"
  ln -s "$work/$file" "$run/$file"
  printf '%s\n' "$file" "$@" EXIT n >"$work/answers"
  (cd "$run" && /usr/bin/time -v "$program" <"$work/answers" >"$work/screen" 2>"$work/time") || true
  grep 'Maximum resident set size' "$work/time" | awk '{ print $NF }'
}

echo "machine: $(uname -srm), $(nproc) cores; load: $(uptime | sed 's/.*load average: //')"
echo "file: $(wc -l <"$work/nocount1.dat") records, $(wc -c <"$work/counted1.dat") bytes with a count line on one line a record"
printf '%-50s %5s %14s %14s %14s %6s\n' program lines "part, counted" "part, typed" "whole $records" ratio
for program in $programs; do
  for shape in 1 2 3; do
    counted=$(peak "$program" "counted$shape.dat" "$records")
    typed=$(peak "$program" "nocount$shape.dat" "$records" 2)
    whole=$(peak "$program" "part$shape.dat" "" 2)
    ratio=$(awk -v c="$counted" -v t="$typed" -v w="$whole" 'BEGIN { m = c > t ? c : t; if (w > 0) printf "%.2f", m / w }')
    printf '%-50s %5s %11s kB %11s kB %11s kB %6s\n' "$program" "$shape" "$counted" "$typed" "$whole" "$ratio"
  done
done
echo "load after: $(uptime | sed 's/.*load average: //')"

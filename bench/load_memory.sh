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
# records of it, loaded whole.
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

# The data files.
awk 'BEGIN {
  for (g = 1; g <= 80; ++g)
    for (e = 1; e <= 120; ++e)
      for (a = 1; a <= 120; ++a)
        if (e != a) printf "%d %d %d %d %d\n", g, (g - 1) * 120 + e, (g - 1) * 120 + a, (g + e + a) % 2, (e * a) % 3 == 0
}' >"$work/nocount.dat"
{ printf '$NVAR:  2\n'; cat "$work/nocount.dat"; } >"$work/counted.dat"
head -n "$records" "$work/nocount.dat" >"$work/part.dat"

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
echo "file: $(wc -l <"$work/nocount.dat") records, $(wc -c <"$work/counted.dat") bytes with a count line"
printf '%-60s %14s %14s %14s\n' program "part, counted" "part, typed" "whole $records"
for program in $programs; do
  counted=$(peak "$program" counted.dat "$records")
  typed=$(peak "$program" nocount.dat "$records" 2)
  whole=$(peak "$program" part.dat "" 2)
  printf '%-60s %11s kB %11s kB %11s kB\n' "$program" "$counted" "$typed" "$whole"
done
echo "load after: $(uptime | sed 's/.*load average: //')"

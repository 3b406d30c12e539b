#!/usr/bin/env bash
# Cold-cache timings of the scans against du, run for run.
#
#   bench/cold-bench.sh [--runs N] [--build DIR] [--warm] TREE
#
# Each round drops the page cache (root only) before every run, then times
# the program and the matching du one after the other, alternating which
# goes first. Pairs: the window's tree listing (folderscan-bench
# files-subs) against du -ab, the window's sized tree report (folders-subs
# --sizes) against du -b, and the same two through the command line when
# the program has one. Prints each pair's times and ratio, then the
# medians. --warm skips the cache drops (warm-cache figures).
set -euo pipefail

runs=5
build="$(cd "$(dirname "$0")/.." && pwd)/build"
warm=0
while [ $# -gt 1 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --warm) warm=1; shift ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 [--runs N] [--build DIR] [--warm] TREE" >&2
  exit 2
fi
tree="$1"
if [ "$warm" = 0 ] && [ "$(id -u)" -ne 0 ]; then
  echo "$0: dropping the page cache needs root; run as root or with --warm" >&2
  exit 2
fi
bench="$build/bench/folderscan-bench"
program="$build/folderscan"
[ -x "$bench" ] || { echo "$0: $bench not built" >&2; exit 2; }

drop() {
  [ "$warm" = 1 ] && return 0
  sync
  echo 3 > /proc/sys/vm/drop_caches
}

# Seconds a command takes, its output thrown away.
seconds() {
  local start end
  drop
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || { echo "$0: failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

pairs=("files-subs|$bench files-subs $tree|du -ab $tree"
       "folders-subs --sizes|$bench folders-subs $tree --sizes|du -b $tree")
if "$program" --help 2>/dev/null | grep -q -- '--files'; then
  pairs+=("cli --files --subs|$program --files --subs $tree --export /dev/null --quiet|du -ab $tree"
          "cli --folders --subs --sizes|$program --folders --subs --sizes $tree --export /dev/null --quiet|du -b $tree")
fi

export QT_QPA_PLATFORM=offscreen
for pair in "${pairs[@]}"; do
  IFS='|' read -r name ours theirs <<< "$pair"
  echo "== $name  vs  ${theirs%% $tree}"
  ratios=() mine=() gnu=()
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      a=$(seconds $ours); b=$(seconds $theirs)
    else
      b=$(seconds $theirs); a=$(seconds $ours)
    fi
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }')
    printf '  run %d: %.3f s  vs  %.3f s  ratio %.2f\n' $((i + 1)) "$a" "$b" "$r"
    mine+=("$a") gnu+=("$b") ratios+=("$r")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
  printf '  median: %.3f s  vs  %.3f s  ratio of medians %.2f  median ratio %.2f\n' \
    "$(median "${mine[@]}")" "$(median "${gnu[@]}")" \
    "$(awk -v a="$(median "${mine[@]}")" -v b="$(median "${gnu[@]}")" 'BEGIN { print a / b }')" \
    "$(median "${ratios[@]}")"
done

#!/usr/bin/env bash
# Makes the seed corpora of every fuzz target afresh from the project's own
# outputs (see fuzz/seeds.cpp), in OUTDIR/<target>/.
# Usage: make_seeds.sh SEED_WRITER OUTDIR
set -euo pipefail
writer=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
"$writer" "$out"
for target in "$out"/*/; do
  echo "seeds: $(ls "$target" | wc -l) inputs for $(basename "$target")"
done

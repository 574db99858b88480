#!/usr/bin/env bash
# Makes the seed corpora of every fuzz target afresh from the project's own
# outputs (see fuzz/seeds.cpp), in OUTDIR/<target>/; the model files of
# models/ join the model files' seeds.
# Usage: make_seeds.sh SEED_WRITER OUTDIR
set -euo pipefail
writer=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
"$writer" "$out"
cp "$(dirname "$0")"/../models/*.json "$out/model_file/"
for target in "$out"/*/; do
  echo "seeds: $(ls "$target" | wc -l) inputs for $(basename "$target")"
done

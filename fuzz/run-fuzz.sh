#!/usr/bin/env bash
# Builds the Pomelo frame fuzz target (decoders and body parse) with clang's libFuzzer and runs it for a fixed number of
# inputs from the seed corpus. New inputs go to a scratch folder, never into the source tree.
#   run-fuzz.sh <clang++> <work folder> [runs]
set -euo pipefail
CXX=$1
WORK=$2
RUNS=${3:-20000}
SRC=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$WORK"
"$CXX" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$SRC/src" "$SRC/fuzz/PomeloFuzz.cpp" "$SRC/src/chat/PomeloProtocol.cpp" "$SRC/src/platform/base/Value.cpp" \
  -o "$WORK/fuzz_pomelo"
rm -rf "$WORK/new" && mkdir -p "$WORK/new"
"$WORK/fuzz_pomelo" -runs="$RUNS" -seed=1 -max_len=65536 "$WORK/new" "$SRC/fuzz/corpus/pomelo"

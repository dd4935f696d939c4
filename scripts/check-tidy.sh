#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) and fails on any warning.
#   scripts/check-tidy.sh [BASE]   the C++ files changed since BASE, uncommitted
#                                  changes included (default HEAD^1: for a merge,
#                                  everything the merged branch brought; where
#                                  HEAD has no parent, the first commit or a
#                                  shallow clone, every file; every file too
#                                  when .clang-tidy changed)
#   scripts/check-tidy.sh --all    every file the build compiles
# Needs the compile database of a configured build: build/, or $TUNAVO_BUILD_DIR.
# A changed header is checked through the sources that include it. Files the
# build does not compile (the Windows-only sources) are left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${TUNAVO_BUILD_DIR:-$root/build}
db=$build/compile_commands.json
tidy=${CLANG_TIDY:-clang-tidy}
if [ ! -f "$db" ]; then
  echo "check-tidy: no $db; configure a build first (scripts/build.sh)" >&2
  exit 2
fi

# The sources in the compile database, relative to the root, that git tracks
# (so generated files in the build stay out).
compiled=$(python3 - "$db" "$root" <<'PY'
import json, os, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + "/"):
        print(path[len(root) + 1:])
PY
)
tracked=$(git ls-files '*.cpp' '*.c')
compiled=$(comm -12 <(sort -u <<<"$compiled") <(sort -u <<<"$tracked"))

all=false
[ "${1:-}" = "--all" ] && all=true
base=${1:-HEAD^1}
if ! $all && ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
  if [ -n "${1:-}" ]; then
    echo "check-tidy: no commit $base (a shallow clone?)" >&2
    exit 2
  fi
  # Nothing here says what HEAD changed, so nothing may go unchecked.
  echo "check-tidy: HEAD has no parent here (first commit or shallow clone): checking every file"
  all=true
elif ! $all && ! git diff --quiet "$base" -- .clang-tidy; then
  echo "check-tidy: .clang-tidy changed since $base: checking every file"
  all=true
fi
if $all; then
  files=$compiled
else
  changed=$(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.c' '*.h')
  files=$(grep -E '\.(cpp|c)$' <<<"$changed" || true)
  # Each changed header brings the compiled sources that include it by name.
  for h in $(grep -E '\.h$' <<<"$changed" || true); do
    name=$(basename "$h")
    if [ -n "$compiled" ]; then
      files+=$'\n'$(xargs grep -lE "^#include \"([^\"]*/)?${name//./\\.}\"" <<<"$compiled" || true)
    fi
  done
  files=$(comm -12 <(sort -u <<<"$files") <(sort -u <<<"$compiled"))
fi
files=$(sed '/^$/d' <<<"$files")
if [ -z "$files" ]; then
  echo "clang-tidy: no compiled C++ file to check"
  exit 0
fi

count=$(wc -l <<<"$files")
echo "clang-tidy: checking $count file(s)"
# Each file's report is printed whole, only when it has a finding.
export tidy build
xargs -d '\n' -P "${TUNAVO_JOBS:-$(nproc)}" -n 1 sh -c '
  out=$("$tidy" -p "$build" --quiet --warnings-as-errors="*" "$1" 2>&1) && exit 0
  printf "%s\n" "$out" | grep -v "warnings\? generated\.$"
  exit 1' check-tidy <<<"$files" || {
  echo "clang-tidy: findings above" >&2
  exit 1
}
echo "clang-tidy: no findings"

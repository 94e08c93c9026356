#!/usr/bin/env bash
# Checks every tracked C and C++ file against .clang-format: prints the files that
# clang-format would change and exits 1 when there is one. `clang-format -i FILE` formats one.
set -uo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
}

# One line per file that differs, from parallel clang-format runs.
differing=$(git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc' |
  xargs -0 -n 20 -P "$(nproc)" sh -c '
    for file; do "$0" --style=file "$file" | cmp -s - "$file" || echo "$file"; done' "${format}" |
  sort)

if [ -n "${differing}" ]; then
  echo "check_format: these files differ from .clang-format (clang-format -i FILE formats one):"
  sed 's/^/  /' <<<"${differing}"
  exit 1
fi
echo "check_format: $(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc' | wc -l) files as .clang-format says"

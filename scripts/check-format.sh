#!/usr/bin/env bash
# Checks that every C++ file of the tree follows .clang-format, changing
# nothing. Lists the files that differ; `make format` rewrites them.
# clang-format comes from scripts/deps.sh (Debian 12: clang-format 14; other
# versions may format a few constructs differently).
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$FORMAT" > /dev/null; then
  echo "check-format: $FORMAT not found (make deps installs it)" >&2
  exit 1
fi
mapfile -d '' files < <(find engine game apps tests bench fuzz \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
bad=()
for f in "${files[@]}"; do
  "$FORMAT" --dry-run -Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  printf '%s\n' "${bad[@]}"
  echo "check-format: ${#bad[@]} of ${#files[@]} files differ from .clang-format ($("$FORMAT" --version)); run make format" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} files follow .clang-format"

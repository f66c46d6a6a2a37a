#!/bin/sh
# Fails when a C or C++ source of the tree is not as .clang-format has it.
# Sources under tests/data are fixtures, kept as they are.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' '*.c' | grep -v '^tests/data/' | xargs clang-format --dry-run --Werror

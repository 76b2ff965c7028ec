#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the tree names its licence in its first lines, as distributions check.
set -euo pipefail
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to check"
    exit 0
fi
missing=0
while read -r file; do
    [ -f "$file" ] || continue
    if ! head -3 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
        echo "no SPDX licence line in the first lines of $file"
        missing=1
    fi
done < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.h.in' '*.cmake' '*.cmake.in' '*.sh' '*.1.in' \
             'CMakeLists.txt' '*/CMakeLists.txt' 'scripts/*' '.ci/run')
# The data files whose formats allow a comment, the AppStream metadata under its own licence.
while read -r file; do
    [ -f "$file" ] || continue
    if ! head -3 "$file" | grep -q 'SPDX-License-Identifier: [A-Za-z0-9.-]'; then
        echo "no SPDX licence line in the first lines of $file"
        missing=1
    fi
done < <(git ls-files -- 'data/*.desktop' 'data/*.xml' 'data/*.svg' 'data/*.1.in')
exit $missing

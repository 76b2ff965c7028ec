#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The folders of src/ are layers, lowest first; no file includes from a layer above its own.
# The companion tool sits on top of them all, and the reader for game code stands alone.
set -euo pipefail
cd "$1"
layers=(model platform raster toolkit files ui)
rank() { # layer
    local i
    for i in "${!layers[@]}"; do [ "${layers[i]}" = "$1" ] && echo "$i" && return; done
    echo -1
}
status=0
for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS=: read -r file _ included; do
        target=$(rank "${included%%/*}")
        if [ "$target" -gt "$own" ]; then
            echo "$file includes $included: $layer/ may not include from ${included%%/*}/"
            status=1
        fi
    done < <(grep -rHn --include='*.h' --include='*.cpp' -o '#include "[a-z]*/[^"]*"' "src/$layer" |
             sed 's/#include "\(.*\)"/\1/')
done
if grep -rn --include='*.hpp' '#include "' reader/include; then
    echo "the reader includes something of its own tree: it must stand alone"
    status=1
fi
# The document tells its change as a QObject; nothing else of Qt, and nothing of its widgets.
if grep -rn --include='*.h' --include='*.cpp' '#include <Q' src/model | grep -v '#include <QObject>$'; then
    echo "model/ includes more of Qt than QObject: it holds no widgets"
    status=1
fi
# Within ui/ the files include each other without a cycle: a class's files (frmTools.h,
# frmTools.cpp, frmTools_File.cpp) count as one, so that a window reaching back into the one
# that made it shows as a loop.
unit() { # file
    local name=${1##*/}
    name=${name%.*}
    echo "${name%%_*}"
}
ui_includes=$(grep -rHo --include='*.h' --include='*.cpp' '#include "ui/[^"]*"' src/ui |
    while IFS=: read -r file included; do
        included=${included#*\"}
        from=$(unit "$file")
        to=$(unit "${included%\"}")
        [ "$from" = "$to" ] || echo "$from $to"
    done)
if ! loop=$(printf '%s\n' "$ui_includes" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
    echo "the files of ui/ include each other in a cycle:"
    echo "$loop"
    status=1
fi
[ $status -ne 0 ] || echo "every include runs downwards, and ui/ has no cycle"
exit $status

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
[ $status -ne 0 ] || echo "every include runs downwards"
exit $status

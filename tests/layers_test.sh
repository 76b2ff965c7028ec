#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The folders of src/ are layers, lowest first; no file includes from a layer above its own.
# The companion tool sits on the layers below the windows and never links Qt Widgets, and the
# reader for game code stands alone.
# Usage: layers_test.sh SOURCE-DIR [COMPANION-BINARY]
set -euo pipefail
cd "$1"
companion=${2:-}
layers=(model platform raster files toolkit ui)
rank() { # layer
    local i
    for i in "${!layers[@]}"; do [ "${layers[i]}" = "$1" ] && echo "$i" && return; done
    echo -1
}
# Each "#include "folder/..."" of the files under a folder, as file:line:folder/path.
includes() { # folder
    grep -rHn --include='*.h' --include='*.hpp' --include='*.cpp' -o '#include "[a-z]*/[^"]*"' "$1" |
        sed 's/#include "\(.*\)"/\1/'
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
    done < <(includes "src/$layer")
done
# quorvane-outline: the model, the system's services, the drawing layer and the file formats
# (and the reader, through <quorvane/...>), nothing of the windows.
while IFS=: read -r file _ included; do
    case ${included%%/*} in
    model | platform | raster | files) ;;
    *)
        echo "$file includes $included: outline/ may include only from model/, platform/, raster/ and files/"
        status=1
        ;;
    esac
done < <(includes outline)
if grep -rn --include='*.hpp' --include='*.h' --include='*.cpp' '#include "' reader; then
    echo "the reader includes something of its own tree: it must stand alone"
    status=1
fi
if grep -rn --include='*.hpp' '#include <Q' reader/include; then
    echo "the reader includes Qt or the program: it must stand alone"
    status=1
fi
if [ -n "$companion" ] && objdump -p "$companion" | grep -i 'Qt6Widgets'; then
    echo "$companion links Qt Widgets: it must draw without the windows"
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

#!/bin/sh
# Checks what no include path can keep out: Qt's dialog classes are used by the platform
# layer alone, and QScintilla by the editor layer alone (its headers sit in Qt's own include
# folder; the build stops their compile elsewhere, and this finds a use all the same). Uses
# are read from the compiled layers, QScintilla's includes from the sources as well. Each
# rule must also find what it allows, so that a check that sees nothing (a renamed layer or
# folder, other nm output) fails instead of passing.
#
# check_layers.sh NM SOURCE_ROOT LIBRARY...
#   LIBRARY: libquillnote_<layer>.a of every layer
set -eu

nm=$1
root=$2
shift 2
[ $# -gt 0 ] || { echo "no layer libraries given"; exit 1; }

dialogs='^(QMessageBox|QFileDialog|QInputDialog|QColorDialog|QFontDialog|QErrorMessage|QProgressDialog|QPrintDialog|QPageSetupDialog|QPrintPreviewDialog|QAbstractPrintDialog|QWizard)(::|<|$)'
scintilla='Qsci|Scintilla'

failed=0
dialogs_seen=0
scintilla_seen=0
for library in "$@"; do
    if [ ! -s "$library" ]; then
        echo "missing layer library: $library"
        exit 1
    fi
    layer=$(basename "$library" .a)
    layer=${layer#libquillnote_}
    symbols=$("$nm" -C --undefined-only "$library") || { echo "nm failed on $library"; exit 1; }
    # One line per use: "<verdict> <object> <symbol>".
    uses=$(printf '%s\n' "$symbols" | awk -v layer="$layer" \
        -v dialogs="$dialogs" -v scintilla="$scintilla" '
        /\.o:$/ { object = substr($0, 1, length($0) - 1); next }
        $1 == "U" {
            symbol = $0
            sub(/^[ \t]*U[ \t]+/, "", symbol)
            if (symbol ~ dialogs)
                print (layer == "platform" ? "dialog-ok" : "dialog-bad"), object, symbol
            else if (symbol ~ scintilla)
                print (layer == "editor" ? "sci-ok" : "sci-bad"), object, symbol
        }')
    bad=$(printf '%s\n' "$uses" | grep -E '^(dialog|sci)-bad ' || true)
    if [ -n "$bad" ]; then
        printf '%s\n' "$bad" | sed "s/^dialog-bad /only platform\/ may open a dialog: $layer\//; s/^sci-bad /only editor\/ may use QScintilla: $layer\//"
        failed=1
    fi
    if printf '%s\n' "$uses" | grep -q '^dialog-ok '; then dialogs_seen=1; fi
    if printf '%s\n' "$uses" | grep -q '^sci-ok '; then scintilla_seen=1; fi
done

# A file that includes QScintilla without using anything the objects show.
includes='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Qsci/'
for folder in app dialogs document editor platform text tests bench; do
    [ -d "$root/$folder" ] || { echo "missing source folder: $root/$folder"; exit 1; }
    for file in $(grep -rlE "$includes" "$root/$folder" || true); do
        if [ "$folder" = editor ]; then scintilla_seen=1; continue; fi
        echo "only editor/ may include QScintilla: ${file#"$root"/}"
        failed=1
    done
done

[ $dialogs_seen = 1 ] || { echo "the platform layer opens no dialog: the check sees nothing"; failed=1; }
[ $scintilla_seen = 1 ] || { echo "the editor layer uses no QScintilla: the check sees nothing"; failed=1; }
exit $failed

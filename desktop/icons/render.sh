#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. Run it after changing the SVG and
# commit the PNGs, so that building needs no SVG renderer; tst_desktop fails while they differ.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" quillnote.svg --output "quillnote-$size.png"
done

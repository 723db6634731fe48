#!/bin/sh
# The editor's motion, frame by frame: motion_frames writes the styles motion shows (one a transition,
# from the default style, a fixed seed), shaderhost shades the black and the blue text with each, and
# contact_sheet lays them out on out/motion/contact-sheet.png, to judge what motion draws.
#   tools/motion_gallery.sh [BUILD [COUNT [SEED]]]
set -e
BUILD=${1:-build}
COUNT=${2:-48}
SEED=${3:-1}
OUT=out/motion
rm -rf "$OUT"
mkdir -p "$OUT"
"$BUILD/bin/motion_frames" "$BUILD/bin" "$OUT" "$COUNT" "$SEED"
frames=""
for style in "$OUT"/Motion*.as; do
    name=$(basename "$style" .as)
    for object in Text BlueText; do
        "$BUILD/bin/shaderhost" apply --style "$style" "$BUILD/demo/objects/$object.png" "$OUT/$name-$object.png"
    done
    frames="$frames $name"
done
"$BUILD/bin/contact_sheet" --objects=Text,BlueText --ground=200 --no-pictures "$BUILD/bin" "$OUT" "$BUILD/bin" \
    "$OUT/contact-sheet.png" "$OUT/contact-sheet-small.jpg" $frames
echo "Motion's frames on the black and the blue text: $OUT/contact-sheet.png"

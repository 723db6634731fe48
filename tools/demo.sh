#!/bin/sh
# Runs the demo from the build folder given as $1: shaderhost shades the bundled example object with
# each shipped style, and the script says where the pictures are.
set -e
BUILD=${1:-build}
mkdir -p out
for style in Gold Chrome Glass Stone SoftPlastic Marble Wood; do
    "$BUILD/bin/shaderhost" apply --style "$style.as" "$BUILD/demo/Object.png" "out/demo-$style.png"
done
echo "The example object shaded with the style Gold: out/demo-Gold.png"
echo "The other shipped styles: out/demo-Chrome.png out/demo-Glass.png out/demo-Stone.png out/demo-SoftPlastic.png out/demo-Marble.png out/demo-Wood.png"

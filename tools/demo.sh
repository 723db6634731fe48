#!/bin/sh
# Runs the demo from the build folder given as $1 and says where the picture is.
set -e
BUILD=${1:-build}
mkdir -p out
"$BUILD/bin/shade_demo" out/demo.bmp

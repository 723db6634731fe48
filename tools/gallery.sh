#!/bin/sh
# make gallery: shaderhost shades the three bundled objects (bold text, a logo, a round badge, made by
# tools/make_content) with every shipped style into out/gallery/STYLE-OBJECT.png, and contact_sheet lays
# them out, with thumbnails of every texture and environment picture, on out/gallery/contact-sheet.png
# (and a half-size copy, contact-sheet-small.jpg). The build folder is $1.
set -e
BUILD=${1:-build}
OUT=out/gallery
mkdir -p "$OUT"

# Families first, in this order; any other shipped style follows in name order.
ORDER="Gold RoseGold Silver Chrome Copper AntiqueBronze BrushedSteel HammeredIron
Glass Crystal EmeraldGlass FrostedGlass
SoftPlastic Candy Jelly AquaButton EnamelBadge MatteRubber PianoBlack CarbonFibre Pearl NeonTube
Stone Marble Slate Sandstone Chiseled Engraved Wood Walnut Cork Leather Denim Canvas EmbossedPaper ComicYellow"
styles=""
for name in $ORDER; do
    [ -f "$BUILD/bin/Style/$name.as" ] && styles="$styles $name"
done
for file in "$BUILD/bin/Style/"*.as; do
    name=$(basename "$file" .as)
    case " $styles " in *" $name "*) ;; *) styles="$styles $name" ;; esac
done

for name in $styles; do
    for object in Text Logo Badge; do
        "$BUILD/bin/shaderhost" apply --style "$name.as" "$BUILD/demo/objects/$object.png" "$OUT/$name-$object.png"
    done
done
"$BUILD/bin/contact_sheet" "$BUILD/bin" "$OUT" "$BUILD/bin" "$OUT/contact-sheet.png" "$OUT/contact-sheet-small.jpg" $styles
echo "Every shipped style on the three objects: $OUT/STYLE-{Text,Logo,Badge}.png"
echo "The contact sheet: $OUT/contact-sheet.png (half size: $OUT/contact-sheet-small.jpg)"

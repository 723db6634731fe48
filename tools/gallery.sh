#!/bin/sh
# make gallery: shaderhost shades the bundled objects (bold text in black, blue, red and white, a logo, a
# round badge, small text, and a photo through a selection of the text, made by tools/make_content) with
# every shipped style into out/gallery/STYLE-OBJECT.png. contact_sheet lays out the black text, the logo
# and the badge, with thumbnails of every texture and environment picture, on
# out/gallery/contact-sheet.png (and a half-size copy, contact-sheet-small.jpg), and the coloured text
# and the photo on contact-sheet-colour.png; out/gallery/index.html shows every style on every object
# with its name and description. The build folder is $1.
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

OBJECTS="Text BlueText RedText WhiteText Logo Badge SmallText"
for name in $styles; do
    for object in $OBJECTS; do
        "$BUILD/bin/shaderhost" apply --style "$name.as" "$BUILD/demo/objects/$object.png" "$OUT/$name-$object.png"
    done
    "$BUILD/bin/shaderhost" apply --style "$name.as" --selection "$BUILD/demo/objects/PhotoSelection.png" \
        "$BUILD/demo/objects/Photo.png" "$OUT/$name-Photo.png"
done
OBJECTS="$OBJECTS Photo"
"$BUILD/bin/contact_sheet" "$BUILD/bin" "$OUT" "$BUILD/bin" "$OUT/contact-sheet.png" "$OUT/contact-sheet-small.jpg" $styles
# White text needs a darker ground to be seen.
"$BUILD/bin/contact_sheet" --objects=BlueText,RedText,WhiteText,Photo --ground=150 "$BUILD/bin" "$OUT" "$BUILD/bin" \
    "$OUT/contact-sheet-colour.png" "$OUT/contact-sheet-colour-small.jpg" $styles

# The page: a row a style (its name and its description line), a picture an object, over a checkerboard
# so that transparency shows.
{
    cat <<'HEAD'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Sheenova-Shader styles</title>
<style>
body { font-family: sans-serif; background: #f6f6f6; margin: 1.5em; }
h2 { font-size: 1em; margin: 1.2em 0 0.2em; } p { margin: 0 0 0.4em; color: #444; }
img { margin: 2px; background: repeating-conic-gradient(#ccc 0 25%, #eee 0 50%) 0 0 / 16px 16px; }
</style></head><body>
<h1>Sheenova-Shader: every shipped style on every object</h1>
HEAD
    for name in $styles; do
        description=$(sed -n '1s/^; *//p' "$BUILD/bin/Style/$name.as" | tr -d '\r' |
            sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')
        printf '<h2>%s</h2>\n<p>%s</p>\n' "$name" "$description"
        for object in $OBJECTS; do
            printf '<img src="%s-%s.png" alt="%s on %s" width="240" height="136">\n' "$name" "$object" "$name" "$object"
        done
    done
    echo '</body></html>'
} >"$OUT/index.html"
echo "Every shipped style on every object: $OUT/STYLE-OBJECT.png, shown with names and descriptions in $OUT/index.html"
echo "The contact sheets: $OUT/contact-sheet.png (half size: $OUT/contact-sheet-small.jpg), $OUT/contact-sheet-colour.png (with the photo)"

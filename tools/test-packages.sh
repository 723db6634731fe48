#!/bin/sh
# What the packages promise, tried where users install them: for each Debian release, the package is
# built in a clean system of that release (tools/release-package.sh), then installed with apt-get into
# a fresh base system of the release (its dependencies come from the package source, nothing else is
# there), and there:
#   - shaderhost, from the PATH, gives the pixels this machine's build gives;
#   - Debian's gegl finds sheenova:shader and gives the same pixels;
#   - GIMP in batch mode gives them too, through the bridge's procedure (GIMP 2.10 on Debian 12 in
#     Script-Fu, GIMP 3 on Debian 13 in Python) on the layer, in a selection whose shadow leaves the
#     selection's bounds, and with last values; on Debian 13 also through the operation as a drawable filter;
#   - running the filter as root leaves the package's own folder as the package made it;
#   - apt-get remove --purge leaves no file of the package behind.
#   tools/test-packages.sh BUILD [RELEASE...]      (BUILD: this machine's build folder; default both releases)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: tools/test-packages.sh BUILD [RELEASE...]}" && pwd)
shift
[ $# -gt 0 ] || set -- bookworm trixie
failed=0

for release in "$@"; do
    echo "== $release"
    start=$(date +%s)
    deb=$("$top/tools/release-package.sh" "$release" | tail -n 1)
    built=$(date +%s)
    work="$top/build-dist/$release/test"
    rm -rf "$work"
    mkdir -p "$work"
    cp "$deb" "$work/"
    cp "$build/demo/Object.png" "$work/Object.png"
    "$build/bin/shaderhost" apply --style Gold "$work/Object.png" "$work/expected.png"
    # The selection case: an L of two rectangles whose shadow falls outside the L's bounds.
    python3 "$top/tools/rect_mask.py" "$work/mask.png" 720 440 100,100,200,60 100,100,60,200
    "$build/bin/shaderhost" apply --style Gold --set Height=40 --selection "$work/mask.png" \
        "$work/Object.png" "$work/expected-selection.png"
    # GIMP in batch mode, with a profile of its own, through the bridge's procedure: Gold on the layer,
    # Gold with Height=40 in the selection, and a run with last values after the first; on Debian 13 also
    # through the operation as a drawable filter.
    if [ "$release" = bookworm ]; then
        echo "" >"$work/gimp-packages"
        cat >"$work/gimp-run" <<'RUN'
#!/bin/sh
export GIMP2_DIRECTORY=/tmp/gimp-profile HOME=/tmp
timeout 300 gimp-console-2.10 -i -d -f -n -c --batch-interpreter plug-in-script-fu-eval -b '
(define (shade out mode style settings selection)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "/trial/Object.png" "Object.png")))
         (layer (car (gimp-image-get-active-layer image))))
    (for-each (lambda (r) (apply gimp-image-select-rectangle image CHANNEL-OP-ADD r)) selection)
    (plug-in-sheenova-shader mode image layer style settings)
    (file-png-save2 RUN-NONINTERACTIVE image layer out out 0 9 0 0 0 0 0 0 1)))
(shade "/trial/gimp-bridge.png" RUN-NONINTERACTIVE "Gold" "" (list))
(shade "/trial/gimp-last.png" RUN-WITH-LAST-VALS "" "" (list))
(shade "/trial/gimp-selection.png" RUN-NONINTERACTIVE "Gold" "Height=40"
       (list (list 100 100 200 60) (list 100 100 60 200)))' -b '(gimp-quit 0)'
RUN
    else
        echo "python3-gi gir1.2-gimp-3.0" >"$work/gimp-packages"
        cat >"$work/gimp-run" <<'RUN'
#!/bin/sh
export HOME=/tmp XDG_CONFIG_HOME=/tmp/gimp-profile
cat >/tmp/shade.py <<'PY'
from gi.repository import Gimp, Gio

def load():
    return Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path("/trial/Object.png"))

def save(image, name):
    Gimp.file_save(Gimp.RunMode.NONINTERACTIVE, image, Gio.File.new_for_path("/trial/" + name), None)

def bridge(name, mode, style, settings, selection):
    image = load()
    for x, y, w, h in selection:
        image.select_rectangle(Gimp.ChannelOps.ADD, x, y, w, h)
    procedure = Gimp.get_pdb().lookup_procedure("plug-in-sheenova-shader")
    config = procedure.create_config()
    config.set_property("run-mode", mode)
    config.set_property("image", image)
    config.set_core_object_array("drawables", [image.get_layers()[0]])
    config.set_property("style", style)
    config.set_property("settings", settings)
    result = procedure.run(config)
    print(name, result.index(0))
    save(image, name)

bridge("gimp-bridge.png", Gimp.RunMode.NONINTERACTIVE, "Gold", "", [])
bridge("gimp-last.png", Gimp.RunMode.WITH_LAST_VALS, "", "", [])
bridge("gimp-selection.png", Gimp.RunMode.NONINTERACTIVE, "Gold", "Height=40", [(100, 100, 200, 60), (100, 100, 60, 200)])

image = load()
layer = image.get_layers()[0]
shade = Gimp.DrawableFilter.new(layer, "sheenova:shader", "")
shade.get_config().set_property("style", "Gold")
shade.update()
layer.append_filter(shade)
layer.merge_filters()
save(image, "gimp-filter.png")
PY
timeout 300 gimp-console-3.0 -i --quit --batch-interpreter=python-fu-eval -b 'exec(open("/tmp/shade.py").read())'
RUN
    fi
    chmod +x "$work/gimp-run"
    "$top/tools/release-system.sh" run "$release" base "$top/build-dist/$release/root" \
        --bind "$work:/trial" -- /bin/sh -e -c '
        apt-get update -q -o Acquire::Retries=3 >/dev/null
        apt-get install -y -q -o Acquire::Retries=3 --no-install-recommends /trial/sheenova-shader_*.deb gegl \
            gimp $(cat /trial/gimp-packages) >/trial/install.log
        dpkg -L sheenova-shader | sort >/trial/files
        find /usr/lib/sheenova-shader | sort >/trial/folder-before
        cd /tmp
        shaderhost apply --style Gold /trial/Object.png /trial/shaderhost.png
        gegl /trial/Object.png -o /trial/gegl.png -- sheenova:shader style=Gold 2>/trial/gegl.log
        /trial/gimp-run >/trial/gimp.log 2>&1
        find /usr/lib/sheenova-shader | sort >/trial/folder-after
        apt-get remove --purge -y -q sheenova-shader >/trial/remove.log
        while read -r f; do
            if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi
        done </trial/files >/trial/left
        if [ -e /usr/lib/sheenova-shader ]; then echo /usr/lib/sheenova-shader >>/trial/left; fi'
    ok=1
    check() {
        if "$@"; then :; else ok=0; fi
    }
    check python3 "$top/tools/same_pixels.py" "$work/expected.png" "$work/shaderhost.png"
    check python3 "$top/tools/same_pixels.py" "$work/expected.png" "$work/gegl.png"
    for result in gimp-bridge gimp-last gimp-filter; do
        [ "$release" = bookworm ] && [ $result = gimp-filter ] && continue
        check python3 "$top/tools/same_pixels.py" --visible "$work/expected.png" "$work/$result.png"
    done
    check python3 "$top/tools/same_pixels.py" --visible "$work/expected-selection.png" "$work/gimp-selection.png"
    if ! cmp -s "$work/folder-before" "$work/folder-after"; then
        echo "running the filter as root changed the package's folder:"
        diff "$work/folder-before" "$work/folder-after" || true
        ok=0
    fi
    if [ -s "$work/left" ]; then
        echo "left behind after apt-get remove --purge:"
        cat "$work/left"
        ok=0
    fi
    echo "$release: package $(basename "$deb") built in $((built - start)) s, tried in $(($(date +%s) - built)) s:" \
        "$([ $ok = 1 ] && echo passed || echo FAILED)"
    [ $ok = 1 ] || failed=1
done
exit $failed

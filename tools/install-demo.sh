#!/bin/sh
# Installs Sheenova-Shader from the package in the build folder given as $1 with `Installer --unattended`
# into the sandbox out/install-demo: the registry, the menus, the desktop and the programs folder all lie
# under it (SHEENOVA_ROOT), so nothing outside it is touched. Then the installed shaderhost shades the
# example object.
set -e
BUILD=${1:-build}
SANDBOX="$(pwd)/out/install-demo"
rm -rf "$SANDBOX"
mkdir -p "$SANDBOX"
cp -r "$BUILD/package" "$SANDBOX/package"
SHEENOVA_ROOT="$SANDBOX" "$SANDBOX/package/Installer" --unattended
INSTALLED="$SANDBOX/opt/Sheenova-Shader"
SHEENOVA_ROOT="$SANDBOX" "$INSTALLED/shaderhost" apply --style "$INSTALLED/Style/Gold.as" \
    "$BUILD/demo/Object.png" "$SANDBOX/installed-Gold.png"
echo
echo "Installed into $INSTALLED"
echo "Logs: $INSTALLED/Installer.pl1 $INSTALLED/Shader.tl1; registry: $SANDBOX/registry"
echo "The installed shaderhost shaded the example object: $SANDBOX/installed-Gold.png"

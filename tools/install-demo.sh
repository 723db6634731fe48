#!/bin/sh
# Installs Sheenova-Shader from the package in the build folder given as $1 with `Installer --unattended`
# into the sandbox out/install-demo: the registry, the menus, the desktop, the command folders and the
# programs folder all lie under it (SHEENOVA_ROOT), so nothing outside it is touched. Then the installed
# shaderhost, called by name through the link the installation put in the sandbox's command folder,
# shades the example object.
set -e
BUILD=${1:-build}
SANDBOX="$(pwd)/out/install-demo"
rm -rf "$SANDBOX"
mkdir -p "$SANDBOX"
cp -r "$BUILD/package" "$SANDBOX/package"
SHEENOVA_ROOT="$SANDBOX" "$SANDBOX/package/Installer" --unattended
INSTALLED="$SANDBOX/opt/Sheenova-Shader"
# The link is the user's (~/.local/bin) or, when the administrator installs, everybody's (/usr/local/bin).
LINK=$(ls "$SANDBOX/.local/bin/shaderhost" "$SANDBOX/usr/local/bin/shaderhost" 2>/dev/null | head -n 1)
[ -n "$LINK" ] || { echo "install-demo: the installation put no shaderhost link on the PATH" >&2; exit 1; }
PATH="$(dirname "$LINK"):$PATH" SHEENOVA_ROOT="$SANDBOX" shaderhost apply --style Gold \
    "$BUILD/demo/Object.png" "$SANDBOX/installed-Gold.png"
echo
echo "Installed into $INSTALLED"
echo "shaderhost on the PATH: $LINK -> $(readlink "$LINK")"
echo "Logs: $INSTALLED/Installer.pl1 $INSTALLED/Shader.tl1; registry: $SANDBOX/registry"
echo "The installed shaderhost shaded the example object: $SANDBOX/installed-Gold.png"
echo "Remove it again: SHEENOVA_ROOT=$SANDBOX $INSTALLED/UnInstaller --unattended"

#!/usr/bin/env bash
# Installs what is missing, builds Zarnix, installs the VST3 plug-in into the
# user's VST3 folder and starts the standalone application.
source "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

configureAndBuild --target Zarnix_VST3 Zarnix_Standalone
artefacts="$buildDir/Zarnix_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zarnix.vst3"
cp -R "$artefacts/VST3/Zarnix.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Zarnix.vst3"
exec "$artefacts/Standalone/Zarnix" "$@"

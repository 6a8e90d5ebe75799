#!/usr/bin/env bash
# The main job: set up the machine, build every plug-in format, install the plug-ins and the
# factory presets for this user, and report where everything went.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"
configure
cmake --build "$BUILD_DIR" -j "$JOBS" --target Wendrel_VST3 Wendrel_LV2 Wendrel_Standalone wendrel-render \
    Wendrel_VST3_Presets

artefacts="$BUILD_DIR/Wendrel_artefacts/Release"
factory="$HOME/.local/share/Quentara_Audio/Wendrel/Presets"
# Where VST3 hosts look for a plug-in's preset files: ~/.vst3/presets/<vendor>/<plug-in>/.
vst3presets="$HOME/.vst3/presets/Quentara Audio/Wendrel"

install_bundle() {
    local from="$1" to="$2"
    mkdir -p "$to"
    rm -rf "$to/$(basename "$from")"
    cp -R "$from" "$to/"
}

install_bundle "$artefacts/VST3/Wendrel.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Wendrel.lv2" "$HOME/.lv2"
mkdir -p "$factory"
cp -R "$ROOT/presets/factory/." "$factory/"
rm -rf "$vst3presets"
mkdir -p "$vst3presets"
cp -R "$BUILD_DIR/vst3-presets/." "$vst3presets/"
rm -f "$vst3presets/.written"

# A short test signal through a patch of a few taps, to a 7.1.4 file, and the same 7.1.4 folded
# to two ears for headphones (the system's default HRTF set, MIT KEMAR).
demo="$BUILD_DIR/render"
mkdir -p "$demo"
python3 "$ROOT/scripts/make-test-signal.py" "$demo/test-signal.wav"
for fold in "" --headphones; do
    "$BUILD_DIR/tools/wendrel-render" --layout 7.1.4 --tail 4 ${fold:+"$fold"} \
        --preset "$ROOT/presets/factory/Space/Rising Spiral.tappreset" \
        "$demo/test-signal.wav" "$demo/wendrel-demo-7.1.4${fold:+-headphones}.wav"
done

echo
echo "Built:"
echo "  VST3:       $artefacts/VST3/Wendrel.vst3"
echo "  LV2:        $artefacts/LV2/Wendrel.lv2"
echo "  Standalone: $artefacts/Standalone/Wendrel"
echo "Installed:"
echo "  $HOME/.vst3/Wendrel.vst3"
echo "  $HOME/.lv2/Wendrel.lv2"
echo "  factory presets: $factory ($(find "$factory" -name '*.tappreset' | wc -l) presets)"
echo "  VST3 presets:    $vst3presets ($(find "$vst3presets" -name '*.vstpreset' | wc -l) presets)"
echo "  LV2 presets:     in the bundle ($(grep -c 'a pset:Preset' "$HOME/.lv2/Wendrel.lv2/manifest.ttl") presets)"
echo "Rendered the test signal through \"Rising Spiral\" to:"
echo "  $demo/wendrel-demo-7.1.4.wav (7.1.4, 12 channels; peaks above)"
echo "  $demo/wendrel-demo-7.1.4-headphones.wav (the same 7.1.4 for headphones: listen to this one)"

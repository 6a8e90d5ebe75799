#!/usr/bin/env python3
"""Checks that the source folders form layers: a file includes only headers of its own folder
or of folders listed below it in LAYERS, and the folders marked GUI-free include no GUI module
of the framework. With --graph, prints which folder includes which.

    tools/layers/check-layers.py [--graph] [SOURCE_DIR]
"""
import collections
import pathlib
import re
import sys

# Bottom first: each folder may include the folders before it.
LAYERS = [
    "vesk/files",        # safe writing, bounded reading of files, UTF-8 mending, fault lines
    "vesk/dsp",          # rings, readers, panners, the headphone renderer
    "vesk/config",       # the registry of control descriptions
    "vesk/presets",      # preset files and the preset manager
    "vesk/gui",          # the component foundation
    "vesk/scene",        # the room view
    "vesk/presets/bar",  # the preset bar
    "sd",                # the level meters
    "tap",               # taps, parameters, processor, state, musical time
    "tap/editor",        # every component of the plug-in's window
    "app",               # the Standalone application
]

# Signal and model code: GUI code belongs in the layers above.
GUI_FREE = {"vesk/files", "vesk/dsp", "vesk/config", "vesk/presets", "tap"}
GUI_MODULES = re.compile(r"#include\s*<juce_gui_(basics|extra)/")
PROJECT_INCLUDE = re.compile(r'#include\s*"([^"]+)"')


def main(argv):
    graph = "--graph" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parents[2] / "source")
    rank = {folder: i for i, folder in enumerate(LAYERS)}
    edges = collections.Counter()
    problems = []

    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(root).as_posix()
        folder = name.rsplit("/", 1)[0]
        if folder not in rank:
            problems.append(f"{name}: its folder {folder} is in no layer")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if folder in GUI_FREE and GUI_MODULES.search(text):
            problems.append(f"{name}: includes a GUI module in a GUI-free layer")
        for included in PROJECT_INCLUDE.findall(text):
            target = included.rsplit("/", 1)[0] if "/" in included else folder
            if target == folder:
                continue
            edges[(folder, target)] += 1
            if target not in rank:
                problems.append(f"{name}: includes {included} from no layer")
            elif rank[target] > rank[folder]:
                problems.append(f"{name}: includes {included}, a layer above its own")

    if graph:
        for folder in reversed(LAYERS):
            below = sorted((t for (f, t) in edges if f == folder), key=lambda t: -rank.get(t, -1))
            print(f"{folder:18} -> {', '.join(below) if below else '(nothing)'}")

    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"layers: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env bash
# Installs what is missing, builds, and measures the engine's speed and memory, the message thread's cost of one
# state push, the editor's open time and memory with its browser processes, and the editor's and the page's share
# of the state push while the sequencer plays (in a private Xvfb when there is no display). Arguments go to the
# engine's benchmark program (e.g. --benchmark_filter=UiState).
source "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

configureAndBuild --target ZarnixBenchmarks ZarnixEditorOpen
"$buildDir/tests/benchmarks/ZarnixBenchmarks" "$@"
ensureDisplay
"$buildDir/tests/benchmarks/ZarnixEditorOpen"

#!/usr/bin/env bash
# Installs what is missing, builds, and measures the engine's speed and memory.
source "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

configureAndBuild --target ZarnixBenchmarks
exec "$buildDir/tests/benchmarks/ZarnixBenchmarks" "$@"

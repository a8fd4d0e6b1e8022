#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

configureAndBuild
ensureDisplay
ctest --test-dir "$buildDir" --output-on-failure --parallel "${ZARNIX_JOBS:-$(nproc)}"

# Shared by the run and test commands: bootstrap, configure and build.
set -euo pipefail

zarnixRoot=$(CDPATH= cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
buildDir="${ZARNIX_BUILD_DIR:-$zarnixRoot/build}"

configureAndBuild() {
    local juceRoot
    juceRoot=$(bash "$zarnixRoot/scripts/bootstrap.sh")
    cmake -S "$zarnixRoot" -B "$buildDir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNIX_JUCE_ROOT="$juceRoot" >/dev/null
    cmake --build "$buildDir" --parallel "${ZARNIX_JOBS:-$(nproc)}" "$@"
}

# Starts a private Xvfb when there is no display, for the tests and tools that open windows.
ensureDisplay() {
    [ -n "${DISPLAY:-}" ] && return 0
    local fdFile
    fdFile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fdFile" >/dev/null 2>&1 &
    xvfbPid=$!
    trap 'kill "$xvfbPid" 2>/dev/null || true' EXIT
    local i
    for i in $(seq 1 100); do
        [ -s "$fdFile" ] && break
        sleep 0.1
    done
    if [ ! -s "$fdFile" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$fdFile")"
    rm -f "$fdFile"
}

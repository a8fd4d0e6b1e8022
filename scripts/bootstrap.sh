#!/usr/bin/env bash
# Installs what building Zarnix needs and is missing, and makes JUCE 9 available.
#
# Debian 12's own packages provide the compiler, CMake and the libraries. JUCE 9
# is not packaged for Debian 12, so unless the machine already has it, its
# packages are taken from Debian's unstable suite through a private apt
# configuration and unpacked into a cache folder; the system's package state is
# never touched by that step. JUCE's build tool needs a newer C library than
# Debian 12 has, so it runs through a private runtime unpacked the same way.
#
# Our small mends to the framework's source (scripts/juce-patches, each with its
# reason) are applied to the unpacked tree, also to one unpacked before a mend
# existed.
#
# Prints nothing on stdout but the JUCE root to hand to CMake (empty when the
# machine's own JUCE 9 is used).
set -euo pipefail

zarnixRoot=$(CDPATH= cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
patchDir="$zarnixRoot/scripts/juce-patches"

# A service environment may come without HOME; the account's home is the same place.
home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
cacheDir="${ZARNIX_CACHE_DIR:-${XDG_CACHE_HOME:-$home/.cache}/zarnix}"

log() { printf 'bootstrap: %s\n' "$*" >&2; }

asRoot() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

systemPackages=(
    g++ cmake ninja-build pkg-config patch
    libwebkit2gtk-4.1-dev libgtk-3-dev libasound2-dev libfreetype-dev libfontconfig-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libxrender-dev
    libfftw3-dev # only for measuring the FFTW back end (cmake -DZARNIX_FFT=fftw-static)
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    # The page tests drive Debian's Chromium; the page's font and the artwork's fonts.
    chromium fonts-inter fonts-liberation2 fonts-bebas-neue
    # The MIDI export's tests: an independent reader of the files, and real X input for the drag.
    python3-mido xdotool
    openbox # a window manager for the tests that drag the standalone window's edges
)

installMissingPackages() {
    local missing=()
    # The page tests run on Node.js; a machine that has its own (newer) Node keeps it. Debian's
    # Node comes without npm, which is a package of its own there.
    command -v node >/dev/null 2>&1 || systemPackages+=(nodejs)
    command -v npm >/dev/null 2>&1 || systemPackages+=(npm)
    for p in "${systemPackages[@]}"; do
        if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    asRoot apt-get update -qq >&2
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

systemHasJuce9() {
    compgen -G "/usr/lib/*/cmake/JUCE-9*/JUCEConfig.cmake" >/dev/null \
        || compgen -G "/usr/lib/cmake/JUCE-9*/JUCEConfig.cmake" >/dev/null
}

# The machine's own Debian archive and signing key, read from its apt sources,
# so that the unstable suite comes from the same place as everything else.
debianArchive() {
    local uri="" key=""
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822 stanzas: pick the first one whose suites are plain Debian releases.
        read -r uri key < <(awk '
            BEGIN { RS = ""; FS = "\n" }
            {
                u = ""; k = ""; s = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/)      { u = $i; sub(/^URIs:[ \t]*/, "", u); sub(/[ \t].*/, "", u) }
                    if ($i ~ /^Signed-By:/) { k = $i; sub(/^Signed-By:[ \t]*/, "", k) }
                    if ($i ~ /^Suites:/)    { s = $i }
                }
                if (u ~ /\/debian\/?$/ && s !~ /security/) { print u, k; exit }
            }' "$f") || true
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        read -r uri < <(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($i ~ /\/debian\/?$/) { print $i; exit } } }' /etc/apt/sources.list) || true
    fi
    [ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
    if [ -z "$uri" ]; then
        log "no Debian archive found in the apt sources"
        return 1
    fi
    printf '%s %s\n' "${uri%/}" "$key"
}

juceRuntimePackages=(libc6 libstdc++6 libgcc-s1 libfontconfig1 libfreetype6 libjpeg62-turbo libpng16-16t64
                      libwebp7 zlib1g libexpat1 libbrotli1 libbz2-1.0 libsharpyuv0)

# Whether a patch is already in the module tree: it then applies in reverse.
patchIsApplied() {
    patch --dry-run --reverse --force --silent -p1 -d "$1" <"$2" >/dev/null 2>&1
}

patchTarget() {
    sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "$1" | head -n 1
}

# One fingerprint of our patches: their names and contents, in the order they apply.
patchSetFingerprint() {
    local p
    for p in "$patchDir"/*.patch; do
        [ -f "$p" ] || continue
        basename "$p"
        cat "$p"
    done | sha256sum | cut -d' ' -f1
}

# Brings the unpacked tree to the framework's own files plus exactly our current patches. The framework's version
# of every file we patch is kept beside the tree (pristine/), so that a patch that changed or went away is undone
# by starting again from it. Each patched file replaces the old one in a single rename, so that a build reading it
# meanwhile (the cache is shared) sees one or the other, never a half.
patchJuceModules() {
    local root="$1"
    local modules="$root/tree/usr/share/juce/modules"
    (
        flock 9
        local want p target file stage
        want=$(patchSetFingerprint)
        [ -f "$root/patch-set" ] && [ "$(cat "$root/patch-set")" = "$want" ] && exit 0
        for p in "$patchDir"/*.patch; do
            [ -f "$p" ] || continue
            target=$(patchTarget "$p")
            if [ -z "$target" ] || [ ! -f "$modules/$target" ]; then
                log "$(basename "$p") names no file of $modules"
                exit 1
            fi
            if [ ! -f "$root/pristine/$target" ]; then
                mkdir -p "$(dirname -- "$root/pristine/$target")"
                cp -p "$modules/$target" "$root/pristine/$target"
            fi
        done
        stage="$root/staging" # ours alone while the lock is held
        rm -rf "$stage"
        cp -pR "$root/pristine" "$stage"
        for p in "$patchDir"/*.patch; do
            [ -f "$p" ] || continue
            if ! patch --force --silent --no-backup-if-mismatch --reject-file=- -p1 -d "$stage" <"$p" >&2; then
                rm -rf "$stage"
                log "$(basename "$p") does not apply to $modules"
                exit 1
            fi
            log "applied $(basename "$p")"
        done
        # Touched, so that builds see a file changed also where it went back to the framework's own.
        (cd "$stage" && find . -type f) | while read -r file; do
            touch "$stage/$file"
            mv -f "$stage/$file" "$modules/$file"
        done
        rm -rf "$stage"
        printf '%s\n' "$want" >"$root/patch-set"
    ) 9>"$root/.patch-lock"
}

# The machine's own JUCE is not ours to change; say which mends it lacks.
reportUnpatchedSystemJuce() {
    local modules p
    modules=$(find /usr/share /usr/local/share -maxdepth 3 -type d -path '*juce*/modules' 2>/dev/null | head -n 1)
    [ -n "$modules" ] || return 0
    for p in "$patchDir"/*.patch; do
        [ -f "$p" ] || continue
        patchIsApplied "$modules" "$p" ||
            log "the machine's JUCE in $modules lacks $(basename "$p"); see scripts/juce-patches/README.md"
    done
}

# Every folder the bootstrap makes in the cache carries this file: only such folders are ever deleted, so that a
# cache folder pointed at a folder of the user's own never loses anything of theirs.
ownMarker=".made-by-zarnix-bootstrap"

madeByUs() {
    [ -f "$1/$ownMarker" ]
}

# Makes a folder of ours afresh: one we made before is deleted, anything else there is left alone and stops us.
makeOwnFolder() {
    if [ -e "$1" ] || [ -L "$1" ]; then
        if [ -L "$1" ] || ! madeByUs "$1"; then
            log "$1 exists and was not made by this bootstrap; it is left as it is. Move it away, or point"
            log "ZARNIX_CACHE_DIR at another folder."
            return 1
        fi
        rm -rf "$1"
    fi
    mkdir -p "$1"
    touch "$1/$ownMarker"
}

fetchJuce() {
    local root="$cacheDir/juce9"
    if [ -f "$root/.complete" ]; then
        # A tree patched before the framework's files were kept beside it cannot be brought to a new set of
        # patches: it is fetched again.
        if [ -f "$root/patch-set" ]; then
            patchJuceModules "$root"
            printf '%s\n' "$root"
            return 0
        fi
        if [ ! -L "$root" ] && [ -f "$root/cmake-dir" ] && [ -x "$root/bin/juceaide" ] && [ -d "$root/tree/usr/share/juce" ]; then
            touch "$root/$ownMarker" # an earlier bootstrap made it: these are the files it left
        fi
        log "the JUCE in $root was patched without keeping the framework's own files; fetching it again"
    fi
    local archive key
    read -r archive key < <(debianArchive)
    log "fetching JUCE 9 from the unstable suite of $archive"

    local work="$cacheDir/work"
    makeOwnFolder "$work"
    makeOwnFolder "$root"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/etc/sources.list.d" \
             "$work/etc/preferences.d" "$work/debs" "$root/tree" "$root/runtime"
    printf 'deb [signed-by=%s] %s sid main\n' "$key" "$archive" > "$work/etc/sources.list"
    local apt=(apt-get -q
        -o Dir::Etc::sourcelist="$work/etc/sources.list"
        -o Dir::Etc::sourceparts="$work/etc/sources.list.d"
        -o Dir::Etc::preferencesparts="$work/etc/preferences.d"
        -o Dir::State::Lists="$work/lists"
        -o Dir::State::status=/dev/null
        -o Dir::Cache="$work/cache"
        -o APT::Sandbox::User="$(id -un)"
        -o Debug::NoLocking=1)
    "${apt[@]}" update >&2
    (cd "$work/debs" && "${apt[@]}" download juce-modules-source-data juce-modules-source "${juceRuntimePackages[@]}" >&2)

    local deb
    for deb in "$work"/debs/juce-modules-source*.deb; do
        dpkg-deb -x "$deb" "$root/tree"
    done
    for deb in "$work"/debs/*.deb; do
        case "$(basename "$deb")" in juce-modules-source*) continue ;; esac
        dpkg-deb -x "$deb" "$root/runtime"
    done

    local cmakeDir juceaide
    cmakeDir=$(find "$root/tree/usr/lib" -maxdepth 3 -type d -name 'JUCE-9*' | head -n 1)
    juceaide=$(find "$root/tree/usr/lib" -type f -name juceaide | head -n 1)
    if [ -z "$cmakeDir" ] || [ -z "$juceaide" ] || [ ! -d "$root/tree/usr/share/juce/modules" ]; then
        log "the unpacked JUCE packages lack their CMake folder, modules or juceaide"
        return 1
    fi
    local loader="$root/runtime/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2"
    [ -e "$loader" ] || loader=$(find "$root/runtime" -name 'ld-linux-x86-64.so.2' | head -n 1)
    mkdir -p "$root/bin"
    cat > "$root/bin/juceaide" <<WRAPPER
#!/bin/sh
# JUCE's build tool, started through its own C library and C++ runtime.
here=\$(CDPATH= cd -- "\$(dirname -- "\$0")/.." && pwd)
exec "\$here/runtime/${loader#"$root/runtime/"}" --library-path "\$here/runtime/usr/lib/x86_64-linux-gnu" "\$here/tree/${juceaide#"$root/tree/"}" "\$@"
WRAPPER
    chmod +x "$root/bin/juceaide"
    printf '%s\n' "${cmakeDir#"$root/tree/"}" > "$root/cmake-dir"
    local probe
    probe=$("$root/bin/juceaide" 2>&1 || true)
    if [[ "$probe" != *"Not enough arguments"* ]]; then
        log "juceaide does not start through its private runtime"
        return 1
    fi
    madeByUs "$work" && rm -rf "$work"
    patchJuceModules "$root"
    touch "$root/.complete"
    printf '%s\n' "$root"
}

# The page tests' Node packages, exactly as the lock file pins them. Debian 12's own Node is 18, so the
# pinned packages are ones that run on 18 and later. npm ci runs again whenever the lock file changes.
installNodePackages() {
    local major
    major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
    if [ "$major" -lt 18 ]; then
        log "Node.js 18 or later is needed for the page tests; this machine has $(node --version 2>/dev/null || echo none)"
        return 1
    fi
    local stamp="$zarnixRoot/node_modules/.zarnix-lock" want
    want=$(sha256sum "$zarnixRoot/package-lock.json" | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    log "installing the page tests' Node packages"
    (cd "$zarnixRoot" && npm ci --no-audit --no-fund --loglevel=error >&2)
    printf '%s\n' "$want" > "$stamp"
}

main() {
    installMissingPackages
    installNodePackages
    if systemHasJuce9; then
        log "using the machine's own JUCE 9"
        reportUnpatchedSystemJuce
        printf '\n'
    else
        fetchJuce
    fi
}

# The tests source this file for its functions alone.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main
fi

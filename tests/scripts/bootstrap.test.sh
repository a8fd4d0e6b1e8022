#!/usr/bin/env bash
# The bootstrap's cache handling: it deletes only folders it made itself, and brings the unpacked framework to
# exactly the current set of patches, also when a patch changed or went away.
set -uo pipefail

here=$(CDPATH= cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/bootstrap.sh
source "$here/../../scripts/bootstrap.sh"
set +e

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0

check() {
    local what="$1"
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what" >&2
    fi
}

# A folder of the user's where the bootstrap would make its own: left whole, and the bootstrap says why it stops.
mkdir -p "$scratch/users/work"
echo "mine" >"$scratch/users/work/notes.txt"
output=$(makeOwnFolder "$scratch/users/work" 2>&1)
check "a user's folder stops the bootstrap" test $? -ne 0
check "a user's folder keeps its files" grep -qx mine "$scratch/users/work/notes.txt"
check "the bootstrap says which folder it left alone" grep -q "$scratch/users/work exists and was not made by this bootstrap" <<<"$output"

# A link there, even to a folder the bootstrap made: never followed, never removed.
mkdir -p "$scratch/target"
touch "$scratch/target/$ownMarker" "$scratch/target/keep"
ln -s "$scratch/target" "$scratch/users/juce9"
makeOwnFolder "$scratch/users/juce9" 2>/dev/null
check "a link stops the bootstrap" test $? -ne 0
check "a link's target keeps its files" test -f "$scratch/target/keep"
check "the link stays" test -L "$scratch/users/juce9"

# Its own folder is made afresh; a missing one is made with the marker.
mkdir -p "$scratch/ours"
touch "$scratch/ours/$ownMarker" "$scratch/ours/stale"
check "its own folder is made again" makeOwnFolder "$scratch/ours"
check "a folder made again is empty but for the marker" test "$(ls -A "$scratch/ours")" = "$ownMarker"
check "a new folder is made" makeOwnFolder "$scratch/new/folder"
check "a new folder carries the marker" madeByUs "$scratch/new/folder"

# Patches: a framework tree of one file, patched; then the patch changes, then it goes away.
root="$scratch/juce9"
modules="$root/tree/usr/share/juce/modules"
mkdir -p "$modules/module" "$scratch/patches"
printf 'one\ntwo\nthree\n' >"$modules/module/file.cpp"
cp "$modules/module/file.cpp" "$scratch/framework.cpp"
writePatch() {
    cat >"$scratch/patches/mend.patch" <<PATCH
--- a/module/file.cpp
+++ b/module/file.cpp
@@ -1,3 +1,3 @@
 one
-two
+$1
 three
PATCH
}
patchDir="$scratch/patches"
writePatch "two mended"
check "a patch applies" patchJuceModules "$root" 2>/dev/null
check "the patched file holds the mend" grep -qx "two mended" "$modules/module/file.cpp"
check "applying again changes nothing" patchJuceModules "$root" 2>/dev/null
check "the mend is there once" test "$(grep -c "two mended" "$modules/module/file.cpp")" -eq 1
writePatch "two mended better"
check "a changed patch applies" patchJuceModules "$root" 2>/dev/null
check "a changed patch replaces the old mend" test "$(sed -n 2p "$modules/module/file.cpp")" = "two mended better"
rm "$scratch/patches/mend.patch"
check "no patches apply" patchJuceModules "$root" 2>/dev/null
check "a removed patch leaves the framework's own file" cmp -s "$modules/module/file.cpp" "$scratch/framework.cpp"
printf -- '--- a/module/file.cpp\n+++ b/module/file.cpp\n@@ -1,1 +1,1 @@\n-nothing like this\n+x\n' >"$scratch/patches/wrong.patch"
patchJuceModules "$root" 2>/dev/null
check "a patch that does not fit stops the bootstrap" test $? -ne 0
check "a patch that does not fit leaves the file" cmp -s "$modules/module/file.cpp" "$scratch/framework.cpp"

echo "bootstrap: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

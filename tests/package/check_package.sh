#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree with cpack and checks it: its
# files and control data, then, unpacked into a temporary root, that the
# binaries find their libraries, that hosts can load the stripped modules and
# that the LV2 description, the menu entry and what software centres read are
# valid; and that Debian's package checker finds nothing to say.
#
#   check_package.sh BUILD_DIR WORK_DIR VERSION VST3_ARCH_FOLDER HOST_TOOL
set -euo pipefail

build="$1"
work="$2"
version="$3"
vst3_arch="$4"
host_tool="$5"

uri="https://vornhide.example/plugins/velarin"
id="example.vornhide.velarin"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Everything happens in the work folder: a fresh HOME, no user's plug-in paths.
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME VST3_PATH LV2_PATH

if ! cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
arch="$(dpkg --print-architecture)"
deb="$work/cpack/velarin_${version}_${arch}.deb"
[ -f "$deb" ] || fail "cpack made no $deb: $(ls "$work/cpack")"

# The package's files, exactly: nothing of the tests, tools, headers or libraries.
expected="./usr/bin/velarin
./usr/lib/lv2/Velarin.lv2/dsp.ttl
./usr/lib/lv2/Velarin.lv2/libVelarin.so
./usr/lib/lv2/Velarin.lv2/manifest.ttl
./usr/lib/lv2/Velarin.lv2/ui.ttl
./usr/lib/vst3/Velarin.vst3/Contents/$vst3_arch/Velarin.so
./usr/share/applications/$id.desktop
./usr/share/doc/velarin/changelog.gz
./usr/share/doc/velarin/copyright
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/velarin.1.gz
./usr/share/metainfo/$id.metainfo.xml"
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
if [ "$files" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$files") >&2 || true
    fail "the package's files differ from the expected ones (< expected, > in the package)"
fi

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = velarin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

# The names in Depends, without versions.
depends="$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g')"
require_dependency() {
    grep -qx "$1" <<< "$depends" || fail "Depends lacks $1 ($2): $(field Depends)"
}
# Opened with dlopen by the framework's X11 code (dpkg-shlibdeps sees libX11
# only because the clipboard code links it too).
for package in libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2; do
    require_dependency "$package" "opened at run time"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"

# The Debian package that has the library a binary resolved. With /lib merged
# into /usr/lib, dpkg knows each library by one of its two paths only.
package_of() {
    local candidate found
    for candidate in "$1" "$(realpath "$1")" "/usr$1" "${1#/usr}"; do
        if found="$(dpkg -S "$candidate" 2> /dev/null)"; then
            awk -F: '!/^diversion/ { print $1; exit }' <<< "$found"
            return
        fi
    done
}

binaries=(
    usr/bin/velarin
    "usr/lib/vst3/Velarin.vst3/Contents/$vst3_arch/Velarin.so"
    usr/lib/lv2/Velarin.lv2/libVelarin.so
)
for binary in "${binaries[@]}"; do
    file="$root/$binary"
    libraries="$(ldd "$file")"
    if grep -q 'not found' <<< "$libraries"; then
        fail "$binary has unresolved libraries: $(grep 'not found' <<< "$libraries")"
    fi
    if readelf -S --wide "$file" | grep -q '\.symtab'; then
        fail "$binary is not stripped"
    fi

    # Every library the binary links is in Depends, through its package.
    for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path="$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<< "$libraries")"
        [ -n "$path" ] || path="$(awk -v name="/$soname" 'index($1, name) && $1 ~ /^\// { print $1 }' <<< "$libraries")"
        [ -n "$path" ] || fail "$binary: ldd does not show where $soname is"
        package="$(package_of "$path")"
        [ -n "$package" ] || fail "$binary: no package has $path"
        require_dependency "$package" "$binary links $soname"
    done
done
require_dependency libc6 "the C library"

# Hosts load the stripped modules: the VST3 as a DAW does, the LV2 through its
# exported entry points and with lilv reading its bundle.
if ! "$host_tool" "$root/usr/lib/vst3/Velarin.vst3" > "$work/host.log" 2>&1; then
    cat "$work/host.log" >&2
    fail "the packaged VST3 bundle does not load"
fi

lv2_module="$root/usr/lib/lv2/Velarin.lv2/libVelarin.so"
descriptors="$(python3 - "$lv2_module" << 'EOF'
import ctypes, sys
module = ctypes.CDLL(sys.argv[1])
for entry in ("lv2_descriptor", "lv2ui_descriptor"):
    function = getattr(module, entry)
    function.restype = ctypes.POINTER(ctypes.c_char_p)
    descriptor = function(0)
    print(descriptor.contents.value.decode() if descriptor else "none")
EOF
)" || fail "the packaged LV2 module does not load"
[ "$descriptors" = "$uri"$'\n'"$uri:UI" ] || fail "the LV2 module describes '$descriptors', not $uri and its UI"

export LV2_PATH="$root/usr/lib/lv2"
[ "$(lv2ls)" = "$uri" ] || fail "lv2ls finds '$(lv2ls)' in $LV2_PATH, not $uri"
lv2info "$uri" > "$work/lv2info.log" 2>&1 || { cat "$work/lv2info.log" >&2; fail "lv2info cannot read $uri"; }
grep -q "Binary: *file://$lv2_module\$" "$work/lv2info.log" || fail "lv2info shows no binary at $lv2_module"

# The LV2 description validates against the LV2 schemas Debian ships (lv2-dev).
mapfile -t schemas < <(dpkg -L lv2-dev | grep '\.ttl$')
[ ${#schemas[@]} -gt 0 ] || fail "lv2-dev has no schemas"
if ! sord_validate "${schemas[@]}" "$root"/usr/lib/lv2/Velarin.lv2/*.ttl > "$work/sord_validate.log" 2>&1; then
    cat "$work/sord_validate.log" >&2
    fail "the LV2 description does not validate against the LV2 schemas"
fi

# The menu entry validates, and what it names is in the package.
desktop="$root/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "$id.desktop does not validate"
grep -qx 'Exec=velarin' "$desktop" || fail "$id.desktop does not start velarin"
grep -qx "Icon=$id" "$desktop" || fail "$id.desktop names another icon than $id"

# What software centres read validates without an error or a warning.
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" > "$work/metainfo.log" 2>&1 || true
if grep -Eq '^(E|W):' "$work/metainfo.log" || ! grep -q 'Validation was successful' "$work/metainfo.log"; then
    cat "$work/metainfo.log" >&2
    fail "$id.metainfo.xml does not validate cleanly"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry than $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"

# Debian's package checker has nothing to say, its pedantic and informational
# tags included: the binaries are hardened and stripped as Debian's are.
lintian --info --pedantic --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian failed"; }
if grep -Ev '^running with root privileges' "$work/lintian.log" | grep -q .; then
    cat "$work/lintian.log" >&2
    fail "lintian finds tags in the package"
fi

copyright="$root/usr/share/doc/velarin/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" \
    || fail "copyright is not in Debian's machine-readable format"
grep -q 'Roboto' "$copyright" && grep -qx 'License: Apache-2.0' "$copyright" \
    || fail "copyright does not name the Roboto fonts' licence, Apache-2.0"
grep -qx 'License: GPL-3+' "$copyright" || fail "copyright does not give Velarin's files the GPL version 3 or later"
gzip -t "$root/usr/share/doc/velarin/changelog.gz" "$root/usr/share/man/man1/velarin.1.gz" \
    || fail "the changelog or the manual page is no valid gzip file"

echo "Package $deb checked."

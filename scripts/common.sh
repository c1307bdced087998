# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: system packages and the build.

set -euo pipefail

VELARIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VELARIN_BUILD="${VELARIN_BUILD:-$VELARIN_ROOT/build}"

# Lets ccache reuse objects between clones of the repository.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$VELARIN_ROOT}"

# What building the plug-in, the standalone app and the host harness needs.
VELARIN_BUILD_PACKAGES=(
    g++ cmake ninja-build ccache pkg-config
    juce-modules-source libboost-dev
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libgl-dev libjpeg-dev libpng-dev zlib1g-dev
)

# What the tests and benchmarks need on top: their frameworks, a virtual
# display for the editor tests, Ardour and lilv's tools for the end-to-end
# tests (and gdb, which shows where a hung Ardour stands), and for the tests
# of the Debian package what builds it, checks it (lintian, and the LV2
# schemas with their validator) and reads what it installs.
VELARIN_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xclip
    ardour gdb
    dpkg-dev lilv-utils sordi lv2-dev desktop-file-utils appstream lintian python3
)

# What building the Debian package needs on top of the build: cpack computes
# its dependencies with dpkg-shlibdeps.
VELARIN_PACKAGE_PACKAGES=(
    dpkg-dev
)

# What the sanitizer builds and the fuzzers need: clang with its sanitizer and
# libFuzzer runtimes, and the symbolizer that turns their reports into lines.
VELARIN_SANITIZER_PACKAGES=(
    clang libclang-rt-14-dev llvm
)

# Installs the given packages where they are missing.
velarin_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done

    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi

    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# velarin_build_targets DIR [target ...]: builds the given targets (all without any).
velarin_build_targets() {
    local folder="$1"
    shift
    local targets=()
    local target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake --build "$folder" --parallel "$(nproc)" "${targets[@]}"
}

# velarin_build ON|OFF [target ...]: configures a Release build with the tests
# and benchmarks on or off, then builds the given targets (all without any).
velarin_build() {
    local with_tests="$1"
    shift
    cmake -S "$VELARIN_ROOT" -B "$VELARIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVELARIN_BUILD_TESTS="$with_tests" -DVELARIN_BUILD_BENCHMARKS="$with_tests"
    velarin_build_targets "$VELARIN_BUILD" "$@"
}

# velarin_ctest DIR [ctest argument ...]: runs tests of a build, on a virtual
# display when there is no real one (editor tests open windows and menus).
velarin_ctest() {
    local folder="$1"
    shift
    local display=()
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
        display=(xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24")
    fi
    (cd "$folder" && "${display[@]}" ctest --output-on-failure --parallel "$(nproc)" "$@")
}

# Shared by ./run and ./test: installs what is missing and builds into build/.
# Sourced, not run.

QUILLNOTE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUILLNOTE_BUILD="$QUILLNOTE_ROOT/build"

QUILLNOTE_FUZZ_BUILD="$QUILLNOTE_ROOT/build-fuzz"

# Debian packages the build needs, and those the tests need besides (the end-to-end tests,
# and clang with libFuzzer for the fuzz targets).
QUILLNOTE_BUILD_PACKAGES=(cmake make g++ qt6-base-dev libqscintilla2-qt6-dev libbenchmark-dev
                          poppler-utils)
QUILLNOTE_E2E_PACKAGES=(xvfb openbox xdotool x11-utils python3 fonts-dejavu-core
                        at-spi2-core python3-pyatspi dbus-daemon dbus-bin
                        cups-daemon cups-client printer-driver-cups-pdf python3-cups
                        clang libclang-rt-14-dev)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || echo "$package"
    done
}

# Installs the given packages when any is missing: as root with apt-get, otherwise it
# prints the line to run and fails.
ensure_packages() {
    local missing
    missing=$(missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null \
            || { echo "apt-get could not install: $missing" >&2; return 1; }
    else
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        return 1
    fi
}

build_quillnote() {
    cmake -S "$QUILLNOTE_ROOT" -B "$QUILLNOTE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
        && cmake --build "$QUILLNOTE_BUILD" -j "$(nproc)" "$@"
}

# The fuzz targets alone, with clang, in a build folder of their own; nothing without clang.
build_fuzzers() {
    command -v clang++ >/dev/null || return 0
    cmake -S "$QUILLNOTE_ROOT" -B "$QUILLNOTE_FUZZ_BUILD" -DQUILLNOTE_BUILD_FUZZERS=ON \
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
        && cmake --build "$QUILLNOTE_FUZZ_BUILD" -j "$(nproc)"
}

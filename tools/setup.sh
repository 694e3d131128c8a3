# Shared by ./run and ./test: installs what is missing, checks that every program the scripts
# and tests start is there, and builds into build/. Sourced, not run.

QUILLNOTE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUILLNOTE_BUILD="$QUILLNOTE_ROOT/build"
QUILLNOTE_PROGRAMS="$QUILLNOTE_ROOT/tools/programs.txt"
QUILLNOTE_FUZZ_BUILD="$QUILLNOTE_ROOT/build-fuzz"

# Debian packages: what building and running the editor need (./run), what the tests and the
# benchmark add (clang with libFuzzer for the fuzz targets among them), and what the
# end-to-end tests add. tools/programs.txt says which program comes from which package and
# list.
QUILLNOTE_BUILD_PACKAGES=(cmake make g++ binutils qt6-base-dev libqscintilla2-qt6-dev qt6-wayland
                          libuchardet-dev libicu-dev)
QUILLNOTE_TEST_PACKAGES=(python3 libbenchmark-dev poppler-utils desktop-file-utils appstream
                         librsvg2-bin groff-base clang libclang-rt-14-dev acl
                         build-essential dpkg-dev debhelper fakeroot lintian)
# The benchmark's key-to-repaint figures: keys sent through XTest, repaints read from XDamage.
QUILLNOTE_TEST_PACKAGES+=(libxtst-dev libxdamage-dev)
QUILLNOTE_E2E_PACKAGES=(xvfb openbox xdotool x11-utils x11-apps x11-xkb-utils xclip python3
                        fonts-dejavu-core weston
                        at-spi2-core python3-pyatspi python3-gi dbus-daemon dbus-bin
                        cups-daemon cups-client printer-driver-cups-pdf python3-cups)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || echo "$package"
    done
}

# The line a user runs to install the packages: as root itself, else through sudo, else
# through su (a base system has no sudo). The same as root's own way: the package lists
# brought up to date first, and no recommended packages.
install_line() {
    local install="apt-get update && apt-get install -y --no-install-recommends $*"
    if [ "$(id -u)" -eq 0 ]; then
        echo "$install"
    elif command -v sudo >/dev/null; then
        echo "sudo sh -c '$install'"
    else
        echo "su - -c '$install'"
    fi
}

# Installs the given packages when any is missing: as root with apt-get, otherwise it
# prints the line to run and fails.
ensure_packages() {
    local missing
    missing=$(missing_packages "$@" | awk '!seen[$0]++' | tr '\n' ' ')
    missing=${missing% }
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null \
            || { echo "apt-get could not install: $missing" >&2; return 1; }
    else
        echo "Missing packages. Install them with:" >&2
        echo "  $(install_line "$missing")" >&2
        return 1
    fi
}

# Checks tools/programs.txt: every package must be in the list its line names, and the
# programs of the given lists (build, test, e2e) and of the base system must be there. Every
# fault is reported, naming the package to add, before it fails.
check_programs() {
    local lists=" $* " program package list listed faults=0
    while read -r program package list; do
        case "$program" in ''|'#'*) continue ;; esac
        if [ "$list" != base ]; then
            listed="QUILLNOTE_${list^^}_PACKAGES[*]"
            if [[ " ${!listed} " != *" $package "* ]]; then
                echo "tools/programs.txt: $program comes from the package $package, which" \
                     "QUILLNOTE_${list^^}_PACKAGES in tools/setup.sh does not list: add $package there." >&2
                faults=$((faults + 1))
                continue
            fi
        fi
        [ "$list" = base ] || [[ "$lists" == *" $list "* ]] || continue
        if ! program_present "$program"; then
            echo "$program is missing: install the Debian package $package" \
                 "(apt-get install $package)." >&2
            faults=$((faults + 1))
        fi
    done < "$QUILLNOTE_PROGRAMS"
    [ "$faults" -eq 0 ]
}

# Admin tools live in sbin, which a user's PATH may leave out.
program_present() {
    case "$1" in
        python3:*) /usr/bin/python3 -c "import ${1#python3:}" 2>/dev/null ;;
        */*) [ -e "$1" ] ;;
        *) PATH="$PATH:/usr/sbin:/sbin" command -v "$1" >/dev/null ;;
    esac
}

# Extra arguments go to the configure step (e.g. -DQUILLNOTE_BUILD_BENCHMARKS=ON).
configure_quillnote() {
    cmake -S "$QUILLNOTE_ROOT" -B "$QUILLNOTE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Extra arguments go to the build step (e.g. --target quillnote).
build_quillnote() {
    cmake --build "$QUILLNOTE_BUILD" -j "$(nproc)" "$@"
}

# The fuzz targets alone, with clang, in a build folder of their own; nothing without clang.
build_fuzzers() {
    command -v clang++ >/dev/null || return 0
    cmake -S "$QUILLNOTE_ROOT" -B "$QUILLNOTE_FUZZ_BUILD" -DQUILLNOTE_BUILD_FUZZERS=ON \
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
        && cmake --build "$QUILLNOTE_FUZZ_BUILD" -j "$(nproc)"
}

# The Debian packages Kelvaro needs, in one place, and the helper that installs
# whatever of them is missing. Sourced by scripts/run and scripts/test.

# Compiling and running the program.
BUILD_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
    libmpg123-dev libpulse-dev libxcb1-dev libxcb-xtest0-dev
    fonts-hosny-amiri fonts-noto-core fonts-dejavu-core
)

# Running the tests: a private X display with a window manager, a sound
# server with a null sink (PulseAudio, and PipeWire with its PulseAudio
# service as Debian's desktops run it), a session bus, input and screenshot
# tools; clang and its fuzzing runtime for the metafile reader's fuzzer.
TEST_PACKAGES=(
    xvfb metacity xdotool x11-utils imagemagick
    pulseaudio pulseaudio-utils dbus dbus-x11
    # building and checking the Debian package (cpack's dpkg-shlibdeps, the checkers)
    dpkg-dev file desktop-file-utils appstream lintian
    # the sound tests on PipeWire too, as Debian 12 desktops run it
    pipewire pipewire-pulse wireplumber
    # the metafile reader's fuzzer; lld links the test builds' many programs
    # several times faster than ld
    clang libclang-rt-14-dev lld
    # a Wayland desktop with XWayland beside it, as Debian 12's GNOME runs one,
    # and the program natively on Wayland, worked through the accessibility bus
    weston xwayland qt6-wayland at-spi2-core libglib2.0-bin
)

# Regenerating the sound files in assets/sounds (not needed to build).
ASSET_PACKAGES=(espeak-ng sox libsox-fmt-mp3 lame)

# ensure_packages NAME...: installs the named packages that are not installed yet.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

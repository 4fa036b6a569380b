#!/usr/bin/env bash
# Installs with apt-get every Debian package the build, the program and the tests need,
# skipping what is already there. Quiet and safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-5compat-dev qt6-qpa-plugins
  libqt6opengl6-dev libqt6svg6
  qt6-translations-l10n  # Qt's own dialogs (file dialogs, standard buttons) in Russian
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libgl-dev fonts-liberation fonts-dejavu-core
  libzip-dev zipcmp zipmerge ziptool
  libsodium-dev  # pupils' password hashes (Argon2id)
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth
  unzip  # the export tests read the .docx and .pptx archives back
  xdotool  # the F4 test sends real X key events to kronav32 under Xvfb
  x11-apps  # xwd: the literature window's first-opening test reads the real X screen
  openbox  # a window manager: screen tests on a real X display run with one as well as without
  x11-xserver-utils  # xrandr: the display-mode test reads the X screen size back
  x11-utils  # xwininfo: screen tests find which window stands on top under a window manager's frames
  libxrandr-dev  # the start program lists and switches the display modes through XRandR
  libxcb1-dev  # our windows take the X screen's own colormap (drawn in screenshots under a window manager)
  libacl1-dev acl  # the start program grants the local accounts rights on USERS (POSIX ACLs); getfacl in tests
  ripgrep  # the full-text search benchmark compares itself with rg
  strace  # the journal's kill test ends kronrun by SIGKILL at a pupil file's first write
  desktop-file-utils  # desktop-file-validate checks the program group and shortcut files
  python3-gi gir1.2-glib-2.0  # GLib's own reader of desktop entries, as the desktops load them, in tests
  libcurl4-openssl-dev  # HTTP to the exchange server (the network module) and the FTP client class clsFTP
  openssl  # the https tests make a certificate of their own
  python3-pyftpdlib  # a local FTP server for the clsFTP tests
  libreoffice-writer-nogui libreoffice-impress-nogui python3-docx  # the export tests open our .docx and .pptx as a teacher's programs do
  clang libclang-rt-dev
  clang-format  # the house format (.clang-format, CONTRIBUTING.md)
)

# One dpkg-query for them all (a call each took seconds): the names whose status ends in
# "installed"; a package dpkg has never seen is only named on standard error.
declare -A installed=()
while read -r name status; do
  [ "${status##* }" = installed ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

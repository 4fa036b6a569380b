#!/usr/bin/env bash
# Starts the built kronav32 on the bundled demo course (what scripts/run.sh does after it
# has installed and built): no package check, no build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BIN="${BUILD_DIR:-build}/bin/kronav32"
if [ ! -x "$BIN" ]; then
  echo "kronav32 is not built: run  bash scripts/run.sh  (it installs what is missing and builds)."
  exit 1
fi
# What the program writes (pupils, protocols, works) goes to the user's data folder, not
# into the course: the settings file names it as the work folder on the first run. The
# folder itself is left to the program, which marks a work folder it makes (or finds
# empty) as its own: only such a folder does the remover take away.
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/kronavia"
SETTINGS="${KRONAV_WINDOWS_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/kronavia}/KRONAV20.INI"
mkdir -p "$DATA" "$(dirname "$SETTINGS")"
# The file keeps its own form: the program's code page, or Unicode where Notepad saved it
# so (UTF-16 or UTF-8 behind their byte-order marks); the program reads each and writes
# each back in its form. The key is added to the file's text, which is otherwise left as
# it was.
form=CP1251
case "$(head -c 3 "$SETTINGS" 2>/dev/null | od -An -tx1 | tr -d ' \n')" in
  fffe*) form=UTF-16LE ;;
  feff*) form=UTF-16BE ;;
  efbbbf) form=UTF-8 ;;
esac
text=$(iconv -f "$form" -t UTF-8 "$SETTINGS" 2>/dev/null | sed '1s/^\xef\xbb\xbf//') || text=
if ! printf '%s' "$text" | grep -qi '^VDIR='; then
  if ! printf 'VDIR=%s' "$DATA/work" | iconv -f UTF-8 -t "$form" >/dev/null 2>&1; then
    # A name the code page cannot hold: the installer offers a work folder instead.
    echo "The work folder $DATA/work cannot be named in $SETTINGS; the first start asks for one."
  elif [ "$form" = CP1251 ]; then
    # Byte by byte, so that whatever else the file holds stays as it is.
    vdir=$(printf '%s' "$DATA/work" | iconv -f UTF-8 -t CP1251 | LC_ALL=C sed 's/[&|\\]/\\&/g')
    if LC_ALL=C grep -qi '^\[VemraSoft\]' "$SETTINGS" 2>/dev/null; then
      LC_ALL=C sed -i "s|^\[VemraSoft\]\r\?$|&\nVDIR=$vdir\r|I" "$SETTINGS"
    else
      printf '[VemraSoft]\r\nVDIR=%s\r\n' "$DATA/work" | iconv -f UTF-8 -t CP1251 >> "$SETTINGS"
    fi
  else
    if printf '%s' "$text" | grep -qi '^\[VemraSoft\]'; then
      vdir=$(printf '%s' "$DATA/work" | sed 's/[&|\\]/\\&/g')
      text=$(printf '%s\n' "$text" | sed "s|^\[VemraSoft\]\r\?$|&\nVDIR=$vdir\r|I")
    else
      text=$(printf '%s\n[VemraSoft]\r\nVDIR=%s\r' "$text" "$DATA/work")
    fi
    mark=$(head -c "$([ "$form" = UTF-8 ] && echo 3 || echo 2)" "$SETTINGS")
    # Named as the program names its own temporary files, so that a start after a killed
    # script clears what it left.
    computer=$({ cat /etc/machine-id || cat /var/lib/dbus/machine-id; } 2>/dev/null | tr -cd '[:alnum:]' | head -c 12)
    tmp=$(mktemp "$(dirname "$SETTINGS")/.$(basename "$SETTINGS").kronav-${computer:-unknown}-$$-XXXXXX")
    { printf '%s' "$mark"; printf '%s\n' "$text" | iconv -f UTF-8 -t "$form"; } > "$tmp"
    mv "$tmp" "$SETTINGS"
  fi
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display: run it under Xvfb, e.g.  xvfb-run -s '-screen 0 1280x1024x24' bash scripts/run.sh (README: screen sizes and scale)"
  exit 1
fi
exec "$BIN" "*$ROOT/demo/course#20"

#!/usr/bin/env bash
# The run command's start names the work folder in the settings file, in the file's own
# form: the code page, or Unicode where Notepad saved the file so. Whatever else the file
# holds stays as it was. Run with the source folder; a stand-in program takes the start.
set -uo pipefail
SOURCE=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/build/bin"
printf '#!/bin/sh\necho started\n' > "$root/build/bin/kronav32"
chmod +x "$root/build/bin/kronav32"
failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }

# run <case> <form of the file before: none, CP1251, UTF-16LE, UTF-16BE, UTF-8> <text before> <data folder>
# Leaves the file's bytes in $root/<case>/after and its text (as UTF-8) in $root/<case>/text.
run() {
  local name=$1 form=$2 text=$3 data=$4 dir="$root/$1"
  mkdir -p "$dir/config"
  case $form in
    none) ;;
    CP1251) printf '%b' "$text" | iconv -f UTF-8 -t CP1251 > "$dir/config/KRONAV20.INI" ;;
    UTF-16LE) { printf '\xff\xfe'; printf '%b' "$text" | iconv -f UTF-8 -t UTF-16LE; } > "$dir/config/KRONAV20.INI" ;;
    UTF-16BE) { printf '\xfe\xff'; printf '%b' "$text" | iconv -f UTF-8 -t UTF-16BE; } > "$dir/config/KRONAV20.INI" ;;
    UTF-8) { printf '\xef\xbb\xbf'; printf '%b' "$text"; } > "$dir/config/KRONAV20.INI" ;;
  esac
  [ -f "$dir/config/KRONAV20.INI" ] && cp "$dir/config/KRONAV20.INI" "$dir/before"
  out=$(cd "$SOURCE" && BUILD_DIR="$root/build" KRONAV_WINDOWS_DIR="$dir/config" XDG_DATA_HOME="$data" \
        QT_QPA_PLATFORM=offscreen bash scripts/start-demo.sh 2>&1)
  [ "$out" = started ] || fail "$name" "the program did not start: $out"
  cp "$dir/config/KRONAV20.INI" "$dir/after"
  local left
  left=$(ls -A "$dir/config" | grep -v '^KRONAV20.INI$')
  [ -z "$left" ] || fail "$name" "left beside the file: $left"
}

# expect <case> <form after> <text after, as printf %b takes it>
expect() {
  local name=$1 form=$2 want=$3 dir="$root/$1" marked
  case $form in
    CP1251) iconv -f CP1251 -t UTF-8 "$dir/after" > "$dir/text" ;;
    UTF-16LE) marked=fffe ;;
    UTF-16BE) marked=feff ;;
    UTF-8) marked=efbbbf ;;
  esac
  if [ "$form" != CP1251 ]; then
    [ "$(od -An -tx1 -N $((${#marked} / 2)) "$dir/after" | tr -d ' \n')" = "$marked" ] ||
      fail "$name" "the byte-order mark is gone: $(od -An -tx1 -N 4 "$dir/after")"
    tail -c +$((${#marked} / 2 + 1)) "$dir/after" | iconv -f "$form" -t UTF-8 > "$dir/text" ||
      fail "$name" "no longer $form"
  fi
  printf '%b' "$want" > "$dir/want"
  cmp -s "$dir/text" "$dir/want" || fail "$name" "holds $(od -c "$dir/text" | head -5), not $(od -c "$dir/want" | head -5)"
}

home="$root/Иван & Co"
work="$home/kronavia/work"
run new none '' "$home"
expect new CP1251 "[VemraSoft]\r\nVDIR=$work\r\n"

run notepad UTF-16LE '[VemraSoft]\r\nExchangeHost=школа:21\r\n' "$home"
expect notepad UTF-16LE "[VemraSoft]\r\nVDIR=$work\r\nExchangeHost=школа:21\r\n"

run notepad-other-section UTF-16LE '[Modes]\r\nMode=2\r\n' "$home"
expect notepad-other-section UTF-16LE "[Modes]\r\nMode=2\r\n[VemraSoft]\r\nVDIR=$work\r\n"

run big-endian UTF-16BE '[VemraSoft]\r\nLOGDATE=1\r\n' "$home"
expect big-endian UTF-16BE "[VemraSoft]\r\nVDIR=$work\r\nLOGDATE=1\r\n"

run utf8 UTF-8 '[VemraSoft]\r\nOPUS=Редактор\r\n' "$home"
expect utf8 UTF-8 "[VemraSoft]\r\nVDIR=$work\r\nOPUS=Редактор\r\n"

run code-page CP1251 '[vemrasoft]\r\nFIO=Пётр\r\n' "$home"
expect code-page CP1251 "[vemrasoft]\r\nVDIR=$work\r\nFIO=Пётр\r\n"

# A file that already names a work folder is not touched, whatever its form.
for form in UTF-16LE CP1251; do
  run "named-$form" "$form" '[VemraSoft]\r\nVDIR=/школа/work\r\n' "$home"
  cmp -s "$root/named-$form/before" "$root/named-$form/after" || fail "named-$form" "a file with VDIR was changed"
done

# Bytes the code page leaves undefined stay as they were.
mkdir -p "$root/raw/config"
printf '[VemraSoft]\r\nKey=\x98\xff\r\n' > "$root/raw/config/KRONAV20.INI"
(cd "$SOURCE" && BUILD_DIR="$root/build" KRONAV_WINDOWS_DIR="$root/raw/config" XDG_DATA_HOME="$root/d" \
   QT_QPA_PLATFORM=offscreen bash scripts/start-demo.sh >/dev/null 2>&1)
printf '[VemraSoft]\r\nVDIR=%s\r\nKey=\x98\xff\r\n' "$root/d/kronavia/work" > "$root/raw/want"
cmp -s "$root/raw/config/KRONAV20.INI" "$root/raw/want" || fail raw "$(od -c "$root/raw/config/KRONAV20.INI" | head)"

[ "$failures" -eq 0 ] && echo "every settings file named the work folder in its own form"
exit "$failures"

#!/usr/bin/env bash
# Makes the demo course's pictures and narration. The results are committed; this script
# only documents how they were made (needs imagemagick, g++ with the Qt 6 headers,
# espeak-ng and sox, which the program itself does not need).
set -euo pipefail
C="$(cd "$(dirname "$0")/../course" && pwd)"
mkdir -p "$C/ZAST" "$C/ini" "$C/P1" "$C/P4" "$C/zast"

# Mark pictures: O1 heard to the end (tick), O2..O5 the marks 2..5, O6 a star, O7 a cross.
mark() { convert -size 24x24 xc:"$2" -fill white -font DejaVu-Sans-Bold -pointsize 18 \
           -gravity center -annotate 0 "$3" -type TrueColor "BMP3:$C/ZAST/$1"; }
mark O1.bmp '#2e8b57' '✓'
mark O2.bmp '#b22222' '2'
mark O3.bmp '#d2691e' '3'
mark O4.bmp '#4682b4' '4'
mark O5.bmp '#228b22' '5'
mark O6.bmp '#daa520' '★'
mark O7.bmp '#696969' '×'

convert -size 32x32 xc:'#1d3557' -fill '#f1c40f' -font DejaVu-Sans-Bold -pointsize 24 \
  -gravity center -annotate 0 'К' "$C/ini/Ico.Ico"

# Lecture pictures (".pic" files hold JPEG data; the town plan of § 2 comes with its region
# file plan.hsp): the paragraph's background and the
# classroom background fill the 640 x 480 design frame; the framed pictures are smaller,
# so that they sit on the background with their border and caption; "\Black.pcx" is the
# black background of every picture shown outside a lecture. Drawn with Qt alone.
T="$(mktemp -d)"
g++ -std=c++17 -fPIC "$(dirname "$0")/make-pictures.cpp" $(pkg-config --cflags --libs Qt6Gui) -o "$T/make-pictures"
QT_QPA_PLATFORM=offscreen "$T/make-pictures" "$C"
rm -rf "$T"

# Narration: a few seconds of speech, 22 kHz mono PCM.
speak() { espeak-ng -v ru -s 150 -w /tmp/kronav_speech.wav "$2"; \
          sox /tmp/kronav_speech.wav -r 22050 -c 1 -b 16 "$1"; rm -f /tmp/kronav_speech.wav; }
speak "$C/P1/P1.wav" "Город Кронавия основан на берегу реки. Вскоре здесь прошла первая ярмарка."
# The new-page paragraph: the same words and twelve quiet seconds for its pictures.
sox "$C/P1/P1.wav" "$C/P4/P4.wav" pad 0 12
# The first paragraph's narration runs 8 s in all (quiet after the words), so that its
# last picture stays in view before the lecture ends.
sox "$C/P1/P1.wav" "$C/P1/P1.pad.wav" pad 0 "$(echo "8 - $(soxi -D "$C/P1/P1.wav")" | bc -l)"
mv "$C/P1/P1.pad.wav" "$C/P1/P1.wav"
# The sound of a wrong answer: a short low tone.
sox -n -r 22050 -c 1 -b 16 "$C/zast/Error.wav" synth 0.35 sine 220 fade 0 0.35 0.036 vol 0.27

# The tests' clips after a right and a wrong answer (\zast\anek5.avi, anek6.avi): the demo's
# short video stands in for both.
cp "$C/P2/P2.avi" "$C/zast/anek5.avi"
cp "$C/P2/P2.avi" "$C/zast/anek6.avi"

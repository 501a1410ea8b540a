#!/bin/sh
# Speaks the table's announcements in two voices and makes the card sound.
# Usage: make_clips.sh OUTPUT_DIR   (writes voz0/, voz1/ and carta.wav there)
set -eu

out=$1
rate=22050
mkdir -p "$out/voz0" "$out/voz1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# voz0 is the male voice, voz1 the female one.
voice_0="es+m3"
voice_1="es+f3"

# Mono 16-bit PCM at one rate; leading and trailing silence trimmed, a little air kept
# so the start of a word is never clipped by the mixer, and a common loudness. No dither
# (-D): the same sources give the same files.
finish() {
  sox -D "$1" -r "$rate" -c 1 -b 16 -e signed-integer "$2.tmp.wav" \
    silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
    pad 0.03 0.06 norm -1
  mv "$2.tmp.wav" "$2"
}

say() {
  clip=$1
  text=$2
  for v in 0 1; do
    eval voice=\$voice_$v
    espeak-ng -v "$voice" -s 150 -w "$tmp/$clip-$v.wav" "$text"
    finish "$tmp/$clip-$v.wav" "$out/voz$v/$clip.wav"
  done
}

say paso "Paso"
say solo "Solo"
say varnela "Varnela"
say quintola "Quíntola"
say las40 "Las cuarenta"
say oros20 "Veinte en oros"
say copas20 "Veinte en copas"
say espadas20 "Veinte en espadas"
say bastos20 "Veinte en bastos"

# The card: a short, soft swish of filtered noise with a quick attack and a snap at the end;
# -R seeds the noise the same way every run.
sox -D -R -n -r "$rate" -c 1 -b 16 -e signed-integer "$tmp/swish.wav" \
  synth 0.15 pinknoise band 2600 1800 fade q 0.01 0.15 0.11 gain -n -4
sox -D -R -n -r "$rate" -c 1 -b 16 -e signed-integer "$tmp/snap.wav" \
  synth 0.03 whitenoise gain -12 highpass 3000 fade q 0.001 0.03 0.025 gain -n -8 pad 0.11
sox -D -m "$tmp/swish.wav" "$tmp/snap.wav" -r "$rate" -c 1 -b 16 -e signed-integer "$out/carta.tmp.wav" \
  norm -3
mv "$out/carta.tmp.wav" "$out/carta.wav"

#!/bin/sh
# Writes the button bitmap that the toolbar tests link in as a resource: four
# 16×16 buttons side by side, 8 bits per pixel with a colour table of four
# entries (biClrUsed 4), button i drawn in colour i (red, green, blue, white).
set -e
out=$1
byte() { printf "$(printf '\\%03o' $(($1 & 255)))"; }
le16() { byte $1; byte $(($1 >> 8)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
row() {
  for b in 0 1 2 3; do
    i=0
    while [ $i -lt 16 ]; do byte $b; i=$((i + 1)); done
  done
}
{
  printf 'BM'; le32 $((54 + 16 + 64 * 16)); le32 0; le32 $((54 + 16))
  le32 40; le32 64; le32 16; le16 1; le16 8; le32 0; le32 $((64 * 16)); le32 2835; le32 2835; le32 4; le32 4
  # Blue, green, red, reserved.
  le32 0x00ff0000; le32 0x0000ff00; le32 0x000000ff; le32 0x00ffffff
  r=0
  while [ $r -lt 16 ]; do row; r=$((r + 1)); done
} > "$out.part"
mv "$out.part" "$out"

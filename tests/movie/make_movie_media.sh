#!/bin/sh
# Makes the movie fixtures that Morva's own writer cannot: AVI files for
# DirectShow (ffmpeg), 64 × 48 at 10 frames per second, 20 frames whose
# pictures carry their numbers as the Theora fixtures do (row 0 of a 4 × 3
# block grid bits 0-3, row 1 bits 4-5, then a dark and a bright block, row 2
# grey). Files already made by this same script are kept.
set -eu
out=$1
stamp=$(sha1sum "$0" | cut -c1-12)
mkdir -p "$out"
cd "$out"
[ -f made.stamp ] && [ "$(cat made.stamp)" = "$stamp" ] && exit 0
rm -f ./*
python3 - <<'PY'
w, h, frames = 64, 48, 20
def block(n, col, row):
    if row == 0:
        return 216 if n >> col & 1 else 40
    if row == 1:
        if col < 2:
            return 216 if n >> (4 + col) & 1 else 40
        return 16 if col == 2 else 235
    return 128
with open("tags.gray", "wb") as f:
    for n in range(frames):
        f.write(bytes(block(n, x * 4 // w, y * 3 // h) for y in range(h) for x in range(w)))
PY
ffmpeg -v error -f rawvideo -pix_fmt gray -s 64x48 -r 10 -i tags.gray -c:v rawvideo -pix_fmt bgr24 -y raw.avi
ffmpeg -v error -f rawvideo -pix_fmt gray -s 64x48 -r 10 -i tags.gray -c:v mjpeg -q:v 2 -y mjpeg.avi
rm -f tags.gray
echo "$stamp" >made.stamp

#!/bin/sh
# Files written by ImageMagick, a second writer beside the tests' own: a
# version-5 BMP, an RLE8 BMP, true-colour and colour-mapped TGAs plain and
# run-length encoded, and uncompressed DDS files with and without alpha. Each
# comes with ImageMagick's own decode of it as 8-bit RGBA (name.rgba), turned
# upright: ImageMagick keeps a TGA's row order as a tag until asked.
set -eu
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
convert -size 13x7 -seed 5 plasma: -depth 8 source.png
convert source.png v5.bmp
convert source.png -colors 16 -compress RLE BMP3:rle8.bmp
convert source.png -type truecolor tc.tga
convert source.png -type truecolor -compress RLE rle.tga
convert source.png -orient TopLeft topleft.tga
convert source.png -colors 16 -type palette map.tga
convert source.png -colors 16 -type palette -compress RLE maprle.tga
convert source.png -define dds:compression=none dds.dds
convert source.png -alpha set -channel A -fx 'i/w' +channel -define dds:compression=none alpha.dds
for f in source.png v5.bmp rle8.bmp tc.tga rle.tga topleft.tga map.tga maprle.tga dds.dds alpha.dds; do
  convert "$f" -auto-orient -depth 8 "rgba:$f.rgba"
done

#!/bin/sh
# Makes the sound fixtures with Debian's tools into the folder given: a tone as
# PCM, IMA ADPCM and MS ADPCM WAVE (sox), as MP3 with ID3v2 and ID3v1 tags
# (lame) and its frame count (ffprobe), as Ogg Vorbis (oggenc), a rising sweep
# of the tone's format in those four kinds (5 s: longer than a stream's
# priming), damaged Ogg files, an Ogg file with Theora and Vorbis (ffmpeg),
# and the 3-minute files of the benchmarks. Files already made by this same
# script are kept.
set -eu
out=$1
stamp=$(sha1sum "$0" | cut -c1-12)
mkdir -p "$out"
cd "$out"
[ -f made.stamp ] && [ "$(cat made.stamp)" = "$stamp" ] && exit 0
rm -f ./*

sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 vol 0.5
sox tone.wav -e ima-adpcm ima.wav
sox tone.wav -e ms-adpcm ms.wav
lame --quiet -b 128 -t --add-id3v2 --tt "Morva tone" --ta Morva tone.wav tone.mp3
ffprobe -v error -count_frames -select_streams a:0 -show_entries stream=nb_read_frames -of csv=p=0 tone.mp3 \
  >tone.mp3.frames

sox -n -r 44100 -c 2 -b 16 tone10.wav synth 10 sine 440 vol 0.5
oggenc -Q -q 3 -o tone10.ogg tone10.wav
size=$(stat -c %s tone10.ogg)
head -c $((size * 6 / 10)) tone10.ogg >truncated.ogg
cp tone10.ogg corrupted.ogg
dd if=/dev/zero of=corrupted.ogg bs=1 seek=$((size / 2)) count=3000 conv=notrunc 2>/dev/null
sox -n -r 44100 -c 2 -b 16 loop.wav synth 1.5 sine 440 vol 0.5
oggenc -Q -q 3 -o loop.ogg loop.wav
sox -n -r 44100 -c 2 -b 16 sweep.wav synth 5 sine 200-2000 vol 0.5
sox sweep.wav -e ima-adpcm sweep-ima.wav
sox sweep.wav -e ms-adpcm sweep-ms.wav
lame --quiet -b 128 -t sweep.wav sweep.mp3
oggenc -Q -q 3 -o sweep.ogg sweep.wav
ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 2 -c:v libtheora -c:a libvorbis -ac 2 -y theora.ogg

sox -n -r 44100 -c 2 -b 16 long.wav synth 180 sine 440 sine 660 vol 0.4
oggenc -Q -q 3 -o long.ogg long.wav
lame --quiet -b 128 -t long.wav long.mp3
rm -f long.wav tone10.wav loop.wav sweep.wav
echo "$stamp" >made.stamp

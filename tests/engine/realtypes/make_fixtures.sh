#!/usr/bin/env bash
# Makes the real files of the file-type detection tests, once; they are committed, so the tests
# need none of these tools. Debian 12 packages: imagemagick, ffmpeg, sox, gzip, bzip2, xz-utils,
# tar, groff, ghostscript, python3, ncurses-base, tzdata. Run from this folder; the names say
# what each file is.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert() { /usr/bin/convert "$@"; }  # ImageMagick's, not a stand-in earlier on PATH
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

printf 'Minutes of the meeting\nAll present.\n' >"$tmp/notes.txt"
printf 'Manual\n\nA short page.\n' | groff -Tps >"$tmp/manual.ps"
ps2pdf "$tmp/manual.ps" Manual.PDF
ps2pdf -dCompatibilityLevel=1.4 "$tmp/manual.ps" report
cp "$tmp/manual.ps" manual.ps
ps2pdf "$tmp/manual.ps" invoice.pdf

convert -size 16x16 xc:red photo.jpg
convert -size 16x16 xc:red jpg:IMG_0001
convert -size 16x16 gradient:blue-white chart.png
convert -size 16x16 xc:green anim.gif
convert -size 16x16 xc:green scan.bmp
convert -size 16x16 xc:green scan.tif

ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -pix_fmt yuv420p -c:v libx264 clip.mp4
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -pix_fmt yuv420p -c:v libx264 -f mp4 video
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -c:v mjpeg -f mov movie.mov
ff -f lavfi -i sine=duration=0.3 -c:a aac -b:a 32k voice.m4a
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -c:v libvpx -b:v 20k clip.webm
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -c:v mjpeg clip.mkv
ff -f lavfi -i sine=duration=0.3 -c:a libvorbis -q:a 0 song.ogg
ff -f lavfi -i sine=duration=0.3 -c:a libvorbis -q:a 0 -f ogg recording
ff -f lavfi -i sine=duration=0.2 -ac 1 -ar 8000 -c:a flac track.flac
ff -f lavfi -i sine=duration=0.5 -ac 1 -ar 22050 -c:a libmp3lame -b:a 32k tune.mp3
ff -f lavfi -i sine=duration=0.5 -ac 1 -ar 22050 -c:a libmp3lame -b:a 32k -f mp3 tune2
sox -n -r 8000 -b 16 -c 1 beep.wav synth 0.2 sine 440
sox -n -r 8000 -b 8 -c 1 -t wav sample synth 0.2 sine 880

gzip -9 -c "$tmp/notes.txt" >notes.txt.gz
gzip -9 -c "$tmp/manual.ps" >backup
bzip2 -9 -c "$tmp/notes.txt" >notes.bz2
xz -c "$tmp/notes.txt" >notes.xz
tar -b 1 -C "$tmp" -cf archive.tar notes.txt
tar -b 1 -C "$tmp" -cf bundle notes.txt
rm -f contacts.db
python3 - <<'PY'
import sqlite3
db = sqlite3.connect("contacts.db")
db.execute("pragma page_size=512")
db.execute("create table people(name text)")
db.commit()
db.close()
PY

printf '<!DOCTYPE html>\n<html><head><title>Start</title></head><body>Hi</body></html>\n' >index.html
printf '<html><head><title>Page</title></head><body>Hi</body></html>\n' >page
printf '\n\n<HTML><BODY>Old page</BODY></HTML>\n' >old.htm
cp "$tmp/notes.txt" notes.txt
cp "$tmp/notes.txt" README
convert -size 16x16 xc:blue webp:thumb.webp
ff -f lavfi -i sine=duration=0.3 -c:a aac -b:a 32k -f ipod podcast
tar -b 1 -C "$tmp" -czf src.tar.gz notes.txt
convert -size 16x16 gradient:red-white png:logo
printf 'buy milk\ncall Anna\n' >todo

# Files of other kinds whose tables chain like MPEG frame headers (Debian ncurses-base, tzdata).
cp /lib/terminfo/E/Eterm terminal
cp /usr/share/zoneinfo/America/New_York zone

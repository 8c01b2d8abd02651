#!/usr/bin/env bash
# Tags as taggers write them, on a short LAME stream of ../../orvane/realfiles; made once and
# committed. Debian 12 packages: id3v2 (id3lib), eyed3, python3-mutagen.
set -euo pipefail
cd "$(dirname "$0")"
audio=../../orvane/realfiles/01-lame-cbr128-notag.mp3
fresh() { cp "$audio" "$1"; }

# id3lib writes ID3v2.3: the genre as a bare reference "(17)", the year in TYER.
fresh id3v2-v23-genre17.mp3
id3v2 --id3v2-only -a Artist -t Title -g 17 -y 2001 id3v2-v23-genre17.mp3

# eyeD3, ID3v2.4: the year as the start of the recording time TDRC.
fresh eyed3-v24-tdrc.mp3
eyeD3 -Q --to-v2.4 -a Artist -t Title -G Jazz --recording-date 2019-04-01 eyed3-v24-tdrc.mp3
# eyeD3, ID3v2.4 with an ID3v1 tag beside it; TDRC holds no year, ID3v1 one.
fresh eyed3-v24-v1.mp3
eyeD3 -Q --to-v1.1 -a Artist -t Title -Y 1999 eyed3-v24-v1.mp3
eyeD3 -Q --to-v2.4 -a Artist -t Title eyed3-v24-v1.mp3

# mutagen, ID3v2.4 and ID3v2.3: genre references with and without a name after them.
fresh mutagen-v24-genre255.mp3
mid3v2 -a Artist -t Title -g '(255)' -y 2024-12-31T10:00 mutagen-v24-genre255.mp3
fresh mutagen-v23-genre-ref-name.mp3
/usr/bin/python3 - <<'PY'  # Debian's, which has mutagen
from mutagen.id3 import ID3, TCON, TIT2, TYER
tag = ID3()
tag.add(TIT2(encoding=0, text="Title"))
tag.add(TCON(encoding=0, text=" (17)Rock"))
tag.add(TYER(encoding=0, text="2005"))
tag.save("mutagen-v23-genre-ref-name.mp3", v2_version=3)
PY

# mutagen, ID3v2.3 saved without converting the frames: the year stays in TDRC, no TYER.
fresh mutagen-v23-tdrc.mp3
/usr/bin/python3 - <<'PY'
from mutagen.id3 import ID3, TCON, TDRC, TIT2
tag = ID3()
tag.add(TIT2(encoding=0, text="Title"))
tag.add(TDRC(encoding=0, text="2011-06-30"))
tag.add(TCON(encoding=0, text="(CR)"))
tag.save("mutagen-v23-tdrc.mp3", v2_version=3)
PY
# mutagen, ID3v2.4: a genre number written bare, as version 4 writes references.
fresh mutagen-v24-genre-bare.mp3
/usr/bin/python3 - <<'PY'
from mutagen.id3 import ID3, TCON, TIT2
tag = ID3()
tag.add(TIT2(encoding=3, text="Title"))
tag.add(TCON(encoding=3, text="17"))
tag.save("mutagen-v24-genre-bare.mp3", v2_version=4)
PY

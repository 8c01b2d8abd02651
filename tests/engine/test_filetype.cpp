#include "engine/transforms/filetype.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "settings/external/textlists.h"
#include "tests/orvane/fixturebytes.h"
#include "tests/orvane/orvaneclient.h"
#include "tests/support/fifoguard.h"
#include "tests/support/tempdir.h"

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using engine::detectedName;
using engine::detectFileType;
using engine::DetectOptions;
using engine::FileSignature;
using testsupport::raw;

// A small table in the shape of the default one. The three rows in front can never match; put
// first, any of them that did would shadow every other row.
QList<FileSignature> signatures() {
    return {
        {1, QString(), QStringLiteral("empty")},
        {0, QStringLiteral("ZERO"), QStringLiteral("zero")},
        // No byte equals a character beyond one byte; squeezed into one byte it would be "?".
        {1, QString(QChar(0x0100)), QStringLiteral("wide")},
        {1, QStringLiteral("PK"), QStringLiteral("zip")},
        {1, QStringLiteral("<html"), QStringLiteral("html")},
        {1, QStringLiteral("ID3"), QStringLiteral("mp3")},
        {-128, QStringLiteral("TAG"), QStringLiteral("mp3")},
        {9, QStringLiteral("WAVE"), QStringLiteral("wav")},
        {1, QStringLiteral("GIF8"), QStringLiteral("gif")},
        // Signature bytes above 127 stand one character each, not in any multi-byte form.
        {1, QString::fromLatin1("\xFF\xD8\xFF"), QStringLiteral("jpg")},
    };
}

DetectOptions options(bool tryText = false, bool tryMp3 = false, bool keepExtension = false) {
    DetectOptions result;
    result.signatures = signatures();
    result.tryText = tryText;
    result.tryMp3 = tryMp3;
    result.keepExtension = keepExtension;
    return result;
}

// The start of a RIFF WAVE file: chunk header and a PCM format chunk, then the data chunk's.
std::string waveHeader() {
    return "RIFF" + raw({0x24, 0x10, 0, 0}) + "WAVE" + "fmt " +
           raw({16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0}) +
           "data" + raw({0, 0x10, 0, 0});
}

// Four MPEG-1 Layer III frames (128 kbit/s, 44100 Hz): 417 bytes each, header included.
std::string mpegFrames() {
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        frames += raw({0xFF, 0xFB, 0x90, 0x64}) + std::string(413, '\x55');
    }
    return frames;
}

QString folderOf(const testsupport::TempDir& dir) {
    return platform::fromNativePath(dir.path()) + QLatin1Char('/');
}

struct DetectCase {
    const char* label;
    std::string bytes;
    bool tryText;
    const char* expected;
};

void PrintTo(const DetectCase& c, std::ostream* out) {
    *out << c.label << (c.tryText ? " (text look)" : "");
}

class FileTypeTable : public testing::TestWithParam<DetectCase> {};

TEST_P(FileTypeTable, DetectsFromSignaturesAndTheSample) {
    const DetectCase& c = GetParam();
    const testsupport::TempDir dir;
    dir.write("item", c.bytes);
    EXPECT_EQ(detectFileType(folderOf(dir), QStringLiteral("item"), options(c.tryText), nullptr),
              QString::fromLatin1(c.expected));
}

const std::string kTen = "ten bytes!";
const std::string kTagAtEnd = "TAG" + std::string(125, 'x');

INSTANTIATE_TEST_SUITE_P(
    FileType, FileTypeTable,
    testing::Values(
        DetectCase{"empty file", "", true, ""}, DetectCase{"ten ASCII bytes", kTen, false, ""},
        DetectCase{"ten ASCII bytes", kTen, true, "txt"},
        DetectCase{"tab, CR, LF and Latin-1 letters", "caf\xE9\tau\r\nlait", true, "txt"},
        DetectCase{"NUL byte", "plain" + raw({0}) + "text", true, ""},
        DetectCase{"DEL byte", "plain\x7Ftext", true, ""},
        DetectCase{"C1 control byte", "plain\x9Ftext", true, ""},
        DetectCase{"byte 255", "plain\xFFtext", true, ""},
        DetectCase{"form feed", "plain\x0Ctext", true, ""},
        // UTF-8 takes bytes of 128..159 for many a letter and sign: as characters they are text,
        // as bytes of their own they are not.
        DetectCase{"UTF-8 German",
                   "Stra\xC3\x9F"
                   "e \xC3\x9C"
                   "bung \xC3\x84rger",
                   true, "txt"},
        DetectCase{"UTF-8 signs", "It\xE2\x80\x99s 10 \xE2\x82\xAC \xE2\x80\x94 ok\r\n", true,
                   "txt"},
        DetectCase{"UTF-8 Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true,
                   "txt"},
        DetectCase{"UTF-8 emoji", "note \xF0\x9F\x93\x9D", true, "txt"},
        DetectCase{"UTF-8 cut at the 64th byte", std::string(62, 'a') + "\xE2\x80\x99", true,
                   "txt"},
        DetectCase{"C1 control in UTF-8", "plain\xC2\x85text", true, ""},
        DetectCase{"UTF-8 character before a control byte", "\xC3\x9F\x01", true, ""},
        DetectCase{"lead byte without its continuation", "Stra\xC3\x9F \xC3\x01", true, ""},
        DetectCase{"stray continuation byte", "plain\x80text", true, ""},
        // Only the first 64 bytes are looked at.
        DetectCase{"NUL after 64 plain bytes", std::string(64, 'a') + raw({0}), true, "txt"},
        DetectCase{"HTML tag after 64 bytes", std::string(70, ' ') + "<html>", true, "txt"},
        DetectCase{"lower-case HTML start", "<html><body></body></html>", false, "html"},
        DetectCase{"upper-case HTML start", "<HTML><BODY>", false, ""},
        DetectCase{"upper-case HTML start", "<HTML><BODY>", true, "html"},
        DetectCase{"blank lines, mixed-case tag", "\r\n\r\n  <HtMl>\r\n", false, ""},
        DetectCase{"blank lines, mixed-case tag", "\r\n\r\n  <HtMl>\r\n", true, "html"},
        DetectCase{"mixed-case tag among binary bytes", raw({0, 1, 2}) + "<hTmL>", true, "html"},
        DetectCase{"signature is case-exact", "pk" + kTen, false, ""},
        DetectCase{"RIFF WAVE", waveHeader() + std::string(64, '\0'), false, "wav"},
        DetectCase{"RIFF WAVE", waveHeader() + std::string(64, '\0'), true, "wav"},
        // A wav answer stays open to the later looks; this one happens to be all text.
        DetectCase{"printable WAVE signature", "RIFF1234WAVE and text", true, "txt"},
        // Any other match is final, text or not.
        DetectCase{"zip signature on plain text", "PK and then text", true, "zip"},
        DetectCase{"ID3 start", "ID3" + std::string(20, '\0'), false, "mp3"},
        DetectCase{"TAG 128 bytes before the end", std::string(300, '\0') + kTagAtEnd, false,
                   "mp3"},
        DetectCase{"TAG in a file of exactly 128 bytes", kTagAtEnd, false, "mp3"},
        DetectCase{"TAG at the start of 100 bytes", "TAG" + std::string(97, '\0'), false, ""},
        DetectCase{"TAG one byte too late", std::string(300, '\0') + "x" + kTagAtEnd.substr(0, 127),
                   false, ""},
        DetectCase{"signature longer than the file", "GIF", false, ""},
        DetectCase{"WAVE cut short by the end", "RIFF1234WAV", false, ""},
        DetectCase{"first row wins over the file's order",
                   "PK" + std::string(300, '\0') + kTagAtEnd, false, "zip"},
        DetectCase{"table order, not position in the file",
                   "GIF89a" + std::string(300, '\0') + kTagAtEnd, false, "mp3"},
        DetectCase{"offset 0 row", "ZERO" + std::string(10, '\0'), false, ""},
        DetectCase{"row of a wide character", "?" + std::string(10, '\0'), false, ""},
        DetectCase{"bytes above 127", raw({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}), false, "jpg"}));

class FileTypeTest : public testing::Test {
protected:
    QString folder() const { return folderOf(dir_); }
    testsupport::TempDir dir_;
};

TEST_F(FileTypeTest, NothingButRegularFilesIsRead) {
    dir_.mkdir("folder.zip");
    ASSERT_EQ(::symlink("missing.gif", dir_.file("dangling.gif").c_str()), 0);
    const DetectOptions all = options(true, true);
    EXPECT_EQ(detectFileType(folder(), QStringLiteral("folder.zip"), all, nullptr), "");
    EXPECT_EQ(detectFileType(folder(), QStringLiteral("dangling.gif"), all, nullptr), "");
    EXPECT_EQ(detectFileType(folder(), QStringLiteral("missing"), all, nullptr), "");
    // Devices read as endless zeros or nothing; neither is a file to judge.
    EXPECT_EQ(detectFileType(QStringLiteral("/dev/"), QStringLiteral("zero"), all, nullptr), "");
    EXPECT_EQ(detectFileType(QStringLiteral("/dev/"), QStringLiteral("null"), all, nullptr), "");

    // A link to a regular file is that file.
    dir_.write("real", "GIF89a");
    ASSERT_EQ(::symlink("real", dir_.file("link").c_str()), 0);
    EXPECT_EQ(detectFileType(folder(), QStringLiteral("link"), all, nullptr), "gif");
}

TEST_F(FileTypeTest, AFileThatCannotBeOpenedGivesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const std::string locked = dir_.write("locked", "plain text");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(detectFileType(folder(), QStringLiteral("locked"), options(true), nullptr), "");
}

TEST_F(FileTypeTest, NamesAreBytes) {
    // Not valid UTF-8: the name must reach the file system unchanged.
    const std::string name = "caf\xE9.bin";
    dir_.write(name, "PK\x03\x04");
    EXPECT_EQ(detectFileType(folder(), platform::fromNativePath(name), options(), nullptr), "zip");
}

TEST_F(FileTypeTest, AFifoNamedLikeAPictureIsNeverOpened) {
    const std::string fifo = dir_.file("picture.gif");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QString type = QStringLiteral("unset");
    QString name = QStringLiteral("unset");
    EXPECT_TRUE(testsupport::returnsWithoutHangingOn(fifo, false, [&] {
        type = detectFileType(folder(), QStringLiteral("picture.gif"), options(true), nullptr);
        name = detectedName(folder(), QStringLiteral("picture.gif"), options(true), nullptr);
    }));
    EXPECT_EQ(type, "");
    EXPECT_EQ(name, "");
}

struct NameCase {
    const char* name;
    std::string bytes;
    bool keepExtension;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name << (c.keepExtension ? " (keep extension)" : "");
}

class DetectedNameTable : public testing::TestWithParam<NameCase> {};

const std::string kJpeg = raw({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}) + "JFIF";
const std::string kGif = "GIF89a";

TEST_P(DetectedNameTable, BuildsTheNewName) {
    const NameCase& c = GetParam();
    const testsupport::TempDir dir;
    dir.write(c.name, c.bytes);
    EXPECT_EQ(detectedName(folderOf(dir), QString::fromLatin1(c.name),
                           options(false, false, c.keepExtension), nullptr),
              QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    DetectedName, DetectedNameTable,
    testing::Values(NameCase{"lib.dll", kGif, false, ""}, NameCase{"lib.dll", kGif, true, ""},
                    // The library test is case-exact.
                    NameCase{"lib.DLL", kGif, false, "lib.gif"},
                    NameCase{"photo.gif", kJpeg, false, "photo.jpg"},
                    NameCase{"photo", kJpeg, false, "photo.jpg"},
                    NameCase{"photo.jpg", kJpeg, false, "photo.jpg"},
                    NameCase{"photo.JPG", kJpeg, false, "photo.jpg"},
                    NameCase{"archive.tar.gz", "PK\x03\x04", false, "archive.tar.zip"},
                    NameCase{"photo.gif", kJpeg, true, "photo.gif.jpg"},
                    NameCase{"photo", kJpeg, true, "photo.jpg"},
                    NameCase{"photo.jpg", kJpeg, true, ""},
                    NameCase{"photo.JPG", kJpeg, true, "photo.JPG.jpg"},
                    // No dot is looked for before the kept extension.
                    NameCase{"photojpg", kJpeg, true, ""},
                    // A leading only dot starts a hidden file's name: the name stays whole.
                    NameCase{".face", kJpeg, false, ".face.jpg"},
                    NameCase{".face", kJpeg, true, ".face.jpg"},
                    NameCase{".face.gif", kJpeg, false, ".face.jpg"},
                    NameCase{"notes.dat", std::string(8, '\0'), false, ""},
                    NameCase{"notes.dat", std::string(8, '\0'), true, ""}));

TEST(DetectedName, AMissingFileKeepsItsName) {
    const testsupport::TempDir dir;
    EXPECT_EQ(detectedName(folderOf(dir), QStringLiteral("gone.gif"), options(true), nullptr), "");
}

// The MPEG look through the tag library itself, loaded as the program loads it.
class FileTypeMp3 : public orvanetest::OrvaneMP3Test {
protected:
    QString folder() const { return folderOf(files); }
    QString detect(const char* name, const DetectOptions& with, orvane::_cMP3File* mp3) const {
        return detectFileType(folder(), QString::fromLatin1(name), with, mp3);
    }
};

TEST_F(FileTypeMp3, MpegAudioInsideAWaveFileIsMp3OnlyWithTheProbe) {
    write("song.wav", waveHeader() + mpegFrames());
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(detect("song.wav", options(false, true), mp3.get()), "mp3");
    EXPECT_EQ(detect("song.wav", options(true, true), mp3.get()), "mp3");
    EXPECT_EQ(detect("song.wav", options(false, false), mp3.get()), "wav");
    EXPECT_EQ(detect("song.wav", options(true, false), mp3.get()), "wav");
    // Without the library the probe finds nothing.
    EXPECT_EQ(detect("song.wav", options(true, true), nullptr), "wav");
}

TEST_F(FileTypeMp3, TheProbeFollowsOnlyNoMatchOrWav) {
    write("frames", mpegFrames());
    write("packed.zip", "PK\x03\x04" + mpegFrames());
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(detect("frames", options(false, true), mp3.get()), "mp3");
    EXPECT_EQ(detect("frames", options(false, true), nullptr), "");
    EXPECT_EQ(detect("frames", options(false, false), mp3.get()), "");
    EXPECT_EQ(detect("packed.zip", options(false, true), mp3.get()), "zip");
}

TEST_F(FileTypeMp3, PlainBytesAreNoMpegAudio) {
    write("notes", "Nothing but words in here, line after line.\n");
    write("zeros", std::string(4096, '\0'));
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(detect("notes", options(false, true), mp3.get()), "");
    EXPECT_EQ(detect("notes", options(true, true), mp3.get()), "txt");
    EXPECT_EQ(detect("zeros", options(true, true), mp3.get()), "");
    // What an earlier file left in the library does not carry over.
    write("frames", mpegFrames());
    EXPECT_EQ(detect("frames", options(false, true), mp3.get()), "mp3");
    EXPECT_EQ(detect("zeros", options(false, true), mp3.get()), "");
}

TEST_F(FileTypeMp3, NamesReachTheLibraryAsBytes) {
    const std::string name = "lied\xFC.wav";  // not valid UTF-8
    write(name, waveHeader() + mpegFrames());
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(
        detectFileType(folder(), platform::fromNativePath(name), options(false, true), mp3.get()),
        "mp3");
}

// Files the tools that make them wrote (realtypes/make_fixtures.sh), detected with the default
// table and both looks on: each keeps its right extension or is given it. Before, a PDF became
// ".txt" or ".mp3", and MP4, OGG, gzip and tar files ".mp3" from one chance frame header.
TEST_F(FileTypeMp3, RealFilesOfEveryKindGetTheirRightExtension) {
    const QString folder = QStringLiteral(QUENZA_TEST_REALTYPES "/");
    DetectOptions with;
    with.signatures = settings::defaultFileSignatures();
    with.tryText = true;
    with.tryMp3 = true;
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"Manual.PDF", "pdf"},
        {"invoice.pdf", "pdf"},
        {"report", "pdf"},
        {"clip.mp4", "mp4"},
        {"video", "mp4"},
        {"movie.mov", "mov"},
        {"voice.m4a", "m4a"},
        {"podcast", "m4a"},
        {"clip.webm", "webm"},
        {"clip.mkv", "mkv"},
        {"song.ogg", "ogg"},
        {"recording", "ogg"},
        {"track.flac", "flac"},
        {"notes.txt.gz", "gz"},
        {"backup", "gz"},
        {"src.tar.gz", "gz"},
        {"notes.bz2", "bz2"},
        {"notes.xz", "xz"},
        {"archive.tar", "tar"},
        {"bundle", "tar"},
        {"contacts.db", "sqlite"},
        {"beep.wav", "wav"},
        {"sample", "wav"},
        {"thumb.webp", "webp"},
        {"photo.jpg", "jpg"},
        {"IMG_0001", "jpg"},
        {"chart.png", "png"},
        {"logo", "png"},
        {"anim.gif", "gif"},
        {"scan.bmp", "bmp"},
        {"scan.tif", "tif"},
        {"index.html", "html"},
        {"page", "html"},
        {"old.htm", "html"},
        {"notes.txt", "txt"},
        {"README", "txt"},
        {"todo", "txt"},
        {"tune.mp3", "mp3"},
        {"tune2", "mp3"},
        // Their tables of -1 values chain like Layer I frame headers.
        {"terminal", ""},
        {"zone", ""},
        // The table's older row for "%!PS-Adobe" still answers first for PostScript.
        {"manual.ps", "ai"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectFileType(folder, QString::fromLatin1(c.name), with, mp3.get()), c.type);
    }
}

// A frame header alone is no MPEG audio: the next frame must follow where it says.
TEST_F(FileTypeMp3, OneChanceFrameHeaderIsNoMpegAudio) {
    const std::string header = raw({0xFF, 0xFB, 0x90, 0x64});
    write("one", std::string(100, 'x') + header + std::string(2000, '\x55'));
    // The second header one byte off where the first one's 417 bytes end.
    write("off", header + std::string(414, '\x55') + header + std::string(500, '\x55'));
    // A second frame of another stream (48000 Hz) where the first ends.
    write("other", header + std::string(413, '\x55') + raw({0xFF, 0xFB, 0x94, 0x64}) +
                       std::string(500, '\x55'));
    write("pair", std::string(100, 'x') + header + std::string(413, '\x55') + header +
                      std::string(413, '\x55'));
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(detect("one", options(false, true), mp3.get()), "");
    EXPECT_EQ(detect("off", options(false, true), mp3.get()), "");
    EXPECT_EQ(detect("other", options(false, true), mp3.get()), "");
    EXPECT_EQ(detect("pair", options(false, true), mp3.get()), "mp3");
}

// Real MP3s of every version, layer, rate and tagger keep "mp3" without their extension or
// under a wrong one; the stricter frame look must not lose any of them.
TEST_F(FileTypeMp3, EveryRealMp3IsMp3UnderAnyName) {
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    DetectOptions with = options(false, true);
    // Without the table, so that only the frame look can answer.
    with.signatures.clear();
    int seen = 0;
    for (const char* folder : {QUENZA_TEST_REALFILES, QUENZA_TEST_REALTAGS}) {
        const QDir dir(QString::fromUtf8(folder), QStringLiteral("*.mp3"));
        for (const QString& name : dir.entryList(QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            const auto bytes = platform::fs::readWholeFile(dir.filePath(name).toStdString());
            ASSERT_TRUE(bytes);
            write("copy", *bytes);
            write("copy.txt", *bytes);
            EXPECT_EQ(detect("copy", with, mp3.get()), "mp3");
            EXPECT_EQ(detect("copy.txt", with, mp3.get()), "mp3");
            ++seen;
        }
    }
    EXPECT_GE(seen, 20);
}

// The 16-byte entries of a program's jump table: an indirect jump, a push of the entry's number
// and a jump back to the table's start, whose negative distance ends in FF FF before the next
// entry's FF 25. Every fourth entry the bytes FF FF 25 xx read as a Layer I header (64 kbit/s,
// 48 kHz) whose 64-byte frame ends at the next such header.
std::string jumpTable(int entries) {
    std::string table;
    for (int i = 0; i < entries; ++i) {
        const auto got = static_cast<unsigned char>(0xE0 - 8 * i);
        const auto back = static_cast<unsigned char>(0xE0 - 16 * i);
        table += raw({0xFF, 0x25, got, 0x2F, 0, 0, 0x68, static_cast<unsigned char>(i), 0, 0, 0,
                      0xE9, back, 0xFF, 0xFF, 0xFF});
    }
    return table;
}

TEST_F(FileTypeMp3, ChainsOfChanceHeadersAreNoMpegAudio) {
    const std::string layer3 = raw({0xFF, 0xFB, 0x90, 0x64}) + std::string(413, '\x55');
    const std::string layer1 = raw({0xFF, 0xFF, 0x25, 0xE1}) + std::string(60, '\x55');
    const struct {
        const char* label;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"jump table behind other bytes", std::string(4096, '\0') + jumpTable(64), ""},
        {"jump table in an ELF file",
         "\x7F"
         "ELF" +
             std::string(4092, '\0') + jumpTable(64),
         ""},
        {"Layer I frames behind other bytes",
         std::string(100, 'x') + layer1 + layer1 + layer1 + layer1 + std::string(100, 'x'), ""},
        {"Layer I frames from the start", layer1 + layer1 + layer1 + layer1, "mp3"},
        {"Layer III frames behind other bytes",
         std::string(100, 'x') + layer3 + layer3 + layer3 + std::string(100, 'x'), "mp3"},
        {"two frames, then other bytes",
         std::string(100, 'x') + layer3 + layer3 + std::string(100, 'x'), ""},
        {"two frames before an ID3v1 tag", layer3 + layer3 + "TAG" + std::string(125, ' '), "mp3"},
        {"frames in a time-zone file", "TZif" + layer3 + layer3 + layer3, ""},
        {"frames in a terminal description", raw({0x1A, 0x01}) + layer3 + layer3 + layer3, ""},
        {"frames in an extended terminal description", raw({0x1E, 0x02}) + layer3 + layer3 + layer3,
         ""},
        {"frames in an archive of objects", "!<arch>\n" + layer3 + layer3 + layer3, ""},
        {"frames in a GVariant table", "GVariant" + layer3 + layer3 + layer3, ""},
    };
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write("item", c.bytes);
        EXPECT_EQ(detect("item", options(false, true), mp3.get()), c.expected);
    }
}

// A program of this system, read as it is: its jump table made ".mp3" of it before.
TEST_F(FileTypeMp3, AProgramIsNoMpegAudio) {
    std::optional<std::string> program;
    for (const char* path : {"/bin/true", "/usr/bin/true", "/bin/sh"}) {
        if (auto bytes = platform::fs::readWholeFile(path)) {
            program = std::move(*bytes);
            break;
        }
    }
    if (!program) {
        GTEST_SKIP() << "no program to read";
    }
    ASSERT_TRUE(
        program->starts_with("\x7F"
                             "ELF"));
    write("program", *program);
    // The same bytes without the ELF mark: the frame look alone must refuse them.
    write("unmarked",
          "\x7F"
          "elf" +
              program->substr(4));
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(detect("program", options(false, true), mp3.get()), "");
    EXPECT_EQ(detect("unmarked", options(false, true), mp3.get()), "");
}

// Files too short to hold a stream are not read by the frame look: reading would set the access
// time of a file nothing else of detection reads (no signature fits into one byte).
TEST_F(FileTypeMp3, AOneByteFileKeepsItsAccessTime) {
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    for (const std::string& bytes : {std::string("\xFF"), std::string(95, '\xFF')}) {
        SCOPED_TRACE(bytes.size());
        const std::string path = write("small", bytes);
        // An access time before the change time: the next read sets it, even under relatime.
        const struct timespec times[2] = {{1000000000, 0}, {UTIME_OMIT, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        DetectOptions with = options(false, true);
        with.signatures.clear();
        EXPECT_EQ(detect("small", with, mp3.get()), "");
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_atim.tv_sec, 1000000000);
    }
}

TEST_F(FileTypeMp3, AFifoStopsEvenTheProbe) {
    const std::string fifo = files.file("song.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto mp3 = createFile();
    ASSERT_TRUE(mp3);
    QString type = QStringLiteral("unset");
    EXPECT_TRUE(testsupport::returnsWithoutHangingOn(fifo, false, [&] {
        type = detectFileType(folder(), QStringLiteral("song.mp3"), options(true, true), mp3.get());
    }));
    EXPECT_EQ(type, "");
}

}  // namespace

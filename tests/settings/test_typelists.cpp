// The lists that name what a file holds: filetypes.txt, codecs.txt and waveformats.txt.
#include <gtest/gtest.h>

#include <string>

#include "tests/settings/textliststest.h"

using namespace std::string_literals;

namespace textliststests {
namespace {

// Raw bytes as one character per byte, the way filetypes.txt fields hold them.
QString latin1(const std::string& bytes) {
    // The size is passed explicitly so that NUL bytes inside the string are kept, and each byte
    // maps to the character of the same value, bytes above 0x7F included.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Exactly what a fresh filetypes.txt must hold, spelled out byte for byte.
const std::string kDefaultFileTypes =
    "# Quenza Renamer filetype definitions\r\n"
    "#\r\n"
    "# Format: Offset,Search,Extension\r\n"
    "# Offset may be positive or negative (Negative will count from end of file)\r\n"
    "# Search is the string to look for at the offset\r\n"
    "# Extension is the default extension for this file type\r\n"
    "\r\n"
    "\r\n"
    "258,ustar,tar\r\n"
    "1,PK,zip\r\n"
    "1,GIF,gif\r\n"
    "1,MZ,exe\r\n"
    "1,\xFF\xD8,jpg\r\n"
    "1,<HTML,html\r\n"
    "1,<html,html\r\n"
    "1,ID3,mp3\r\n"
    "1,BM,bmp\r\n"
    "1,II*,tif\r\n"
    "1,MM,tif\r\n"
    "1,8BPS,psd\r\n"
    "1,Rar,rar\r\n"
    "1,`\xEA,arj\r\n"
    "1,MThd,mid\r\n"
    "1,FPBD,agp\r\n"
    "1,0&\xB2,asf\r\n"
    "1,MSCF,cab\r\n"
    "1,%!PS-Adobe,ai\r\n"
    "1,\x89PNG,png\r\n"
    "1,FWS,swf\r\n"
    "1,\x00\x00\x01\xBA,mpg\r\n"
    "1,\x00\x00\x01\xB3,mpg\r\n"
    "9,CDXA,mpg\r\n"
    "3,-l,lzh\r\n"
    "5,moov,mov\r\n"
    "5,skip,mov\r\n"
    "5,free,mov\r\n"
    "5,mdat,mov\r\n"
    "5,pnot,mov\r\n"
    "9,ILBM,iff\r\n"
    "9,AVI,avi\r\n"
    "9,WAVE,wav\r\n"
    "10,ACE,ace\r\n"
    "42,EMF,emf\r\n"
    "-128,TAG,mp3\r\n"
    "-18,TRUEVISION-XFILE,tga\r\n"
    "1,%PDF-,pdf\r\n"
    "5,ftypM4A ,m4a\r\n"
    "5,ftypM4B ,m4b\r\n"
    "5,ftypM4V ,m4v\r\n"
    "5,ftypqt  ,mov\r\n"
    "5,ftyp3gp,3gp\r\n"
    "5,ftypheic,heic\r\n"
    "5,ftypavif,avif\r\n"
    "5,ftyp,mp4\r\n"
    "1,OggS,ogg\r\n"
    "1,fLaC,flac\r\n"
    "1,\x1F\x8B,gz\r\n"
    "1,BZh,bz2\r\n"
    "1,\xFD"
    "7zXZ\x00,xz\r\n"
    "1,7z\xBC\xAF'\x1C,7z\r\n"
    "9,WEBP,webp\r\n"
    "25,webm,webm\r\n"
    "1,\x1A\x45\xDF\xA3,mkv\r\n"
    "1,{\\rtf,rtf\r\n"
    "1,%!,ps\r\n"
    "1,SQLite format 3,sqlite\r\n"s;

// ---------------------------------------------------------------------------------------------
// filetypes.txt

TEST(FileTypes, LinesSplitAtTheFirstTwoCommasWithoutTrimming) {
    // The cases trace how a line becomes a row: the offset comes from the text before the first
    // comma, the search text lies between the first and second commas, and the extension is
    // everything after the second comma, with blanks and further commas kept.
    struct Case {
        std::string line;
        std::optional<FileSignature> expected;  // nothing: the line is skipped
    };
    // With fewer than two commas the search is empty and the whole line is the extension, while
    // the offset is still read from the line's start, so 5,onlyone keeps 5. The offset ignores
    // blanks inside it (" 1 0 " gives 10), reads &H as hexadecimal (&H10 gives 16), stops at the
    // first other character (9x gives 9) and rounds halves to the even neighbour (2.5 gives 2, 3.5
    // gives 4). Only # or // at the very start skips a line, so " #x" and "/x" become rows with
    // offset 0.
    const Case cases[] = {
        {"1,PK,zip", FileSignature{1, "PK", "zip"}},
        {"-128,TAG,mp3", FileSignature{-128, "TAG", "mp3"}},
        {"5,onlyone", FileSignature{5, "", "5,onlyone"}},
        {"noComma", FileSignature{0, "", "noComma"}},
        {"2,a,b,c", FileSignature{2, "a", "b,c"}},
        {"x,,y", FileSignature{0, "", "y"}},
        {" 7 , a , b ", FileSignature{7, " a ", " b "}},
        {" #x,Y,z", FileSignature{0, "Y", "z"}},
        {" //x,Y,z", FileSignature{0, "Y", "z"}},
        {"/x,Y,z", FileSignature{0, "Y", "z"}},
        {"2.5,a,b", FileSignature{2, "a", "b"}},
        {"3.5,a,b", FileSignature{4, "a", "b"}},
        {" 1 0 ,a,b", FileSignature{10, "a", "b"}},
        {"&H10,a,b", FileSignature{16, "a", "b"}},
        {"9x,a,b", FileSignature{9, "a", "b"}},
        {"1,\xFF\xD8\x00\x01,jpg"s, FileSignature{1, latin1("\xFF\xD8\x00\x01"s), "jpg"}},
        {"1,\xE9t\xE9,\xE9", FileSignature{1, latin1("\xE9t\xE9"), latin1("\xE9")}},
        {"", std::nullopt},
        {"#1,A,b", std::nullopt},
        {"//1,A,b", std::nullopt},
        // The byte order mark an editor put first is no part of the first line.
        {"\xEF\xBB\xBF"
         "1,PK,zip",
         FileSignature{1, "PK", "zip"}},
        {"\xEF\xBB\xBF# note", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        // Each case is a single line ending in CRLF, so the result holds at most that line's row.
        dir.write("filetypes.txt", c.line + "\r\n");
        ErrorMemory errors;
        const auto rows = settings::readFileSignatures(folderOf(dir), errors);
        // A skipped line leaves no rows, which comes back as a single empty FileSignature.
        EXPECT_EQ(rows, QList<FileSignature>{c.expected.value_or(FileSignature{})});
        // None of these lines records an error, odd offsets included.
        EXPECT_FALSE(errors.last().has_value());
    }
}

TEST(FileTypes, RowsKeepFileOrderAndAnOffsetTooLargeIsRememberedAsOverflow) {
    TempDir dir;
    // The rows end in LF, CR and nothing at all, and each of them splits the same way.
    dir.write("filetypes.txt", "# head\r\n1,A,a\n40000,B,b\r9,C,c");
    ErrorMemory errors;
    // The row with 40000 gets offset 0 but keeps its search text and extension, and all rows stay
    // in file order.
    EXPECT_EQ(settings::readFileSignatures(folderOf(dir), errors),
              QList<FileSignature>({{1, "A", "a"}, {0, "B", "b"}, {9, "C", "c"}}));
    ASSERT_TRUE(errors.last().has_value());
    // The overflow is recorded, and reading still goes on past it.
    EXPECT_EQ(errors.last()->number, engine::kOverflow.number);
}

TEST(FileTypes, OnlyCommentsGiveOneEmptyRowAndNoDefaultFile) {
    TempDir dir;
    const std::string content = "# nothing here\r\n\r\n// nor here\r\n";
    dir.write("filetypes.txt", content);
    ErrorMemory errors;
    // A present file without rows gives the single empty row, not the default rows.
    EXPECT_EQ(settings::readFileSignatures(folderOf(dir), errors),
              QList<FileSignature>{FileSignature{}});
    // The file is left byte for byte as it was.
    EXPECT_EQ(testsupport::readAll(dir.file("filetypes.txt")), content);
}

TEST(FileTypes, MissingFileGivesTheDefaultRowsAndWritesTheDefaultFileByteForByte) {
    // defaultFileTypesContent must match the spelled-out text exactly, header comments and both
    // blank lines included.
    EXPECT_EQ(settings::defaultFileTypesContent().toStdString(), kDefaultFileTypes);

    TempDir dir;
    ErrorMemory errors;
    errors.remember(engine::kFileNotFound);  // an earlier failure, forgotten when armed
    const auto rows = settings::readFileSignatures(folderOf(dir), errors);
    EXPECT_FALSE(errors.last().has_value());
    EXPECT_EQ(rows, settings::defaultFileSignatures());
    // After its header, the default text holds 58 rows; the indexes checked below pick rows with a
    // large offset, high bytes, NUL bytes and a negative offset.
    ASSERT_EQ(rows.size(), 58);
    EXPECT_EQ(rows[0], (FileSignature{258, "ustar", "tar"}));
    EXPECT_EQ(rows[4], (FileSignature{1, latin1("\xFF\xD8"), "jpg"}));
    EXPECT_EQ(rows[21], (FileSignature{1, latin1("\x00\x00\x01\xBA"s), "mpg"}));
    EXPECT_EQ(rows[36], (FileSignature{-18, "TRUEVISION-XFILE", "tga"}));
    // The literal is split after \xFD because a hex escape takes every hex digit that follows, and
    // the 7 would otherwise join it; the s suffix keeps the trailing NUL in the string.
    EXPECT_EQ(rows[50], (FileSignature{1,
                                       latin1("\xFD"
                                              "7zXZ\x00"s),
                                       "xz"}));
    // The missing file is written with exactly the default text.
    EXPECT_EQ(testsupport::readAll(dir.file("filetypes.txt")), kDefaultFileTypes);

    // The next start reads the written file back into the same rows, NUL bytes included.
    ErrorMemory again;
    EXPECT_EQ(settings::readFileSignatures(folderOf(dir), again), rows);
    EXPECT_FALSE(again.last().has_value());
}

TEST(FileTypes, DefaultFileThatCannotBeWrittenKeepsTheRowsAndIsRemembered) {
    TempDir dir;
    // One folder does not exist and the other holds a folder named filetypes.txt, so in both cases
    // writing the default file fails.
    dir.mkdir("program/filetypes.txt");  // a folder is not the file, and blocks writing it
    const QString cases[] = {folderOf(dir) + "missing/", folderOf(dir) + "program/"};
    for (const QString& folder : cases) {
        SCOPED_TRACE(folder.toStdString());
        ErrorMemory errors;
        // The default rows still come back, and the failed write is recorded as a path or file
        // access error.
        EXPECT_EQ(settings::readFileSignatures(folder, errors), settings::defaultFileSignatures());
        ASSERT_TRUE(errors.last().has_value());
        EXPECT_EQ(errors.last()->number, engine::kPathFileAccessError.number);
    }
    // The blocking folder is left as it was.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("program/filetypes.txt")));
}

// ---------------------------------------------------------------------------------------------
// codecs.txt and waveformats.txt

TEST(Codecs, CodeIsTheFirstFourCharactersAndNameFollowsTheFirstTab) {
    // The code is the first four characters whatever they are, tabs and blanks included, so
    // AB\tshort gives the code AB\ts; the name is everything after the first tab, further tabs
    // kept, or the whole line when there is no tab.
    struct Case {
        std::string line;
        std::optional<CodecEntry> expected;
    };
    const Case cases[] = {
        {"DIVX\tDivX 4", CodecEntry{"DIVX", "DivX 4"}},
        {"XVIDno tab", CodecEntry{"XVID", "XVIDno tab"}},
        {"AB\tshort", CodecEntry{"AB\ts", "short"}},
        {"a\tb\tc", CodecEntry{"a\tb\t", "b\tc"}},
        {" lead\tx", CodecEntry{" lea", "x"}},
        {"dvsd\t", CodecEntry{"dvsd", ""}},
        {"#DIVX\tx", std::nullopt},
        {"//DIVX\tx", std::nullopt},
        {"", std::nullopt},
    };
    // A line starting with # or //, or an empty one, is skipped and gives the single empty
    // CodecEntry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        dir.write("codecs.txt", c.line + "\r\n");
        ErrorMemory errors;
        EXPECT_EQ(settings::readCodecs(folderOf(dir), errors),
                  QList<CodecEntry>{c.expected.value_or(CodecEntry{})});
    }
}

// The format tag is a signed 16-bit value: &HFFFE is read as hexadecimal into those bits and gives
// -2, while decimal 65534 does not fit, becomes 0 and records an overflow.
TEST(WaveFormats, NumberBeforeTheFirstTabAndNameAfterIt) {
    struct Case {
        std::string line;
        std::optional<WaveFormatEntry> expected;
        bool overflow = false;
    };
    // The number before the tab tolerates a trailing blank and rounds 2.5 to 2; text that is no
    // number gives 0, and a line without a tab becomes the whole name with number 0. Only # at the
    // very start makes a comment.
    const Case cases[] = {
        {"1\tPCM", WaveFormatEntry{1, "PCM"}},
        {"-2\tExtensible", WaveFormatEntry{-2, "Extensible"}},
        {"&HFFFE\tExtensible", WaveFormatEntry{-2, "Extensible"}},
        {"85 \tMPEG Layer-3", WaveFormatEntry{85, "MPEG Layer-3"}},
        {"2.5\ta\tb", WaveFormatEntry{2, "a\tb"}},
        {"NoTab 17", WaveFormatEntry{0, "NoTab 17"}},
        {"x\tName", WaveFormatEntry{0, "Name"}},
        {" #1\tx", WaveFormatEntry{0, "x"}},
        {"65534\tToo large", WaveFormatEntry{0, "Too large"}, true},
        {"#1\tPCM", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        dir.write("waveformats.txt", c.line + "\r\n");
        ErrorMemory errors;
        EXPECT_EQ(settings::readWaveFormats(folderOf(dir), errors),
                  QList<WaveFormatEntry>{c.expected.value_or(WaveFormatEntry{})});
        // Only the number that is too large records an error.
        EXPECT_EQ(errors.last().has_value(), c.overflow);
    }
}

TEST(ShippedLists, CodecsAndWaveFormatsBesideTheProgramParse) {
    const QString data =
        QString::fromStdString(
            (std::filesystem::path(QUENZA_SOURCE_DIR) / "data").lexically_normal().string()) +
        "/";
    ErrorMemory errors;

    // The shipped codecs list must give more than ten entries, each with a four-character code
    // free of tabs, a non-empty name and no code listed twice.
    const auto codecs = settings::readCodecs(data, errors);
    ASSERT_GT(codecs.size(), 10);
    QStringList codes;
    for (const CodecEntry& entry : codecs) {
        SCOPED_TRACE(entry.fourcc.toStdString());
        EXPECT_EQ(entry.fourcc.size(), 4);
        EXPECT_FALSE(entry.fourcc.contains(u'\t'));
        EXPECT_FALSE(entry.name.isEmpty());
        EXPECT_FALSE(codes.contains(entry.fourcc)) << "listed twice";
        codes.append(entry.fourcc);
    }
    EXPECT_TRUE(codes.contains("XVID"));
    EXPECT_TRUE(codes.contains("dvsd"));

    // The wave formats are checked the same way: names present and free of tabs, no tag twice, and
    // the tags 1, 85 and -2 among them.
    const auto formats = settings::readWaveFormats(data, errors);
    ASSERT_GT(formats.size(), 10);
    QList<qint16> tags;
    for (const WaveFormatEntry& entry : formats) {
        SCOPED_TRACE(entry.formatTag);
        EXPECT_FALSE(entry.name.isEmpty());
        EXPECT_FALSE(entry.name.contains(u'\t'));
        EXPECT_FALSE(tags.contains(entry.formatTag)) << "listed twice";
        tags.append(entry.formatTag);
    }
    EXPECT_TRUE(tags.contains(1));
    EXPECT_TRUE(tags.contains(85));
    EXPECT_TRUE(tags.contains(-2));
    // Neither shipped list records an error, so no number in them overflows.
    EXPECT_FALSE(errors.last().has_value());
}

}  // namespace
}  // namespace textliststests

// Line-based text files beside the program (logs and lists). Written as UTF-8 with CR LF line
// ends, and read, through the path codec, so that the bytes of a name or list entry that is not
// UTF-8 read as a name with those bytes does and are written back as they were; readers accept
// CR LF, LF and CR. The Latin-1 variants read and
// write byte for byte, for files whose fields hold raw bytes.
//
// Only regular files are opened, and a symbolic link in the file's place is never followed:
// neither writer writes through one, replaces one, or creates the file a dangling one names.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/wholefile.h"
#include "platform/result.h"

namespace platform {

enum class TextEncoding { Utf8, Latin1 };
// The program's own files end their lines with CR LF; files that other programs read by the
// desktop's rules (key files) with LF alone. Files a person keeps may end theirs with a lone CR
// (as old Mac editors saved them), and the last line of a file may have no end at all (None).
enum class LineEnd { CrLf, Lf, Cr, None };
// How a file a person keeps writes its lines: whether it begins with the UTF-8 byte order mark
// (as editors on Windows save it) and which line end it uses (its first one; never None). A list
// rewritten after an edit keeps the form its file had, so that the tools that read it find what
// they found before.
struct TextForm {
    bool byteOrderMark = false;
    LineEnd lineEnd = LineEnd::CrLf;
};
// One line of a text file and how it ends there. A line new to the file has no end of its own
// (nothing) and takes the file's; one that ended with None, once another line follows it, too.
struct TextLine {
    QString text;
    std::optional<LineEnd> end;
    bool operator==(const TextLine&) const = default;
};

// The most a text file may hold for readLines: lists are small, and a file far larger would
// only cost memory and start-up time.
inline constexpr qsizetype kMaxTextFileBytes = qsizetype{4} << 20;  // 4 MiB

// Opens (creating when missing), appends `line` + CR LF with a single write, so that lines of
// several writers never interleave, and closes. The line is written unchanged, so a line that
// holds line breaks itself spans several lines. A write that fails part way (a full disk) is
// cut back to the end of the last whole line it wrote, so that no part of a line stays; a file
// whose last line has no end (another writer ran out of room or was stopped) gets one first, so
// that no line continues another.
Status appendLine(const QString& path, const QString& line,
                  TextEncoding encoding = TextEncoding::Utf8);
// A file kept open for appending lines, as appendLine opens it (never through a link, only a
// regular file), so that many lines in a row cost one write each. Closed with the object.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    Status open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    // Fails where the file system reports only at the close that what was written is lost.
    Status close();
    // Whether the path it was opened by still names the open file: the name may have been
    // taken since by another file, a link or a folder, or by nothing, and what is appended
    // then reaches no file of that name.
    bool stillAtPath() const;
    // `line` + CR LF with a single write; whole or not at all, as appendLine.
    Status append(const QString& line, TextEncoding encoding = TextEncoding::Utf8);
    // `head`, bytes written as they are, then `line` + CR LF, as one line with a single write.
    Status append(std::string_view head, const QString& line,
                  TextEncoding encoding = TextEncoding::Utf8);
    // Each line + CR LF, all with a single write.
    Status appendLines(const QStringList& lines, TextEncoding encoding = TextEncoding::Utf8);
    // The bytes of a line made by the caller, as they are, + CR LF with a single write.
    Status appendBytes(std::string_view line);
    // Lines made by the caller, each already ended by CR LF, with a single write. Where the
    // disk fills part way, every whole line that fit stays and the file is cut back to the end
    // of the last of them, so that no part of a line is left; on a failure `linesKept` tells
    // how many lines are on disk (on success, all of them are).
    Status appendLineBlock(std::string_view lines, std::size_t& linesKept);

private:
    Status notOpen() const;
    // Writes buffer_ (lineEndDue_, then the lines), keeping only whole lines: a write cut short
    // keeps those that fit and is cut back to the end of the last (`linesKept` of them).
    Status writeBuffer(std::size_t* linesKept = nullptr);

    int fd_ = -1;
    QString path_;
    std::string nativePath_;
    // The open file's identity.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string buffer_;
    // What the file's last line lacks of its end: it was cut off by a writer that ran out of room.
    std::string_view lineEndDue_;
};

// Replaces the file with the lines, each followed by `lineEnd`, through replaceWholeFile: a
// failure anywhere leaves the old file whole (or no file at all where there was none). The
// replaced file's permissions are kept; one this user may not write (made read-only) is not
// replaced, and that fails.
Status writeLines(const QString& path, const QStringList& lines,
                  TextEncoding encoding = TextEncoding::Utf8, LineEnd lineEnd = LineEnd::CrLf);
// The same in UTF-8 and in `form`.
Status writeLines(const QString& path, const QStringList& lines, const TextForm& form);
// The same, each line with its own end (see TextLine): a file rewritten after an edit keeps the
// bytes of every line nobody changed, line ends included.
Status writeLines(const QString& path, const QList<TextLine>& lines, const TextForm& form);
// All lines without their line ends; a final line end does not add an empty line. Fails for a
// missing file, a folder, anything but a regular file, a file of more than kMaxTextFileBytes,
// and one that begins with the byte order mark of UTF-16 or UTF-32 (an editor's "Unicode"):
// read byte for byte its lines would be torn apart between the bytes of a character, and a
// line written back in beside them would spoil the file. `form`, when given, receives the file's
// form: the line end its first line has, CR LF for a file with no line end.
Result<QStringList> readLines(const QString& path, TextEncoding encoding = TextEncoding::Utf8,
                              TextForm* form = nullptr);
// The same, each line with the end it has in the file (None for a last line without one).
Result<QList<TextLine>> readTextLines(const QString& path,
                                      TextEncoding encoding = TextEncoding::Utf8,
                                      TextForm* form = nullptr);

}  // namespace platform

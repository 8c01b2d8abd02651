#include "platform/text/textfile.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/wholefile.h"
#include "platform/text/nativepath.h"
#include "platform/text/pathcodec.h"

namespace platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The path's own bytes, as every reason that names a file gives them.
std::string describe(const QString& path) {
    return platform::quoted(nativePath(path));
}

// `text` in the file's encoding, added to the end of `bytes`.
void appendEncoded(std::string& bytes, const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) {
        // The path codec: plain UTF-8, except that the stand-ins for undecodable name bytes
        // become those bytes again.
        appendPathText(bytes, unitsOf(text));
        return;
    }
    bytes.reserve(bytes.size() + static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        bytes.push_back(ch.unicode() > 0xFF ? '?' : static_cast<char>(ch.unicode()));
    }
}

QString decodeText(QByteArray bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1) {
        return QString::fromLatin1(bytes);
    }
    if (bytes.startsWith(QByteArrayView(kByteOrderMark))) {
        bytes.remove(0, static_cast<qsizetype>(kByteOrderMark.size()));
    }
    // The path codec, as the writer encodes: a byte that is not UTF-8 (a word typed in the
    // Windows code page) reads as a name with that byte reads, and is written back as it came.
    return fromNativePath(bytes.toStdString());
}

bool hasNul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

// Why `path` cannot take a file of ours, in the words of the error an open reported.
std::string openFailure(int error) {
    switch (error) {
        case ELOOP:
            return "it is a symbolic link";
        case EISDIR:
            return "it is a folder";
        case ENXIO:
            return "it is not a regular file";
        default:
            return systemErrorText(error);
    }
}

}  // namespace

AppendFile::~AppendFile() {
    close();
}

Status AppendFile::close() {
    std::string().swap(buffer_);
    if (fd_ < 0) {
        return Status::success();
    }
    const int fd = std::exchange(fd_, -1);
    if (closeWritten(fd) != 0) {
        return systemFailure("Cannot write to " + describe(path_), errno);
    }
    return Status::success();
}

Status AppendFile::open(const QString& path) {
    close();
    path_ = path;
    const std::string native = nativePath(path);
    if (hasNul(native)) {
        return Status::failure("Cannot append to " + describe(path) +
                               ": the path holds a NUL character");
    }
    // O_NOFOLLOW: a link placed where the file should be is not followed, dangling or not.
    // O_NONBLOCK: a FIFO without a reader fails at once instead of holding the open.
    // Read as well, where allowed, to see how the file ends.
    constexpr int kFlags = O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool made = false;
    int fd = openOrMake(native, O_RDWR | kFlags, 0666, made);
    if (fd < 0 && errno == EACCES) {
        fd = openOrMake(native, O_WRONLY | kFlags, 0666, made);
    }
    if (fd < 0) {
        return Status::failure("Cannot append to " + describe(path) + ": " + openFailure(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Status::failure("Cannot append to " + describe(path) + ": it is not a regular file");
    }
    if (made) {
        giveToFolderOwner(fd, native);
    }
    fd_ = fd;
    nativePath_ = native;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // A writer that was stopped or ran out of room may have left a line without its end: the
    // next line starts on a line of its own rather than continuing that one.
    // A line cut between its CR and its LF needs only the LF.
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        lineEndDue_ = last == '\r' ? "\n" : "\r\n";
    } else {
        lineEndDue_ = {};
    }
    return Status::success();
}

bool AppendFile::stillAtPath() const {
    struct stat named {};
    return fd_ >= 0 && ::fstatat(AT_FDCWD, nativePath_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == device_ && named.st_ino == inode_;
}

Status AppendFile::append(const QString& line, TextEncoding encoding) {
    return append({}, line, encoding);
}

Status AppendFile::append(std::string_view head, const QString& line, TextEncoding encoding) {
    if (fd_ < 0) {
        return notOpen();
    }
    // The buffer keeps its room from line to line: a run writes tens of thousands of them.
    buffer_.assign(lineEndDue_);
    buffer_ += head;
    appendEncoded(buffer_, line, encoding);
    buffer_ += "\r\n";
    return writeBuffer();
}

Status AppendFile::appendBytes(std::string_view line) {
    if (fd_ < 0) {
        return notOpen();
    }
    buffer_.assign(lineEndDue_);
    buffer_ += line;
    buffer_ += "\r\n";
    return writeBuffer();
}

Status AppendFile::notOpen() const {
    return Status::failure("Cannot write to " + describe(path_) + ": it is not open");
}

Status AppendFile::appendLines(const QStringList& lines, TextEncoding encoding) {
    if (fd_ < 0) {
        return notOpen();
    }
    // Room for a block of plain lines at once, rather than growing through ever larger copies.
    qsizetype plain = 2;
    for (const QString& line : lines) {
        plain += line.size() + 2;
    }
    buffer_.assign(lineEndDue_);
    buffer_.reserve(static_cast<std::size_t>(plain));
    for (const QString& line : lines) {
        appendEncoded(buffer_, line, encoding);
        buffer_ += "\r\n";
    }
    return writeBuffer();
}

Status AppendFile::appendLineBlock(std::string_view lines, std::size_t& linesKept) {
    linesKept = 0;
    if (fd_ < 0) {
        return notOpen();
    }
    buffer_.assign(lineEndDue_);
    buffer_ += lines;
    return writeBuffer(&linesKept);
}

Status AppendFile::writeBuffer(std::size_t* linesKept) {
    const std::string& bytes = buffer_;
    // Every buffer starts with what the file's last line lacks of its end.
    const std::size_t linesFrom = lineEndDue_.size();
    // Usually one write. One that is cut short (the disk filled) is carried on, for the bytes
    // may still fit or the system's reason why not; where they do not, the file is cut back to
    // the end of the last whole line, so that every line is on disk whole or not at all.
    std::size_t done = 0;
    off_t start = -1;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t put = writeSome(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            failure = put < 0 ? errno : ENOSPC;
            break;
        }
        if (done == 0 && static_cast<std::size_t>(put) < bytes.size()) {
            // O_APPEND: the first bytes went to the end, wherever that was. Asked only of a
            // write cut short, the one case that may have to be cut back.
            start = ::lseek(fd_, 0, SEEK_CUR) - put;
        }
        done += static_cast<std::size_t>(put);
    }
    if (failure == 0) {
        lineEndDue_ = {};
        return Status::success();
    }
    // What stays: everything up to the end of the last whole line of the caller's that was
    // written; without one, the file ends as it did.
    const std::size_t lastEnd = std::string_view(bytes.data(), done).rfind('\n');
    std::size_t kept = lastEnd == std::string_view::npos || lastEnd < linesFrom ? 0 : lastEnd + 1;
    if (kept < done && (start < 0 || ::ftruncate(fd_, start + static_cast<off_t>(kept)) != 0)) {
        // The cut-off line stays; the next line that gets written starts a line of its own.
        kept = done;
    }
    if (kept > 0) {
        const char last = bytes[kept - 1];
        lineEndDue_ = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
    }
    if (linesKept != nullptr && kept > linesFrom) {
        *linesKept = static_cast<std::size_t>(
            std::count(bytes.begin() + static_cast<std::ptrdiff_t>(linesFrom),
                       bytes.begin() + static_cast<std::ptrdiff_t>(kept), '\n'));
    }
    return systemFailure("Cannot write to " + describe(path_), failure);
}

Status appendLine(const QString& path, const QString& line, TextEncoding encoding) {
    AppendFile file;
    if (Status opened = file.open(path); !opened.ok()) {
        return opened;
    }
    Status written = file.append(line, encoding);
    // Where the file system says only at the close that the line was not kept, it was not
    // written.
    Status closed = file.close();
    return written ? closed : written;
}

namespace {

std::string_view endBytes(LineEnd end) {
    switch (end) {
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::None:
            return {};
        case LineEnd::CrLf:
            break;
    }
    return "\r\n";
}

Status writeLinesAs(const QString& path, const QList<TextLine>& lines, TextEncoding encoding,
                    const TextForm& form) {
    const std::string native = nativePath(path);
    if (hasNul(native)) {
        return Status::failure("Cannot replace " + describe(path) +
                               ": the path holds a NUL character");
    }
    struct stat old {};
    if (::lstat(native.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            return Status::failure("Cannot replace " + describe(path) + ": it is a symbolic link");
        }
        if (S_ISDIR(old.st_mode)) {
            return Status::failure("Cannot replace " + describe(path) + ": it is a folder");
        }
        if (!S_ISREG(old.st_mode)) {
            return Status::failure("Cannot replace " + describe(path) +
                                   ": it is not a regular file");
        }
        // A file its owner made read-only is not to be changed, though the folder would let a
        // new file take its place. Root, whom permissions do not stop, writes it as before.
        if (::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0) {
            return systemFailure("Cannot replace " + describe(path), errno);
        }
    } else if (errno != ENOENT) {
        return systemFailure("Cannot replace " + describe(path), errno);
    }
    // The file's own end, for new lines; a form never says "no end" for all its lines.
    const LineEnd fileEnd = form.lineEnd == LineEnd::None ? LineEnd::CrLf : form.lineEnd;
    std::string bytes = form.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        appendEncoded(bytes, line.text, encoding);
        LineEnd end = line.end.value_or(fileEnd);
        // Only the last line may go without an end: another line would continue it.
        if (end == LineEnd::None && i + 1 < lines.size()) {
            end = fileEnd;
        }
        bytes += endBytes(end);
    }
    const Status status = replaceWholeFile(native, bytes);
    if (!status) {
        return Status::failure("Cannot write " + describe(path) + ": " + status.reason());
    }
    return Status::success();
}

QList<TextLine> endedBy(const QStringList& lines, LineEnd end) {
    QList<TextLine> ended;
    ended.reserve(lines.size());
    for (const QString& line : lines) {
        ended.append(TextLine{line, end == LineEnd::None ? LineEnd::CrLf : end});
    }
    return ended;
}

}  // namespace

Status writeLines(const QString& path, const QStringList& lines, TextEncoding encoding,
                  LineEnd lineEnd) {
    return writeLinesAs(path, endedBy(lines, lineEnd), encoding, TextForm{.lineEnd = lineEnd});
}

Status writeLines(const QString& path, const QStringList& lines, const TextForm& form) {
    return writeLinesAs(path, endedBy(lines, form.lineEnd), TextEncoding::Utf8, form);
}

Status writeLines(const QString& path, const QList<TextLine>& lines, const TextForm& form) {
    return writeLinesAs(path, lines, TextEncoding::Utf8, form);
}

Result<QStringList> readLines(const QString& path, TextEncoding encoding, TextForm* form) {
    auto lines = readTextLines(path, encoding, form);
    if (!lines) {
        return lines.status();
    }
    QStringList texts;
    texts.reserve(lines.value().size());
    for (TextLine& line : lines.value()) {
        texts.append(std::move(line.text));
    }
    return texts;
}

Result<QList<TextLine>> readTextLines(const QString& path, TextEncoding encoding, TextForm* form) {
    // Opened without blocking and checked again once open: a FIFO never holds the read.
    auto opened = fs::ReadFile::open(nativePath(path));
    if (!opened) {
        return opened.status();
    }
    const fs::ReadFile& file = opened.value();
    // Read to the end rather than to the size the file had at the open, and no further than
    // the limit: a file may grow meanwhile, and some report no size at all.
    QByteArray bytes;
    constexpr qsizetype kChunk = 65536;
    bytes.reserve(static_cast<qsizetype>(
                      std::min<std::uint64_t>(file.size(), std::uint64_t(kMaxTextFileBytes))) +
                  kChunk);
    for (;;) {
        const qsizetype have = bytes.size();
        bytes.resize(have + kChunk);
        const auto got = file.readAt(static_cast<std::uint64_t>(have), bytes.data() + have,
                                     static_cast<std::size_t>(kChunk));
        if (!got) {
            return Status::failure("Cannot read " + describe(path) + ": " + got.reason());
        }
        bytes.resize(have + static_cast<qsizetype>(got.value()));
        if (bytes.size() > kMaxTextFileBytes) {
            return Status::failure("Cannot read " + describe(path) +
                                   ": it holds more than the 4 MiB a text list may hold");
        }
        if (got.value() < static_cast<std::size_t>(kChunk)) {
            break;
        }
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        return Status::failure("Cannot read " + describe(path) +
                               ": it is UTF-16 or UTF-32 text, which is not read here");
    }
    if (form != nullptr) {
        *form = TextForm{};
        form->byteOrderMark =
            encoding == TextEncoding::Utf8 && bytes.startsWith(QByteArrayView(kByteOrderMark));
        // The file's own line end is the one its first line has.
        const auto first = std::find_if(bytes.cbegin(), bytes.cend(),
                                        [](char c) { return c == '\r' || c == '\n'; });
        if (first != bytes.cend() && *first == '\n') {
            form->lineEnd = LineEnd::Lf;
        } else if (first != bytes.cend() && (first + 1 == bytes.cend() || first[1] != '\n')) {
            form->lineEnd = LineEnd::Cr;
        }
    }
    const QString text = decodeText(std::move(bytes), encoding);

    QList<TextLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n') {
            continue;
        }
        LineEnd end = ch == u'\n' ? LineEnd::Lf : LineEnd::Cr;
        lines.append(TextLine{text.mid(start, i - start), end});
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            lines.last().end = LineEnd::CrLf;
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.append(TextLine{text.mid(start), LineEnd::None});
    }
    return lines;
}

}  // namespace platform

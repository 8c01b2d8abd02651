/*
 * Builds random trees of hostile entries for the torture test, records every entry below a folder
 * as a snapshot, and reports how two snapshots differ. buildOutside makes the folder that the
 * tree's links point into, and buildTree then fills the root through TreeBuilder, which records
 * its folders and files so that the later steps (a crowded folder, links, a FIFO) can aim at them.
 * snapshot walks a tree with lstat and lgetxattr, so it never follows a link, and hashes files
 * with O_NOATIME. differences compares two snapshots path by path through sameEntry, which reads
 * gRoundStart. Until markRoundStart has set gRoundStart, an access time that moved counts as a
 * change.
 */
#include "tests/runs/torturetree.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QCryptographicHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <vector>

#include "platform/files/filesystem.h"
#include "tests/runs/driverharness.h"
#include "tests/support/foreigndosattrib.h"

namespace torture {

namespace pfs = platform::fs;
using testsupport::nanoseconds;

// Escapes every byte below 0x20, from 0x7F up, and the backslash itself, so each escape in the
// output reads one way only: "a\nb" becomes "a\x0ab" and "\" becomes "\x5c".
std::string printable(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            static const char* const digits = "0123456789abcdef";
            text += "\\x";
            // The high nibble then the low one, lower case: 0xE9 gives "\xe9".
            text += digits[c >> 4];
            text += digits[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

namespace {

// One line per entry in a differences report, with every byte string passed through printable so
// control bytes cannot break the report's lines.
std::string describe(const Entry& e) {
    return std::string(1, e.kind) + " ino=" + std::to_string(e.inode) +
           " n=" + std::to_string(e.links) + " mode=" + std::to_string(e.mode) +
           " attr=" + printable(e.stored) + " data=" + printable(e.content) +
           " a=" + std::to_string(e.accessedNs) + " m=" + std::to_string(e.modifiedNs) +
           " c=" + std::to_string(e.changedNs);
}

// A 16-digit hex prefix (64 of SHA-1's 160 bits) of a file's bytes; returns "<unreadable>" when
// the open fails.
std::string fileHash(const std::string& path) {
    // O_NOATIME keeps the read from moving the access time the snapshot records, and O_NOFOLLOW
    // stops it reading through a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return "<unreadable>";
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read error ends the loop just as the end of the file does, so the hash covers only
        // what was read.
        if (count <= 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer, count));
    }
    ::close(fd);
    return hash.result().toHex().left(16).toStdString();
}

// lstat describes the link itself, never its target. If lstat fails the Entry keeps its defaults:
// kind '?', zeros and an empty stored value.
Entry entryAt(const std::string& path, bool besideTree) {
    Entry e;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return e;
    }
    e.inode = st.st_ino;
    e.links = st.st_nlink;
    // Only permission, setuid, setgid and sticky bits; the type is carried by kind.
    e.mode = st.st_mode & 07777;
    // Inside the tree any chmod, setxattr or utimensat moves the change time and no undo can
    // restore it, so it is compared beside the tree only.
    if (besideTree) {
        e.changedNs = nanoseconds(st.st_ctim);
    }
    // Big enough for the longest value the trees hold (other programs' included).
    char stored[8192];
    // lgetxattr reads the attribute of a link itself. ERANGE means the 8192-byte buffer was too
    // small; any other failure, such as no attribute or no support for one, gives "-".
    const ssize_t size = ::lgetxattr(path.c_str(), pfs::kDosAttributeName, stored, sizeof stored);
    e.stored = size >= 0         ? std::string(stored, static_cast<std::size_t>(size))
               : errno == ERANGE ? "(longer than the test reads)"
                                 : "-";
    if (S_ISDIR(st.st_mode)) {
        e.kind = 'd';
        e.links = 0;  // counts the sub-folders, which the entries below show themselves
        // A folder's times move whenever an entry inside is renamed or it is listed; beside
        // the tree nothing may be renamed, so its change time still tells.
        if (besideTree) {
            e.modifiedNs = nanoseconds(st.st_mtim);
        }
    } else if (S_ISLNK(st.st_mode)) {
        e.kind = 'l';
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        // readlink writes no terminating NUL, so the returned length bounds the target; "?" when
        // it fails.
        e.content = length >= 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
        // Reading a link may move its access time; its modified time is the run's to keep.
        e.modifiedNs = nanoseconds(st.st_mtim);
    } else if (S_ISREG(st.st_mode)) {
        e.kind = 'f';
        e.content = fileHash(path);
        e.accessedNs = nanoseconds(st.st_atim);
        e.modifiedNs = nanoseconds(st.st_mtim);
    } else {
        // A FIFO is never opened, since opening it could block, so only its times are kept.
        e.kind = S_ISFIFO(st.st_mode) ? 'p' : 'o';
        e.accessedNs = nanoseconds(st.st_atim);
        e.modifiedNs = nanoseconds(st.st_mtim);
    }
    return e;
}

// Gathers the names and closes the folder before recursing, so only one directory stream is open
// at a time. A folder that cannot be opened adds nothing below its own entry.
void walk(const std::string& root, const std::string& relative, bool besideTree, Snapshot& out) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        const Entry e = entryAt(root + "/" + rel, besideTree);
        out[rel] = e;
        // Recursion follows only entries lstat saw as folders, so a link to a folder (including
        // one to an ancestor, or into outside) is recorded but never entered.
        if (e.kind == 'd') {
            walk(root, rel, besideTree, out);
        }
    }
}

}  // namespace

// The root itself is not among the keys; every key is a path relative to it.
Snapshot snapshot(const std::string& root, bool besideTree) {
    Snapshot out;
    walk(root, {}, besideTree, out);
    return out;
}

namespace {

// The file system stamps times from the coarse clock, which lags the fine one.
std::int64_t now() {
    struct timespec t {};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanoseconds(t);
}

// The start of the running round (markRoundStart).
std::int64_t gRoundStart = 0;

// `is` is taken by value so its access time can be overwritten. Example: was.accessedNs lies
// before the round start, a read during the round moves it to a time between the round start and
// one second past now(), and it is copied back, so a file that was only read compares equal. A
// time moved backwards, or more than a second past now, still counts.
bool sameEntry(const Entry& was, Entry is) {
    if (is.accessedNs != was.accessedNs && was.accessedNs < gRoundStart &&
        is.accessedNs >= gRoundStart && is.accessedNs <= now() + 1'000'000'000) {
        is.accessedNs = was.accessedNs;
    }
    return was == is;
}

}  // namespace

// Before the first call gRoundStart is 0, so the rule in sameEntry applies only to negative times,
// which the builder never sets.
void markRoundStart() {
    gRoundStart = now();
}

// The union of both snapshots' paths, in a sorted set, reports each path once and in byte order.
std::string differences(const Snapshot& expected, const Snapshot& actual,
                        const std::function<bool(const std::string&)>& ignored) {
    std::string text;
    std::set<std::string> paths;
    for (const auto& [path, entry] : expected) {
        paths.insert(path);
    }
    for (const auto& [path, entry] : actual) {
        paths.insert(path);
    }
    for (const std::string& path : paths) {
        // An empty `ignored` function ignores nothing.
        if (ignored && ignored(path)) {
            continue;
        }
        const auto was = expected.find(path);
        const auto is = actual.find(path);
        if (was == expected.end()) {
            // The path is only in `actual`, so `is` is valid here.
            text += "  new      " + printable(path) + ": " + describe(is->second) + "\n";
        } else if (is == actual.end()) {
            text += "  missing  " + printable(path) + ": " + describe(was->second) + "\n";
        } else if (!sameEntry(was->second, is->second)) {
            // "  changed  " and "       now " are both 11 characters, and the padding matches the
            // path and ": ", so the second description starts right under the first.
            text += "  changed  " + printable(path) + ": " + describe(was->second) + "\n" +
                    "       now " + std::string(printable(path).size(), ' ') + "  " +
                    describe(is->second) + "\n";
        }
    }
    return text;
}

// Keyed by inode, so hard links (several paths, one inode) give one item; only regular files
// count.
std::map<ino_t, std::string> contents(const Snapshot& tree) {
    std::map<ino_t, std::string> all;
    for (const auto& [path, entry] : tree) {
        if (entry.kind == 'f') {
            all[entry.inode] = entry.content;
        }
    }
    return all;
}

// True for `top` itself or a path continuing it after a "/": with top "a/b", "a/b/c" is below but
// "a/bc" is not.
bool isAtOrBelow(const std::string& path, const std::string& top) {
    return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                           path[top.size()] == '/');
}

namespace {

// Bytes of small media files: an MPEG audio stream with an ID3v1 tag, and three pictures.
std::string be32(std::uint32_t v) {
    // Big-endian: be32(13) gives the bytes 00 00 00 0D.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// Only the low 16 bits are kept; dimensions up to 4000 fit.
std::string le16(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// One to four identical frames with a zeroed payload, followed by either a 128-byte ID3v1 tag or
// just the mark.
std::string mp3Bytes(Rng& rng, const std::string& mark) {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes a frame.
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\x64';
    std::string bytes;
    const int frames = pick(rng, 1, 4);
    for (int i = 0; i < frames; ++i) {
        bytes += frame;
    }
    std::string tag(128, '\0');
    static const char* const artists[] = {"Band", "M\xfcller", "AC/DC", "", "-x", "a<\\>b"};
    static const char* const titles[] = {"Song", "Caf\xe9", "..", "Tab\there", "", "Twin"};
    const std::string artist = oneOf(rng, artists);
    const std::string title = oneOf(rng, titles);
    // ID3v1 layout: "TAG", the title at offset 3, the artist at 33, the comment at 97; every title
    // and artist here is shorter than its 30-byte field.
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    // Capped at 28 bytes, so the mark ends by offset 125 and cannot run into the track byte at 126
    // or the genre byte at 127.
    tag.replace(97, std::min<std::size_t>(mark.size(), 28), mark.substr(0, 28));
    tag[126] = static_cast<char>(pick(rng, 0, 12));
    tag[127] = static_cast<char>(pick(rng, 0, 30));
    if (chance(rng, 0.5)) {
        return bytes + tag;
    }
    return bytes + mark;
}

// Only a header with random dimensions of 1 to 4000, then the mark. Every extension other than
// .png and .gif, .jpg included, gets the BMP form.
std::string pictureBytes(Rng& rng, const std::string& extension, const std::string& mark) {
    const std::uint32_t width = static_cast<std::uint32_t>(pick(rng, 1, 4000));
    const std::uint32_t height = static_cast<std::uint32_t>(pick(rng, 1, 4000));
    if (extension == ".png") {
        // The PNG signature, then an IHDR chunk with length 13, width, height, five single-byte
        // fields and a zero CRC field.
        return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) +
               be32(height) + std::string("\x08\x02\x00\x00\x00", 5) + be32(0) + mark;
    }
    if (extension == ".gif") {
        return "GIF89a" + le16(width) + le16(height) + std::string("\x00\x00\x00", 3) + mark;
    }
    std::string bmp(32, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Width and height are written as their low two bytes at offsets 18 and 22, with 24 at offset
    // 28.
    bmp[18] = static_cast<char>(width & 0xFF);
    bmp[19] = static_cast<char>(width >> 8);
    bmp[22] = static_cast<char>(height & 0xFF);
    bmp[23] = static_cast<char>(height >> 8);
    bmp[28] = 24;
    return bmp + mark;
}

// randomName joins a stem with an optional number and an extension, so each stem yields many
// names; "sub" also matches the name of the link into outside's victim folder.
const char* const kStems[] = {
    "file",
    "Photo 01",
    "a",
    "b",
    "song",
    "Report",
    "x.y.z",
    " lead",
    "trail ",
    "two  spaces",
    ".hidden",
    "-rf",
    "--help",
    "bad\xff\xfe",
    "M\xfcller",
    "caf\xc3\xa9",
    "cafe\xcc\x81",
    "caf\xe9",
    "line\rbreak",
    "new\nline",
    "tab\there",
    "Twin",
    "sub",
    "2003",
    "Jan",
    "q?*",
    "dots..",
    "UPPER lower",
    "\xc3\x85ngstr\xc3\xb6m",
    "ls\xe2\x80\xa8ps",
    "nel\xc2\x85x",
    "file (1)",
    "<b>",
    "\\back",
    "Artist - Song",
};
// writeFile reads the extension from the last dot, so ".tar.gz" acts as ".gz" and the bare "."
// matches no media case.
const char* const kExtensions[] = {"",     ".txt", ".TXT", ".mp3",    ".jpg",  ".png",
                                   ".bmp", ".gif", ".dll", ".tar.gz", ".html", "."};

// A stored DOS attribute value as other programs write it, never as this one does: the bare hex
// text (with or without its NUL), the older and newer versions of the binary layout, a version
// nobody knows, extra bytes after a value, a value far longer than any the program writes, an
// empty one.
std::string foreignValue(Rng& rng) {
    const std::uint32_t bits = static_cast<std::uint32_t>(pick(rng, 0, 0x3F)) & 0x37;
    char hex[16];
    // The bits as hex text, with a lower-case "0x" or an upper-case "0X" prefix.
    std::snprintf(hex, sizeof hex, chance(rng, 0.5) ? "0x%x" : "0X%X", bits);
    std::string value = hex;
    // Forms: 0 bare text, 1 text with its NUL, 2 to 6 the binary layouts of versions 1, 3, 4, 5
    // and 8, 7 an empty value or the text with 1500 extra bytes.
    const int form = pick(rng, 0, 7);
    if (form == 0) {
        return value;
    }
    value.push_back('\0');
    if (form == 1) {
        return value;
    }
    if (form == 7) {
        return chance(rng, 0.5) ? std::string() : value + std::string(1500, 'z');
    }
    const unsigned version = form == 2 ? 1 : form == 3 ? 3 : form == 4 ? 4 : form == 5 ? 5 : 8;
    const std::uint64_t when =
        131'000'000'000'000'000ULL + static_cast<std::uint64_t>(pick(rng, 0, 1'000'000));
    // Which fields are valid (version 1 has no such field, and draws nothing for it).
    const std::uint32_t valid = version != 1 && pick(rng, 0, 1) != 0 ? 0x11 : 0x01;
    value = testsupport::foreignDosAttributeValue(value, version, bits, when, valid);
    // About a third of the binary values get trailing bytes after the layout.
    if (chance(rng, 0.3)) {
        value += "extra";
    }
    return value;
}

// Swaps the case of ASCII letters only: "caf\xe9" becomes "CAF\xe9". A name with no ASCII letter
// comes back unchanged, so it has no twin.
std::string asciiFlipped(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

}  // namespace

// lstat, so a dangling link or a link to itself counts as existing, and freeName will not reuse
// its name.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// A tree of hostile entries below `root`, with links into `outside`.
class TreeBuilder {
public:
    // The builder keeps a reference to rng, which must outlive it.
    TreeBuilder(Rng& rng, std::string root, std::string outside)
        : rng_(rng), root_(std::move(root)), outside_(std::move(outside)) {}

    // Folders and files come first because crowd, addLinks and the FIFO all pick from folders_ and
    // files_; the FIFO is made last and gets no attributes or times.
    void build() {
        folders_.push_back(root_);
        fillFolder(root_, 0);
        if (chance(rng_, 0.25)) {
            crowd(oneFolder());
        }
        addLinks();
        if (chance(rng_, 0.7)) {
            const std::string fifo = freeName(oneFolder(), "fifo");
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;
        }
    }

private:
    // Never empty: build pushes the root before any call.
    std::string oneFolder() {
        return folders_[static_cast<std::size_t>(
            pick(rng_, 0, static_cast<int>(folders_.size()) - 1))];
    }

    std::string randomName() {
        if (chance(rng_, 0.06)) {
            const std::string extension = oneOf(rng_, kExtensions);
            // Pads with 'L' so the whole name is 250 to 253 bytes: ".tar.gz" (7 bytes) gets 243 to
            // 246 of them.
            return std::string(250 - extension.size() + static_cast<std::size_t>(pick(rng_, 0, 3)),
                               'L') +
                   extension;
        }
        std::string name = oneOf(rng_, kStems);
        if (chance(rng_, 0.3)) {
            name += " " + std::to_string(pick(rng_, 0, 20));
        }
        return name + oneOf(rng_, kExtensions);
    }

    // A name not yet taken in `folder`, as a full path.
    std::string freeName(const std::string& folder, std::string name) {
        // 255 bytes is the usual Linux name limit. Each collision puts the serial in place of the
        // first two bytes: "file.txt" becomes "2le.txt", then "3e.txt", then "4.txt"; "a" becomes
        // "2".
        name.resize(std::min<std::size_t>(name.size(), 255));
        for (int serial = 2; exists(folder + "/" + name); ++serial) {
            name = std::to_string(serial) + name.substr(std::min<std::size_t>(name.size(), 2));
        }
        return folder + "/" + name;
    }

    void writeFile(const std::string& path) {
        // serial_ makes the mark unique within the tree and every branch below writes it into the
        // bytes, so no two built files have equal content.
        const std::string mark = "#" + std::to_string(++serial_) + "#";
        // Without a dot, rfind's npos is clamped to the size and the extension is empty. The
        // search covers the whole path, so a dot in a folder name can give something like
        // ".z/file", which matches nothing.
        const std::string extension = path.substr(std::min(path.rfind('.'), path.size()));
        std::string bytes;
        if (extension == ".mp3" || chance(rng_, 0.05)) {
            bytes = mp3Bytes(rng_, mark);
        } else if (extension == ".png" || extension == ".gif" || extension == ".bmp" ||
                   extension == ".jpg") {
            bytes = pictureBytes(rng_, extension, mark);
        } else if (extension == ".html") {
            bytes = "<html><title>Page " + mark + "</title></html>";
        } else {
            bytes = mark;
            const int extra = pick(rng_, 0, 300);
            for (int i = 0; i < extra; ++i) {
                bytes += static_cast<char>(pick(rng_, 0, 255));
            }
        }
        // O_EXCL fails if the path exists, so callers must pass a free name; a failed ASSERT
        // returns from writeFile before the file is recorded in files_.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << printable(path);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        files_.push_back(path);
        if (chance(rng_, 0.15)) {
            ::chmod(path.c_str(), oneOf(rng_, {0444u, 0600u, 0640u, 0755u}));
        }
        dress(path);
    }

    // Stored attributes on some entries, some of them as other programs write them (a file
    // system without user attributes keeps none), times with nanoseconds on every file.
    void dress(const std::string& path) {
        // The raw call's result is ignored, since a file system without user attributes keeps
        // none; the other 40% of the remainder go through the platform's own writer with a subset
        // of its four flags.
        if (chance(rng_, 0.15)) {
            const std::string value = foreignValue(rng_);
            ::lsetxattr(path.c_str(), pfs::kDosAttributeName, value.data(), value.size(), 0);
        } else if (chance(rng_, 0.4)) {
            const std::uint32_t bits = static_cast<std::uint32_t>(pick(rng_, 0, 63)) &
                                       (pfs::ReadOnly | pfs::Hidden | pfs::System | pfs::Archive);
            EXPECT_TRUE(pfs::setAttributes(path, bits).ok()) << printable(path);
        }
        struct timespec times[2];
        for (struct timespec& t : times) {
            // Whole seconds from 1,000,000,000 to 1,700,000,000 plus random nanoseconds, so on a
            // freshly built tree every file's access time lies before the round start that
            // sameEntry compares with.
            t.tv_sec = 1'000'000'000 + pick(rng_, 0, 700'000'000);
            t.tv_nsec = pick(rng_, 0, 999'999'999);
        }
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    void fillFolder(const std::string& folder, int depth) {
        // Three to nine entries at the root and one to five below; folders are made only while
        // depth is under 3.
        const int count = depth == 0 ? pick(rng_, 3, 9) : pick(rng_, 1, 5);
        for (int i = 0; i < count; ++i) {
            const std::string path = freeName(folder, randomName());
            if (depth < 3 && chance(rng_, 0.25)) {
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << printable(path);
                folders_.push_back(path);
                fillFolder(path, depth + 1);
                if (chance(rng_, 0.3)) {
                    // The folder's attributes are set only after its contents are made; the values
                    // are even, 0 to 14.
                    EXPECT_TRUE(
                        pfs::setAttributes(path, static_cast<std::uint32_t>(pick(rng_, 0, 7)) << 1)
                            .ok());
                }
            } else {
                writeFile(path);
                const std::string base = path.substr(folder.size() + 1);
                const std::string twin = asciiFlipped(base);
                // Twins are written without freeName, so the existence check keeps O_EXCL from
                // failing: "Photo 01.jpg" gives "pHOTO 01.JPG".
                if (twin != base && chance(rng_, 0.2) && !exists(folder + "/" + twin)) {
                    writeFile(folder + "/" + twin);
                }
            }
        }
    }

    // A folder of more items than the runs take one by one, so that the attribute and date runs
    // act on it with several threads, with names of one file (hard links) among its items.
    void crowd(const std::string& parent) {
        const std::string folder = freeName(parent, "crowd");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << printable(folder);
        folders_.push_back(folder);
        // 260 to 420 files named "c0000.txt" upward; their hard links are not added to files_.
        const int count = pick(rng_, 260, 420);
        std::vector<std::string> made;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "c%04d.txt", i);
            const std::string path = folder + "/" + name;
            writeFile(path);
            made.push_back(path);
        }
        for (int links = pick(rng_, 2, 6); links > 0; --links) {
            // `made` is not changed in this loop, so the reference stays valid; one original may
            // receive several links.
            const std::string& original =
                made[static_cast<std::size_t>(pick(rng_, 0, static_cast<int>(made.size()) - 1))];
            // Beside the original in the list, or anywhere in it.
            const std::string hard =
                chance(rng_, 0.5)
                    ? freeName(folder, original.substr(folder.size() + 1) + " 2")
                    : freeName(folder, "c" + std::to_string(pick(rng_, 0, count)) + " hard.txt");
            EXPECT_EQ(::link(original.c_str(), hard.c_str()), 0) << printable(hard);
        }
    }

    // Zero to five additions from seven cases. Cases 0 to 3 link to paths in the form the root and
    // outside were given; case 5 adds a link to itself and the default case a hard link, and both
    // skip the time-setting step.
    void addLinks() {
        const int count = pick(rng_, 0, 5);
        for (int i = 0; i < count; ++i) {
            const std::string folder = oneFolder();
            std::string target;
            std::string name = "link";
            switch (pick(rng_, 0, 6)) {
                case 0:
                    target = files_.empty() ? "nothing" : files_[0];
                    name = "to file.txt";
                    break;
                case 1:
                    target = oneFolder();
                    name = "to folder";
                    break;
                case 2:
                    target = outside_ + "/victim";
                    name = "sub";
                    break;
                case 3:
                    target = outside_ + "/file.txt";
                    name = "outside.txt";
                    break;
                case 4:
                    target = "nowhere/at all";
                    name = "dangling.mp3";
                    break;
                case 5: {
                    const std::string self = freeName(folder, "self");
                    // The target is the link's own name, relative, so resolving it loops.
                    EXPECT_EQ(::symlink(self.substr(folder.size() + 1).c_str(), self.c_str()), 0);
                    continue;
                }
                default:
                    if (!files_.empty()) {
                        const std::string original = files_[static_cast<std::size_t>(
                            pick(rng_, 0, static_cast<int>(files_.size()) - 1))];
                        const std::string hard = freeName(folder, "hard " + randomName());
                        EXPECT_EQ(::link(original.c_str(), hard.c_str()), 0) << printable(hard);
                    }
                    continue;
            }
            const std::string path = freeName(folder, name);
            EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << printable(path);
            // AT_SYMLINK_NOFOLLOW sets the link's own times without touching its target; entryAt
            // keeps a link's modified time.
            struct timespec times[2] = {{1'200'000'000, 111}, {1'200'000'000, 222'333'444}};
            ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }

    Rng& rng_;
    std::string root_;
    std::string outside_;
    // Every folder made, the root first; oneFolder picks from it.
    std::vector<std::string> folders_;
    // Regular files made by writeFile, in creation order; hard links are not listed.
    std::vector<std::string> files_;
    int serial_ = 0;
};

}  // namespace

// mkdir fails if `outside` exists; each of the four files holds "VICTIM" and gets fixed times,
// "victim/sub" included, which is a file here.
void buildOutside(const std::string& outside) {
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((outside + "/victim").c_str(), 0755), 0);
    for (const char* name : {"/file.txt", "/victim/a.txt", "/victim/b.txt", "/victim/sub"}) {
        const std::string path = outside + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "VICTIM", 6), 6);
        ::close(fd);
        const struct timespec times[2] = {{1'400'000'000, 1}, {1'400'000'000, 2}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// The tree depends on the Rng's state and on what is already under `root`, since names are checked
// against it.
void buildTree(Rng& rng, const std::string& root, const std::string& outside) {
    TreeBuilder(rng, root, outside).build();
}

}  // namespace torture

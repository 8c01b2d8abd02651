#include "engine/patterns/dirinfo.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderhandle.h"
#include "platform/text/asciicase.h"
#include "platform/text/nativepath.h"
#include "platform/text/win1252.h"

namespace engine {

namespace {

namespace fs = platform::fs;

// Adds without passing the 64-bit range; a sum that would is a failed count.
bool addTo(qint64& total, qint64 amount) {
    if (amount > 0 && total > std::numeric_limits<qint64>::max() - amount) {
        return false;
    }
    total += amount;
    return true;
}

// The bytes without a character the read cut in two at their end.
std::string_view withoutCutCharacter(std::string_view bytes) {
    const std::size_t back = std::min<std::size_t>(bytes.size(), 3);
    for (std::size_t i = 1; i <= back; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - i]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > i ? bytes.substr(0, bytes.size() - i) : bytes;
        }
    }
    return bytes;
}

// The charset a page declares in a meta element, as `<meta charset="utf-8">` or
// `<meta http-equiv="Content-Type" content="text/html; charset=utf-8">` write it, in lower case.
std::string declaredCharset(std::string_view bytes) {
    std::string lower(bytes);
    std::transform(lower.begin(), lower.end(), lower.begin(), platform::asciiLower<char>);
    std::size_t at = 0;
    while ((at = lower.find("<meta", at)) != std::string::npos) {
        const std::size_t end = lower.find('>', at);
        const std::string_view tag = std::string_view(lower).substr(
            at, end == std::string::npos ? std::string::npos : end - at);
        at += 5;
        const std::size_t key = tag.find("charset");
        if (key == std::string_view::npos) {
            continue;
        }
        std::size_t i = key + 7;
        const auto skip = [&](std::string_view chars) {
            while (i < tag.size() && chars.find(tag[i]) != std::string_view::npos) {
                ++i;
            }
        };
        skip(" \t\r\n");
        if (i >= tag.size() || tag[i] != '=') {
            continue;
        }
        ++i;
        skip(" \t\r\n\"'");
        const std::size_t first = i;
        while (i < tag.size() &&
               (std::isalnum(static_cast<unsigned char>(tag[i])) != 0 ||
                std::string_view("-_.:").find(tag[i]) != std::string_view::npos)) {
            ++i;
        }
        if (i > first) {
            return std::string(tag.substr(first, i - first));
        }
    }
    return {};
}

// The encoding an XML declaration at the very start names (`<?xml version="1.0"
// encoding="ISO-8859-1"?>`, as XHTML pages begin), in lower case.
std::string xmlDeclaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) {
        return {};
    }
    const std::size_t end = bytes.find("?>");
    const std::string_view declaration = bytes.substr(0, end);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) {
        return {};
    }
    std::size_t i = key + 8;
    const auto skipBlanks = [&] {
        while (i < declaration.size() &&
               std::string_view(" \t\r\n").find(declaration[i]) != std::string_view::npos) {
            ++i;
        }
    };
    skipBlanks();
    if (i >= declaration.size() || declaration[i] != '=') {
        return {};
    }
    ++i;
    skipBlanks();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return {};
    }
    const std::size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    std::string name(declaration.substr(i + 1, close - i - 1));
    std::transform(name.begin(), name.end(), name.begin(), platform::asciiLower<char>);
    return name;
}

// The charset a page's declaration names, as far as it can be true. Bytes that spell the
// declaration in ASCII are no UTF-16 or UTF-32 ("unicode" and "ucs-2" are UTF-16 by other
// names), whatever it says, and UTF-7 is no page's charset: such a declaration is no help, and
// the page is read as one without. GB2312 and Latin-5 pages are read in the code pages that
// hold them and the characters such pages use beyond them, which the strict charsets would turn
// into control characters.
std::string readableCharset(const std::string& charset) {
    static constexpr std::string_view kUnicodeForms[] = {
        "utf-16", "utf16", "utf-32",  "utf32",     "ucs-2",        "ucs2",
        "ucs-4",  "ucs4",  "unicode", "csunicode", "iso-10646-ucs"};
    for (const std::string_view form : kUnicodeForms) {
        if (charset.starts_with(form)) {
            return {};
        }
    }
    if (charset == "utf-7" || charset == "utf7" || charset == "csutf7") {
        return {};
    }
    static constexpr std::pair<std::string_view, std::string_view> kWiderCodePages[] = {
        {"gb2312", "gbk"},
        {"gb_2312", "gbk"},
        {"gb_2312-80", "gbk"},
        {"csgb2312", "gbk"},
        {"chinese", "gbk"},
        {"iso-ir-58", "gbk"},
        {"x-gbk", "gbk"},
        {"iso-8859-9", "windows-1254"},
        {"iso8859-9", "windows-1254"},
        {"iso_8859-9", "windows-1254"},
        {"latin5", "windows-1254"},
        {"l5", "windows-1254"}};
    for (const auto& [label, wider] : kWiderCodePages) {
        if (charset == label) {
            return std::string(wider);
        }
    }
    return charset;
}

// The page's text: in the charset its byte-order mark, an XML declaration or a meta element
// declares, in this order; with none,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (one character per byte), which
// also stands for the Latin-1 and ASCII labels as browsers read them.
QString pageText(std::string_view bytes) {
    const auto decoded = [&](QStringConverter::Encoding encoding, std::size_t skip) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder(
            QByteArrayView(bytes.data() + skip, static_cast<qsizetype>(bytes.size() - skip))));
    };
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return decoded(QStringConverter::Utf8, 3);
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return decoded(QStringConverter::Utf16LE, 2);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return decoded(QStringConverter::Utf16BE, 2);
    }
    const auto win1252 = [&] {
        return QString::fromStdU16String(platform::win1252::decode(bytes));
    };
    std::string charset = xmlDeclaredEncoding(bytes);
    if (charset.empty()) {
        charset = declaredCharset(bytes);
    }
    charset = readableCharset(charset);
    if (charset == "utf-8" || charset == "utf8") {
        return decoded(QStringConverter::Utf8, 0);
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252" ||
        charset == "cp1252" || charset == "us-ascii" || charset == "ascii" ||
        charset == "iso8859-1" || charset == "l1") {
        return win1252();
    }
    if (!charset.empty()) {
        QStringDecoder decoder(charset.c_str(), QStringConverter::Flag::Stateless);
        if (decoder.isValid()) {
            return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }
    const std::string_view whole = withoutCutCharacter(bytes);
    if (QByteArrayView(whole.data(), static_cast<qsizetype>(whole.size())).isValidUtf8()) {
        return decoded(QStringConverter::Utf8, 0);
    }
    return win1252();
}

}  // namespace

bool getDirInfo(const QString& path, DirInfo& record, const std::function<void()>& yield) {
    if (!record.path.isEmpty() && path == record.path) {
        return true;
    }
    record = DirInfo{};
    const std::string top = platform::nativePath(platform::withoutTrailingSlashes(path));
    const std::size_t slash = top.rfind('/');
    if (slash == std::string::npos || slash + 1 == top.size()) {
        return false;
    }
    const auto failed = [&] {
        logFailure(kPathFileAccessError, QStringLiteral("getDirInfo: DIR=") + path);
        record = DirInfo{};
        return false;
    };
    // The item itself, never what a link points to: a link to a folder is not a folder here.
    auto parent = fs::FolderHandle::open(slash == 0 ? std::string("/") : top.substr(0, slash));
    if (!parent) {
        return false;
    }
    fs::Descent entered = fs::enterToList(*parent, top.substr(slash + 1));
    if (!entered.folder) {
        return entered.stop == fs::LevelStop::Failed ? failed() : false;
    }
    record.path = path;

    // Depth first, each folder entered from the open folder above it without following a
    // link: the walk yields between entries, and a folder that became a link since it was
    // listed (it, or one above it) leads nowhere else. Linked folders are entries, never
    // entered, so the walk stays inside the item and ends even where links form cycles.
    struct Level {
        fs::FolderHandle folder;
        std::string path;
        std::vector<std::string> subFolders;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    const auto list = [&](fs::FolderHandle folder, std::string folderPath) {
        if (!levels.empty() && yield) {
            yield();
        }
        const bool isTop = levels.empty();
        auto entries = fs::readFolderAt(folder.fd(), folderPath);
        if (!entries) {
            return false;
        }
        Level level{std::move(folder), std::move(folderPath), {}, 0};
        for (const fs::Entry& entry : *entries) {
            bool counted = true;
            if (entry.kind == fs::Kind::Directory) {
                ++record.subDirs;
                if (isTop) {
                    ++record.dirs;
                }
                level.subFolders.push_back(entry.name);
            } else {
                // Files, links and other entries count as files; links and specials with no
                // length of their own.
                const auto size = static_cast<qint64>(entry.size);
                ++record.subFiles;
                counted = addTo(record.subSize, size);
                if (isTop) {
                    ++record.files;
                    counted = counted && addTo(record.size, size);
                }
            }
            if (!counted) {
                logFailure(kOverflow, QStringLiteral("getDirInfo: DIR=") + path);
                record = DirInfo{};
                return false;
            }
            if (yield) {
                yield();
            }
        }
        levels.push_back(std::move(level));
        return true;
    };
    if (!list(std::move(*entered.folder), top)) {
        return record.path.isEmpty() ? false : failed();
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.subFolders.size()) {
            levels.pop_back();
            continue;
        }
        const std::string& name = level.subFolders[level.next++];
        fs::Descent below = fs::enterToList(level.folder, name);
        if (below.stop == fs::LevelStop::Link) {
            continue;  // listed as a folder, a link now: not entered, as a listed link is not
        }
        if (!below.folder) {
            return failed();
        }
        if (!list(std::move(*below.folder), level.path + '/' + name)) {
            return record.path.isEmpty() ? false : failed();
        }
    }
    return true;
}

QString getHtmlTitle(const QString& path, int readSize) {
    static const QStringList kWebEndings{
        QStringLiteral("tml"), QStringLiteral("htm"), QStringLiteral("txt"), QStringLiteral("php"),
        QStringLiteral("cgi"), QStringLiteral("asp"), QStringLiteral("xml")};
    if (!kWebEndings.contains(path.right(3).toLower()) || readSize <= 0) {
        return QString();
    }
    // Regular files only: a FIFO or device named like a page is never opened.
    auto file = fs::ReadFile::open(platform::nativePath(path));
    if (!file) {
        return QString();
    }
    std::string bytes(static_cast<std::size_t>(readSize), '\0');
    const auto got = file->readAt(0, bytes.data(), bytes.size());
    if (!got) {
        return QString();
    }
    bytes.resize(*got);
    const QString text = pageText(bytes);
    const qsizetype open = text.indexOf(QStringLiteral("<TITLE>"), 0, Qt::CaseInsensitive);
    const qsizetype close = text.indexOf(QStringLiteral("</TITLE>"), 0, Qt::CaseInsensitive);
    if (open < 0 || close < 0) {
        return QString();
    }
    const qsizetype start = open + 7;
    if (close < start) {
        return QString();
    }
    QString title = text.mid(start, close - start);
    title.replace(u'\t', u' ');
    title.remove(u'\n');
    title.remove(u'\r');
    return title;
}

}  // namespace engine

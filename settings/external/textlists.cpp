#include "settings/external/textlists.h"

#include <QHash>
#include <QLatin1StringView>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/blanks.h"
#include "engine/log.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/text/numberrules.h"
#include "platform/text/textfile.h"
#include "settings/conversions.h"

namespace settings {

namespace {

const QString kExceptionsFile = QStringLiteral("exceptions.txt");
const QString kFileTypesFile = QStringLiteral("filetypes.txt");
const QString kCodecsFile = QStringLiteral("codecs.txt");
const QString kWaveFormatsFile = QStringLiteral("waveformats.txt");
const QString kReplaceFile = QStringLiteral("replace.txt");

// Empty lines, "#" lines and "//" lines are notes for whoever edits the file. A line that
// starts with a blank is data: only the very first characters decide.
bool isCommentLine(const QString& line) {
    return line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("//"));
}

// The leading number of a text, rounded (halves to even) into 16 bits. A value that does not
// fit leaves the field at 0 and is remembered as an overflow, the way one failing step of a
// read that goes on past failures is.
qint16 numericInt16(const QString& text, ErrorMemory& errors) {
    const double value = platform::roundHalfEven(platform::vbVal(text));
    if (value < -32768.0 || value > 32767.0) {
        errors.remember(engine::kOverflow);
        return 0;
    }
    return static_cast<qint16>(value);
}

// A batch list field: the whole text one number (see toInt16), then within the field's range.
std::optional<qint16> wholeInRange(const QString& text, qint16 low, qint16 high) {
    const auto value = toInt16(text);
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// The item a line of replace.txt holds that is no note: six fields or more, a find text, and
// numbers in range.
std::optional<engine::BatchReplaceItem> batchItemOf(const QString& line) {
    const QStringList fields = line.split(u'/');
    if (fields.size() < 6 || fields[0].isEmpty()) {
        return std::nullopt;
    }
    const auto caseSensitive = wholeInRange(fields[2], 0, 1);
    const auto swapMode = wholeInRange(fields[3], 0, 1);
    const auto start = wholeInRange(fields[4], 0, 999);
    const auto count = wholeInRange(fields[5], 0, 999);
    if (!caseSensitive || !swapMode || !start || !count) {
        return std::nullopt;
    }
    engine::BatchReplaceItem item;
    item.find = fields[0];
    item.replace = fields[1];
    item.caseSensitive = *caseSensitive;
    item.swapMode = *swapMode;
    item.count = *count;
    item.start = *start;
    return item;
}

// The line a save writes for an item it has no line of the file for.
QString batchItemLine(const engine::BatchReplaceItem& item) {
    return QStringList{item.find,
                       item.replace,
                       QString::number(item.caseSensitive),
                       QString::number(item.swapMode),
                       QString::number(item.start),
                       QString::number(item.count)}
        .join(u'/');
}

// Blocked: no file of that name, but something else has the name (a folder, a FIFO, a link
// to neither a file nor anything), which the list is not read from and not written over.
enum class ListFileState { Missing, Read, Failed, TooLarge, Blocked };

struct ListFile {
    ListFileState state = ListFileState::Missing;
    QList<platform::TextLine> lines;
    platform::TextForm form;
    QStringList texts() const {
        QStringList texts;
        texts.reserve(lines.size());
        for (const platform::TextLine& line : lines) {
            texts.append(line.text);
        }
        return texts;
    }
    // There was something to read, and it was not read: the list's emptiness says nothing of
    // what the user keeps there.
    bool unread() const { return state != ListFileState::Missing && state != ListFileState::Read; }
};

struct LocatedListFile {
    QString path;  // empty when no regular file of the name is there
    bool blocked = false;
};

LocatedListFile locateListFile(const QString& folder, const QString& name) {
    const QString base = platform::withTrailingSlash(folder);
    auto entries = platform::fs::readFolder(platform::nativePath(base));
    if (!entries) {
        return {};
    }
    // Several names may differ in case only; the exact one wins, otherwise the first in name
    // order, so the choice does not depend on the order the file system lists them in.
    QString chosen;
    bool blocked = false;
    for (const platform::fs::Entry& entry : entries.value()) {
        const QString entryName = platform::fromNativePath(entry.name);
        if (entryName.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // A list may be a link to a file kept elsewhere: it is read through it (never written).
        if (entry.kind != platform::fs::Kind::File &&
            !(entry.kind == platform::fs::Kind::Other &&
              platform::fs::isFile(platform::nativePath(base) + entry.name))) {
            blocked = true;
            continue;
        }
        if (entryName == name) {
            return {base + entryName, false};
        }
        if (chosen.isEmpty() || entryName < chosen) {
            chosen = entryName;
        }
    }
    if (chosen.isEmpty()) {
        return {QString(), blocked};
    }
    return {base + chosen, false};
}

// The lines of a list file. A file that is there but cannot be read, or is larger than any list
// (which would cost memory and start-up time for nothing), yields no line, and the failure is
// remembered for the loader's report.
ListFile readListFile(const QString& folder, const QString& name, ErrorMemory& errors,
                      platform::TextEncoding encoding = platform::TextEncoding::Utf8) {
    const LocatedListFile located = locateListFile(folder, name);
    const QString& path = located.path;
    if (path.isEmpty()) {
        return {located.blocked ? ListFileState::Blocked : ListFileState::Missing, {}, {}};
    }
    const auto size = platform::fs::fileSize(platform::nativePath(path));
    if (size && size.value() > static_cast<std::uint64_t>(platform::kMaxTextFileBytes)) {
        errors.remember(engine::kPathFileAccessError);
        return {ListFileState::TooLarge, {}, {}};
    }
    platform::TextForm form;
    auto lines = platform::readTextLines(path, encoding, &form);
    if (!lines) {
        errors.remember(engine::kPathFileAccessError);
        return {ListFileState::Failed, {}, {}};
    }
    return {ListFileState::Read, std::move(lines).value(), form};
}

QString signatureLine(const engine::FileSignature& row) {
    return QString::number(row.offset) + u',' + row.search + u',' + row.extension;
}

QStringList defaultFileTypesLines() {
    QStringList lines{
        QStringLiteral("# Quenza Renamer filetype definitions"),
        QStringLiteral("#"),
        QStringLiteral("# Format: Offset,Search,Extension"),
        QStringLiteral(
            "# Offset may be positive or negative (Negative will count from end of file)"),
        QStringLiteral("# Search is the string to look for at the offset"),
        QStringLiteral("# Extension is the default extension for this file type"),
        QString(),
        QString(),
    };
    for (const engine::FileSignature& row : defaultFileSignatures()) {
        lines.append(signatureLine(row));
    }
    return lines;
}

}  // namespace

QString findListFile(const QString& folder, const QString& name) {
    return locateListFile(folder, name).path;
}

QStringList readExceptions(const QString& folder, ErrorMemory& errors, bool* unread,
                           QList<engine::KeptLine>* kept, platform::TextForm* form) {
    QStringList list;
    const ListFile file = readListFile(folder, kExceptionsFile, errors);
    if (unread) {
        *unread = file.unread();
    }
    if (form) {
        *form = file.form;
    }
    if (kept) {
        kept->clear();
    }
    for (const platform::TextLine& line : file.lines) {
        const QString word = engine::trimBlanks(line.text);
        if (!word.isEmpty()) {
            list.append(word);
        } else if (kept) {
            kept->append(engine::KeptLine{list.size(), line.text, line.end});
        }
    }
    if (list.isEmpty()) {
        list.append(QString());
    }
    return list;
}

QList<engine::FileSignature> readFileSignatures(const QString& folder, ErrorMemory& errors) {
    const ListFile file =
        readListFile(folder, kFileTypesFile, errors, platform::TextEncoding::Latin1);
    // Something else in the file's place is no file: the defaults serve, and the attempt to
    // write the default file over it fails and is reported.
    if (file.state == ListFileState::Missing || file.state == ListFileState::Blocked) {
        // Armed anew: only a failure of this write counts from here on.
        errors.arm();
        const auto written =
            platform::writeLines(platform::withTrailingSlash(folder) + kFileTypesFile,
                                 defaultFileTypesLines(), platform::TextEncoding::Latin1);
        if (!written) {
            errors.remember(engine::kPathFileAccessError);
        }
        return defaultFileSignatures();
    }
    if (file.state == ListFileState::TooLarge) {
        // No list is that large: the defaults serve, and the user's file stays as it is.
        return defaultFileSignatures();
    }
    QStringList lines = file.texts();
    // Read byte for byte, the file keeps the byte order mark an editor that saves UTF-8 may
    // have put first: it would make the first row's offset no number, or a note a row.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("\xEF\xBB\xBF"))) {
        lines.first().remove(0, 3);
    }
    QList<engine::FileSignature> list;
    for (const QString& line : std::as_const(lines)) {
        if (isCommentLine(line)) {
            continue;
        }
        engine::FileSignature row;
        const qsizetype c1 = line.indexOf(u',');
        const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(u',', c1 + 1);
        if (c1 >= 0) {
            row.offset = numericInt16(line.left(c1), errors);
        }
        if (c2 >= 0) {
            row.search = line.mid(c1 + 1, c2 - c1 - 1);
        }
        row.extension = line.mid(c2 + 1);
        list.append(row);
    }
    if (list.isEmpty()) {
        list.append(engine::FileSignature{});
    }
    return list;
}

QList<engine::CodecEntry> readCodecs(const QString& folder, ErrorMemory& errors) {
    QList<engine::CodecEntry> list;
    const ListFile file = readListFile(folder, kCodecsFile, errors);
    for (const QString& line : file.texts()) {
        if (isCommentLine(line)) {
            continue;
        }
        const qsizetype tab = line.indexOf(u'\t');
        list.append(engine::CodecEntry{line.left(4), line.mid(tab + 1)});
    }
    if (list.isEmpty()) {
        list.append(engine::CodecEntry{});
    }
    return list;
}

QList<engine::WaveFormatEntry> readWaveFormats(const QString& folder, ErrorMemory& errors) {
    QList<engine::WaveFormatEntry> list;
    const ListFile file = readListFile(folder, kWaveFormatsFile, errors);
    for (const QString& line : file.texts()) {
        if (isCommentLine(line)) {
            continue;
        }
        engine::WaveFormatEntry entry;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0) {
            entry.formatTag = numericInt16(line.left(tab), errors);
        }
        entry.name = line.mid(tab + 1);
        list.append(entry);
    }
    if (list.isEmpty()) {
        list.append(engine::WaveFormatEntry{});
    }
    return list;
}

QList<engine::BatchReplaceItem> readBatchReplace(const QString& folder, ErrorMemory& errors,
                                                 bool* unread, QList<engine::KeptLine>* kept,
                                                 platform::TextForm* form) {
    QList<engine::BatchReplaceItem> list;
    const ListFile file = readListFile(folder, kReplaceFile, errors);
    if (unread) {
        *unread = file.unread();
    }
    if (form) {
        *form = file.form;
    }
    if (kept) {
        kept->clear();
    }
    const auto keep = [&](const platform::TextLine& line) {
        if (kept) {
            kept->append(engine::KeptLine{list.size(), line.text, line.end});
        }
    };
    // Each start names such lines again: a file of many (another text saved under the name)
    // names the first few and counts the rest, so that the log does not grow by the file's
    // size at every start.
    constexpr qsizetype kNamedLines = 10;
    qsizetype skipped = 0;
    const auto skip = [&](const platform::TextLine& line) {
        keep(line);
        if (++skipped > kNamedLines) {
            return;
        }
        engine::logError(QStringLiteral("replace.txt: the line \"%1\" is no batch item (find/"
                                        "replace/0 or 1/0 or 1/start/count, the numbers 0 to "
                                        "999) and is not used; it stays in the file")
                             .arg(line.text));
    };
    for (const platform::TextLine& line : file.lines) {
        if (isCommentLine(line.text)) {
            keep(line);
            continue;
        }
        if (const auto item = batchItemOf(line.text)) {
            list.append(*item);
        } else {
            skip(line);
        }
    }
    if (skipped > kNamedLines) {
        engine::logError(QStringLiteral("replace.txt: %1 more lines are no batch items and are "
                                        "not used; they stay in the file")
                             .arg(skipped - kNamedLines));
    }
    return list;
}

const QList<engine::FileSignature>& defaultFileSignatures() {
    static const QList<engine::FileSignature> rows = [] {
        // Raw bytes, NUL included, one character per byte.
        const auto bytes = [](const char* data, qsizetype size) {
            return QString(QLatin1StringView(data, size));
        };
        const auto text = [](const char* data) { return QString::fromLatin1(data); };
        return QList<engine::FileSignature>{
            // A tar file starts with the name of its first member, which any row at the start
            // could take for a signature ("BMW photos/" for a bitmap): its own mark goes first.
            {258, text("ustar"), text("tar")},
            {1, text("PK"), text("zip")},
            {1, text("GIF"), text("gif")},
            {1, text("MZ"), text("exe")},
            {1, bytes("\xFF\xD8", 2), text("jpg")},
            {1, text("<HTML"), text("html")},
            {1, text("<html"), text("html")},
            {1, text("ID3"), text("mp3")},
            {1, text("BM"), text("bmp")},
            {1, text("II*"), text("tif")},
            {1, text("MM"), text("tif")},
            {1, text("8BPS"), text("psd")},
            {1, text("Rar"), text("rar")},
            {1, bytes("\x60\xEA", 2), text("arj")},
            {1, text("MThd"), text("mid")},
            {1, text("FPBD"), text("agp")},
            {1, bytes("\x30\x26\xB2", 3), text("asf")},
            {1, text("MSCF"), text("cab")},
            {1, text("%!PS-Adobe"), text("ai")},
            {1, bytes("\x89\x50\x4E\x47", 4), text("png")},
            {1, text("FWS"), text("swf")},
            {1, bytes("\x00\x00\x01\xBA", 4), text("mpg")},
            {1, bytes("\x00\x00\x01\xB3", 4), text("mpg")},
            {9, text("CDXA"), text("mpg")},
            {3, text("-l"), text("lzh")},
            {5, text("moov"), text("mov")},
            {5, text("skip"), text("mov")},
            {5, text("free"), text("mov")},
            {5, text("mdat"), text("mov")},
            {5, text("pnot"), text("mov")},
            {9, text("ILBM"), text("iff")},
            {9, text("AVI"), text("avi")},
            {9, text("WAVE"), text("wav")},
            {10, text("ACE"), text("ace")},
            {42, text("EMF"), text("emf")},
            {-128, text("TAG"), text("mp3")},
            {-18, text("TRUEVISION-XFILE"), text("tga")},
            // Formats a user has today, by their published magic numbers, behind the rows above
            // so that those keep answering as they always did.
            {1, text("%PDF-"), text("pdf")},
            {5, text("ftypM4A "), text("m4a")},
            {5, text("ftypM4B "), text("m4b")},
            {5, text("ftypM4V "), text("m4v")},
            {5, text("ftypqt  "), text("mov")},
            {5, text("ftyp3gp"), text("3gp")},
            {5, text("ftypheic"), text("heic")},
            {5, text("ftypavif"), text("avif")},
            {5, text("ftyp"), text("mp4")},
            {1, text("OggS"), text("ogg")},
            {1, text("fLaC"), text("flac")},
            {1, bytes("\x1F\x8B", 2), text("gz")},
            {1, text("BZh"), text("bz2")},
            {1, bytes("\xFD\x37\x7A\x58\x5A\x00", 6), text("xz")},
            {1, bytes("\x37\x7A\xBC\xAF\x27\x1C", 6), text("7z")},
            {9, text("WEBP"), text("webp")},
            // The EBML document type, where a header of one-byte sizes puts it.
            {25, text("webm"), text("webm")},
            {1, bytes("\x1A\x45\xDF\xA3", 4), text("mkv")},
            {1, text("{\\rtf"), text("rtf")},
            {1, text("%!"), text("ps")},
            {1, text("SQLite format 3"), text("sqlite")},
        };
    }();
    return rows;
}

QByteArray defaultFileTypesContent() {
    QByteArray content;
    for (const QString& line : defaultFileTypesLines()) {
        content += line.toLatin1();
        content += "\r\n";
    }
    return content;
}

namespace {

bool readsBack(const QString& field) {
    return !field.contains(u'/') && !field.contains(u'\r') && !field.contains(u'\n');
}

}  // namespace

bool batchItemStorable(const QString& find, const QString& replace) {
    return readsBack(find) && readsBack(replace) && !isCommentLine(find);
}

namespace {

// A list file's lines as a save writes them, and among them the lines that hold no entry, each
// with the number of entries now before it.
struct ListLines {
    QList<platform::TextLine> lines;
    QList<engine::KeptLine> kept;
};

// The lines of a list file: those `lineOf` gives for the items in turn (it may give none for an
// item, returning false), and the lines the file held that were no item. A person's note stays
// with the item it stood above, wherever that item has gone in the list, and once that item is
// removed, above the next item of the file that is left, so that it stands where it stood. The
// lines above the first item stay at the top; those below the last one (or above none that is
// left) follow the last item that came from the file, ahead of the items added since. An item
// is the file's when an equal one stood there (`onFile`, the list as the file held it; `keyOf`
// groups the candidates). A line that ended the file without a line end gets the file's own
// (`fileEnd`) once another line follows it.
template <typename Item, typename KeyOf, typename LineOf>
ListLines withKeptLines(const QList<Item>& items, const QList<Item>& onFile,
                        const QList<engine::KeptLine>& kept, platform::LineEnd fileEnd, KeyOf keyOf,
                        LineOf lineOf) {
    const qsizetype fileCount = onFile.size();
    QHash<QString, QList<qsizetype>> unmatched;
    for (qsizetype j = 0; j < fileCount; ++j) {
        unmatched[keyOf(onFile[j])].append(j);
    }
    // Where each item stood in the file (-1: it is new), and which of the file's are left.
    QList<qsizetype> origin(items.size(), -1);
    QList<bool> left(fileCount, false);
    qsizetype lastFromFile = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto bucket = unmatched.find(keyOf(items[i]));
        if (bucket == unmatched.end()) {
            continue;
        }
        for (qsizetype k = 0; k < bucket->size(); ++k) {
            if (onFile[bucket->at(k)] == items[i]) {
                origin[i] = bucket->takeAt(k);
                left[origin[i]] = true;
                lastFromFile = i;
                break;
            }
        }
    }
    // The first item of the file at or after each index that is left (fileCount: none).
    QList<qsizetype> nextLeft(fileCount + 1, fileCount);
    for (qsizetype j = fileCount - 1; j >= 0; --j) {
        nextLeft[j] = left[j] ? j : nextLeft[j + 1];
    }
    QList<const engine::KeptLine*> head;
    QList<const engine::KeptLine*> tail;
    QList<QList<const engine::KeptLine*>> above(fileCount);
    for (const engine::KeptLine& line : kept) {
        const qsizetype at = std::clamp<qsizetype>(line.itemsBefore, 0, fileCount);
        if (at == 0) {
            head.append(&line);
        } else if (const qsizetype item = nextLeft[at]; item < fileCount) {
            above[item].append(&line);
        } else {
            tail.append(&line);
        }
    }

    ListLines out;
    QList<qsizetype> keptAt;
    const auto put = [&](const QList<const engine::KeptLine*>& lines, qsizetype itemsBefore) {
        for (const engine::KeptLine* line : lines) {
            keptAt.append(out.lines.size());
            out.lines.append(platform::TextLine{line->text, line->end});
            out.kept.append(engine::KeptLine{itemsBefore, line->text, line->end});
        }
    };
    put(head, 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (origin[i] >= 0) {
            put(above[origin[i]], i);
        }
        platform::TextLine line;
        if (lineOf(i, line)) {
            out.lines.append(std::move(line));
        }
        if (i == lastFromFile) {
            put(tail, i + 1);
        }
    }
    if (lastFromFile < 0) {
        put(tail, items.size());
    }
    for (qsizetype i = 0; i + 1 < out.lines.size(); ++i) {
        if (out.lines[i].end == platform::LineEnd::None) {
            out.lines[i].end = fileEnd;
        }
    }
    for (qsizetype k = 0; k < out.kept.size(); ++k) {
        out.kept[k].end = out.lines[keptAt[k]].end;
    }
    return out;
}

// The lines of a list file that hold its entries, by the line a save would write for each: an
// entry nobody changed goes back as the very line it came from (blanks around a word, a number
// written "01", a note in a seventh field of a batch item, its line end), not as a save would
// spell it.
class LinesAsRead {
public:
    void add(const QString& written, const platform::TextLine& line) {
        lines_[written].append(line);
    }
    // The file's line for an entry a save writes as `written`, each line once; else `written`,
    // a line new to the file.
    platform::TextLine take(const QString& written) {
        const auto found = lines_.find(written);
        if (found == lines_.end() || found->isEmpty()) {
            return platform::TextLine{written, std::nullopt};
        }
        return found->takeFirst();
    }

private:
    QHash<QString, QList<platform::TextLine>> lines_;
};

// What the file holds by now: a list is written after it was edited, and the entries that were
// not stay as their lines stand.
LinesAsRead exceptionLinesOnFile(const QString& folder) {
    LinesAsRead lines;
    ErrorMemory unused;
    for (const platform::TextLine& line : readListFile(folder, kExceptionsFile, unused).lines) {
        if (const QString word = engine::trimBlanks(line.text); !word.isEmpty()) {
            lines.add(word, line);
        }
    }
    return lines;
}

LinesAsRead batchLinesOnFile(const QString& folder) {
    LinesAsRead lines;
    ErrorMemory unused;
    for (const platform::TextLine& line : readListFile(folder, kReplaceFile, unused).lines) {
        if (isCommentLine(line.text)) {
            continue;
        }
        if (const auto item = batchItemOf(line.text)) {
            lines.add(batchItemLine(*item), line);
        }
    }
    return lines;
}

// The lines of exceptions.txt: one per element, and the blank lines the file held. The list's
// empty form is its one empty line only where no blank line stands already, so that emptying
// the list and filling it again adds no blank line to the file each time.
ListLines exceptionLines(const engine::TextLists& lists, LinesAsRead asRead) {
    const QStringList& words = lists.exceptionsList;
    const QList<engine::KeptLine>& kept = lists.exceptionsKept;
    const bool emptyForm = words.size() == 1 && words.constFirst().isEmpty();
    return withKeptLines(
        words, lists.exceptionsOnFile.value_or(QStringList()), kept, lists.exceptionsForm.lineEnd,
        [](const QString& word) { return word; },
        [&](qsizetype i, platform::TextLine& line) {
            line = asRead.take(words[i]);
            return !(emptyForm && !kept.isEmpty());
        });
}

// The lines of replace.txt: one per item with a find text that the file can hold, and the
// lines the file held that were no item.
ListLines batchReplaceLines(const engine::TextLists& lists, LinesAsRead asRead) {
    const QList<engine::BatchReplaceItem>& items = lists.batchReplaceList;
    return withKeptLines(
        items, lists.batchReplaceOnFile.value_or(QList<engine::BatchReplaceItem>()),
        lists.batchReplaceKept, lists.batchReplaceForm.lineEnd, batchItemLine,
        [&](qsizetype i, platform::TextLine& line) {
            const engine::BatchReplaceItem& item = items[i];
            if (item.find.isEmpty()) {
                return false;
            }
            // Such an item would come back as another one (or not at all), so it is not
            // written, and the error log says which.
            if (!batchItemStorable(item.find, item.replace)) {
                engine::logError(QStringLiteral("replace.txt: the batch item \"%1\" -> \"%2\" "
                                                "holds \"/\", a line break or a comment start "
                                                "and was not saved")
                                     .arg(item.find, item.replace));
                return false;
            }
            line = asRead.take(batchItemLine(item));
            return true;
        });
}

}  // namespace

bool saveLists(const QString& folder, engine::TextLists& lists) {
    lists.unsaved.clear();
    const auto target = [&](const QString& name) {
        // An existing file whose name differs in case is the one the next start reads.
        const QString found = findListFile(folder, name);
        return found.isEmpty() ? platform::withTrailingSlash(folder) + name : found;
    };
    // A list that could not be read at start stands empty for that reason alone: its file is
    // the user's list and stays as it is. Where that file is a regular file (one too large, or
    // refused), it holds what the program never saw, and a change made to the list that stood
    // empty is not written over it either: the change is said not to be saved. Anything else
    // in its place (a link, a folder, a FIFO) is refused by the write itself, which says why.
    const auto unreadFileThere = [&](const QString& name) {
        const std::string path = platform::nativePath(target(name));
        return !platform::fs::isSymbolicLink(path) &&
               platform::fs::kindOf(path) == platform::fs::Kind::File;
    };
    const auto leftAlone = [&](bool unread, bool changed, const QString& name) {
        return unread && (!changed || unreadFileThere(name));
    };
    bool refused = false;
    const auto leftAsItIs = [&](const QString& name, bool changed) {
        if (!changed) {
            engine::logError(
                QStringLiteral("%1 could not be read at start and is left as it is").arg(name));
            return;
        }
        refused = true;
        lists.unsaved.append(QStringLiteral("\"%1\" could not be read when the program started, "
                                            "and is not written over.")
                                 .arg(target(name)));
        engine::logError(QStringLiteral("%1 could not be read at start and is left as it is; "
                                        "the changes to its list are not saved")
                             .arg(name));
    };
    const auto failed = [] {
        engine::logFailure(engine::kPathFileAccessError,
                           QStringLiteral("Error saving settings lists!"));
        return false;
    };
    // A list nobody changed since its file was read, or written here, is not written: the
    // file keeps its own bytes, line ends and time.
    const bool exceptionsChanged = lists.exceptionsOnFile != lists.exceptionsList;
    const bool batchChanged = lists.batchReplaceOnFile != lists.batchReplaceList;

    if (leftAlone(lists.exceptionsUnread, exceptionsChanged, kExceptionsFile)) {
        leftAsItIs(kExceptionsFile, exceptionsChanged);
    } else if (exceptionsChanged) {
        ListLines lines = exceptionLines(lists, exceptionLinesOnFile(folder));
        const platform::Status status =
            platform::writeLines(target(kExceptionsFile), lines.lines, lists.exceptionsForm);
        if (!status) {
            lists.unsaved.append(platform::fromNativePath(status.reason()));
            // The lists are written in turn: the first failure stops the writing.
            if (batchChanged && !leftAlone(lists.batchReplaceUnread, batchChanged, kReplaceFile)) {
                lists.unsaved.append(
                    QStringLiteral("\"%1\" was not written either.").arg(target(kReplaceFile)));
            }
            return failed();
        }
        lists.exceptionsOnFile = lists.exceptionsList;
        lists.exceptionsKept = std::move(lines.kept);
        lists.exceptionsUnread = false;
    }

    if (leftAlone(lists.batchReplaceUnread, batchChanged, kReplaceFile)) {
        leftAsItIs(kReplaceFile, batchChanged);
    } else if (batchChanged) {
        ListLines lines = batchReplaceLines(lists, batchLinesOnFile(folder));
        const platform::Status status =
            platform::writeLines(target(kReplaceFile), lines.lines, lists.batchReplaceForm);
        if (!status) {
            lists.unsaved.append(platform::fromNativePath(status.reason()));
            return failed();
        }
        lists.batchReplaceOnFile = lists.batchReplaceList;
        lists.batchReplaceKept = std::move(lines.kept);
        lists.batchReplaceUnread = false;
    }
    return !refused;
}

QString batchReplaceCaption(int count) {
    if (count == 1) {
        return QStringLiteral("1 item in batch replace list...");
    }
    return QStringLiteral("%1 items in batch replace list...").arg(count);
}

}  // namespace settings

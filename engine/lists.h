// The lists the settings layer loads from the text files beside the program and the naming
// engine reads. Their shapes follow what the engine's readers expect: the first four hold one
// empty element when the file gave no entry, so "no entry" and "one entry" both end at index 0.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "platform/text/textfile.h"

namespace engine {

// One file-type signature: `search` (one character per byte, Latin-1) at `offset` (1-based,
// negative counts from the end) marks a file of type `extension` (no dot).
struct FileSignature {
    qint16 offset = 0;
    QString search;
    QString extension;
    bool operator==(const FileSignature&) const = default;
};

struct CodecEntry {
    QString fourcc;
    QString name;
    bool operator==(const CodecEntry&) const = default;
};

struct WaveFormatEntry {
    qint16 formatTag = 0;
    QString name;
    bool operator==(const WaveFormatEntry&) const = default;
};

// One batch replacement, applied with findReplace in list order.
struct BatchReplaceItem {
    QString find;
    QString replace;
    qint16 caseSensitive = 0;  // 0 or 1
    qint16 swapMode = 0;       // 0 or 1
    qint16 count = 0;          // 0..999, 0 = every match
    qint16 start = 0;          // 0..999 leading characters left alone
    bool operator==(const BatchReplaceItem&) const = default;
};

// A line of replace.txt that holds no item: a note, a blank line, or a line that does not read
// as an item. `itemsBefore`: how many items stood before it in the file, so it stands above the
// item of that index (below the last one where it is as many as the items); `end`: how the line
// ends there (nothing: the file's own line end).
struct KeptLine {
    qsizetype itemsBefore = 0;
    QString text;
    std::optional<platform::LineEnd> end;
    bool operator==(const KeptLine&) const = default;
};

struct TextLists {
    QStringList exceptionsList{QString()};
    QList<FileSignature> fileSignatures{FileSignature{}};
    QList<CodecEntry> codecList{CodecEntry{}};
    QList<WaveFormatEntry> waveFormatList{WaveFormatEntry{}};
    // The items in order; unlike the others it is simply empty when there are none.
    QList<BatchReplaceItem> batchReplaceList;
    // The two lists the program writes back: set when the file was there but could not be
    // read (too large, unreadable, not a regular file). The list then stands empty only
    // because of that, so its file is never written from it, not even once the list is edited:
    // it holds what the program never saw.
    bool exceptionsUnread = false;
    bool batchReplaceUnread = false;
    // What those two lists were when their files were read, or last written, here. A list
    // equal to it is not written again, so a list nobody changed keeps its file as it is: its
    // bytes, its line ends, its time. None: the list did not come from its file, and is
    // written.
    std::optional<QStringList> exceptionsOnFile;
    std::optional<QList<BatchReplaceItem>> batchReplaceOnFile;
    // The lines of replace.txt that hold no item, in file order. A save of the list puts them
    // back where they stood among the items, so that editing the list loses none of them.
    QList<KeptLine> batchReplaceKept;
    // The blank lines of exceptions.txt, which hold no word, kept the same way.
    QList<KeptLine> exceptionsKept;
    // The form of each file as it was read (byte order mark, line ends), which a save keeps.
    platform::TextForm exceptionsForm;
    platform::TextForm batchReplaceForm;
    // Why the last save left a changed list unwritten: one line per list, naming its file and
    // the reason. Empty when every changed list was written.
    QStringList unsaved;
};

// Whether `text` holds stand-ins for bytes that are not UTF-8 (platform/text/pathcodec.h): a name,
// or a list entry, that is not valid UTF-8.
bool holdsRawBytes(QStringView text);

// What a list entry says. Lists carried over from Windows hold Windows-1252 bytes, which are
// seldom valid UTF-8; such an entry is read with stand-ins for its bytes, so that it goes back
// to its file unchanged, and says what all its bytes say in Windows-1252 (the bytes "caf" E9
// say "café"). An entry that is valid UTF-8 says itself.
QString listEntryText(const QString& entry);

}  // namespace engine

// The five text lists beside the program: exceptions.txt, filetypes.txt, codecs.txt,
// waveformats.txt and replace.txt. Files are found by case-insensitive name in the program
// folder. Readers fill the shapes of engine::TextLists.
#pragma once

#include <QByteArray>
#include <QString>

#include "engine/lists.h"
#include "settings/errormemory.h"

namespace settings {

// The path of the list file `name` in `folder` (ending with "/"), matched without regard to
// letter case (an exact match wins); empty when no regular file of that name is there.
QString findListFile(const QString& folder, const QString& name);

// Each reader starts from the list's empty form; a missing file leaves it so. A file that
// cannot be read keeps what was read so far and remembers the failure in `errors`; so does a
// file larger than platform::kMaxTextFileBytes, which is not read at all. For the two lists
// the program writes back, `unread` tells whether something was there and not read (such a
// file, or a folder, a FIFO or a broken link in its place).
// The blank lines of exceptions.txt go to `kept` when asked for; the file's form to `form`.
QStringList readExceptions(const QString& folder, ErrorMemory& errors, bool* unread = nullptr,
                           QList<engine::KeptLine>* kept = nullptr,
                           platform::TextForm* form = nullptr);
// A missing filetypes.txt gives the default rows, and the default file is written (the
// memory is armed first; a failed write is remembered, and leaves no file in its place). One
// too large gives the default rows too, and is left as it is.
QList<engine::FileSignature> readFileSignatures(const QString& folder, ErrorMemory& errors);
QList<engine::CodecEntry> readCodecs(const QString& folder, ErrorMemory& errors);
QList<engine::WaveFormatEntry> readWaveFormats(const QString& folder, ErrorMemory& errors);
// The lines that hold no item go to `kept` when asked for; each one that is not a note or
// blank (a line with too few fields, no find text or a number out of range) is named in the
// error log, as it does not take part in a run (the first ten; the rest are counted). The
// file's form goes to `form`.
QList<engine::BatchReplaceItem> readBatchReplace(const QString& folder, ErrorMemory& errors,
                                                 bool* unread = nullptr,
                                                 QList<engine::KeptLine>* kept = nullptr,
                                                 platform::TextForm* form = nullptr);

// The 36 default signatures and the exact bytes of the default filetypes.txt.
const QList<engine::FileSignature>& defaultFileSignatures();
QByteArray defaultFileTypesContent();

// Writes exceptions.txt, then replace.txt, from memory, each only when its list differs from
// what its file held when it was read or last written here (and notes what it wrote); each
// with the lines it held that were no item (lists.exceptionsKept, lists.batchReplaceKept)
// beside the items they stood beside, in the form its file had (lists.exceptionsForm,
// lists.batchReplaceForm). An entry the file holds already goes back as the line it stands on
// there, its line end too; a new line takes the file's own line end. The first failure stops the
// writing, appends one "Error saving settings lists!" line to the error log and says in
// lists.unsaved which changed lists were not written and why; returns whether all was written. A
// list marked unread is never written: one line in the error log says so, and changes made to it
// count as not written, in lists.unsaved too.
bool saveLists(const QString& folder, engine::TextLists& lists);

// Whether a batch item with these texts comes back from replace.txt as it went in: "/"
// separates the fields of a line, a line break the items, and a line that starts like a
// comment is passed over. The saver leaves any other item out.
bool batchItemStorable(const QString& find, const QString& replace);

// "1 item in batch replace list..." or "<n> items in batch replace list...".
QString batchReplaceCaption(int count);

}  // namespace settings

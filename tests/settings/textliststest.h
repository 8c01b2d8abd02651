// What the tests of the lists beside the program share: readable failure output for their
// rows and the folder a test's lists stand in.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/lists.h"
#include "engine/log.h"
#include "engine/transforms/caseconvert.h"
#include "platform/text/nativepath.h"
#include "platform/text/textfile.h"
#include "settings/errormemory.h"
#include "settings/external/textlists.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace engine {

// Readable failure output; static so that no other test file's printers collide with these.
static inline std::string visible(const QString& text) {
    // Keeps 0x20 to 0x7E as they are and writes every other UTF-16 unit as "\x" in hex with at
    // least two digits. For example, U+00E9 gives "\xE9" and U+20AC gives "\x20AC". A surrogate
    // pair shows as two units.
    std::string out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[12];
            // A unit is at most 0xFFFF, so at most six characters plus the NUL go into the 12-byte
            // buffer.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}
// gtest finds these printers by argument-dependent lookup, so they must stay in the namespace of
// the types they print.
static inline void PrintTo(const FileSignature& row, std::ostream* os) {
    *os << "{" << row.offset << ", \"" << visible(row.search) << "\", \"" << visible(row.extension)
        << "\"}";
}
static inline void PrintTo(const CodecEntry& entry, std::ostream* os) {
    *os << "{\"" << visible(entry.fourcc) << "\", \"" << visible(entry.name) << "\"}";
}
static inline void PrintTo(const WaveFormatEntry& entry, std::ostream* os) {
    *os << "{" << entry.formatTag << ", \"" << visible(entry.name) << "\"}";
}
static inline void PrintTo(const BatchReplaceItem& item, std::ostream* os) {
    *os << "{\"" << visible(item.find) << "\", \"" << visible(item.replace) << "\", cs "
        << item.caseSensitive << ", swap " << item.swapMode << ", count " << item.count
        << ", start " << item.start << "}";
}

}  // namespace engine

namespace textliststests {

using engine::BatchReplaceItem;
using engine::CodecEntry;
using engine::FileSignature;
using engine::WaveFormatEntry;
using settings::ErrorMemory;
using testsupport::ProgramFolderOverride;
using testsupport::TempDir;

// TempDir::path() has no trailing "/", and the appended one lets a caller add a list's file name
// directly.
inline QString folderOf(const TempDir& dir) {
    return QString::fromStdString(dir.path()) + "/";
}

}  // namespace textliststests

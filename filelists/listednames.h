// A folder's listing as the folder read uses it: every name decoded once into one text, back to
// back, and the order of its entries by name. Made by the read itself, or ahead of it on the
// thread that reads the start folder, so that the window's own thread finds it ready.
#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/filesystem.h"

namespace filelists {

// Whether every unit of a name is ASCII: such a name is folded by its capitals alone.
bool isAsciiName(QStringView name);
// An ASCII unit as QString::toCaseFolded gives it: a capital read as its small letter.
constexpr char16_t foldedAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// How many units two texts of at least `length` units share from their start.
std::size_t sameUnits(const char16_t* a, const char16_t* b, std::size_t length);
// Two texts compared unit by unit (UTF-16 code units as numbers, a text before the longer
// texts it begins), as QString::compare with letter case heeded.
int compareUnits(const char16_t* a, std::size_t aLength, const char16_t* b, std::size_t bLength);

// An entry of a listing: its attributes and where its name stands in the listing's text.
struct ListedName {
    std::uint32_t attributes;
    std::size_t at;
    std::size_t length;
};

struct DecodedListing {
    std::u16string names;
    std::vector<ListedName> entries;  // in the order the folder gave them

    QStringView nameOf(const ListedName& entry) const {
        return QStringView(names.data() + entry.at, static_cast<qsizetype>(entry.length));
    }
    void clear() {
        names.clear();
        entries.clear();
    }
};

// Every entry of `entries`, its name decoded (a path is then made from its folder and its name
// with one allocation, and no name is held as text of its own).
void decodeListing(const std::vector<platform::fs::Entry>& entries, DecodedListing& out);

// Orders entries of a listing by name: letter case folded (QString::toCaseFolded), compared
// unit by unit, and names equal so by the names as they stand. Keeps its room from one listing
// to the next, so a tree of many folders does not allocate it folder by folder.
class NameSorter {
public:
    // Sorts `positions`, indexes into listing.entries.
    void sort(const DecodedListing& listing, std::vector<std::uint32_t>& positions);

private:
    void appendFolded(QStringView name);

    struct Keyed {
        std::uint64_t head;
        std::uint64_t next;
        std::size_t at;
        std::uint32_t length;
        std::uint32_t position;
    };
    std::u16string keys_;
    std::vector<Keyed> keyed_;
};

}  // namespace filelists

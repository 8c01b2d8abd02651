#include "filelists/listednames.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/process/stretches.h"
#include "platform/text/pathcodec.h"

namespace filelists {

namespace {

// The four units of a text from `from` on as one number that orders as compareUnits does: the
// first unit highest, a unit past the end as 0, which no name holds (a name is never cut by a
// NUL).
std::uint64_t headOf(const char16_t* text, std::size_t length, std::size_t from) {
    std::uint64_t head = 0;
    for (std::size_t i = from; i < from + 4; ++i) {
        head = (head << 16) | (i < length ? text[i] : 0U);
    }
    return head;
}

// A long listing is sorted in parts on a few threads at once and the parts are merged, two at a
// time, on threads too: the start folder's listing is often what the window waits for, and one
// thread takes several milliseconds over tens of thousands of names. The order is the one a
// single sort gives, as no two entries of a listing are equal.
constexpr std::size_t kSortedPerPart = 4096;
constexpr std::size_t kMostSortParts = 4;

template <typename Iterator, typename Less>
void sortInParts(Iterator begin, Iterator end, const Less& less) {
    const auto size = static_cast<std::size_t>(end - begin);
    std::size_t parts = 1;
    while (2 * parts <= kMostSortParts && 2 * parts <= platform::coreCount() &&
           size >= 2 * parts * kSortedPerPart) {
        parts *= 2;
    }
    if (parts == 1) {
        std::sort(begin, end, less);
        return;
    }
    const auto bound = [&](std::size_t part) {
        return begin + static_cast<std::ptrdiff_t>(size * part / parts);
    };
    platform::forEachPart(parts,
                          [&](std::size_t part) { std::sort(bound(part), bound(part + 1), less); });
    for (std::size_t width = 1; width < parts; width *= 2) {
        platform::forEachPart(parts / (2 * width), [&](std::size_t pair) {
            const std::size_t first = 2 * width * pair;
            std::inplace_merge(bound(first), bound(first + width), bound(first + 2 * width), less);
        });
    }
}

}  // namespace

// Looked at four units at a time while they agree.
std::size_t sameUnits(const char16_t* a, const char16_t* b, std::size_t length) {
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        std::uint64_t wordA = 0;
        std::uint64_t wordB = 0;
        std::memcpy(&wordA, a + i, sizeof wordA);
        std::memcpy(&wordB, b + i, sizeof wordB);
        if (wordA != wordB) {
            break;
        }
    }
    while (i < length && a[i] == b[i]) {
        ++i;
    }
    return i;
}

int compareUnits(const char16_t* a, std::size_t aLength, const char16_t* b, std::size_t bLength) {
    const std::size_t shorter = std::min(aLength, bLength);
    const std::size_t same = sameUnits(a, b, shorter);
    if (same < shorter) {
        return a[same] < b[same] ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

void decodeListing(const std::vector<platform::fs::Entry>& entries, DecodedListing& out) {
    out.clear();
    std::size_t bytes = 0;
    for (const platform::fs::Entry& entry : entries) {
        bytes += entry.name.size();
    }
    // No name decodes to more units than it has bytes.
    out.names.resize(bytes);
    out.entries.reserve(entries.size());
    std::size_t at = 0;
    for (const platform::fs::Entry& entry : entries) {
        const std::size_t length = platform::decodePathBytesInto(entry.name, out.names.data() + at);
        out.entries.push_back(ListedName{entry.attributes, at, length});
        at += length;
    }
    out.names.resize(at);
}

// The folded names are made once, back to back in one buffer; an ASCII name (nearly every one)
// is folded here without asking Qt. The beginning every key shares is passed over, and the next
// eight units of a key, held as two numbers, settle most comparisons without reading the
// buffer.
void NameSorter::sort(const DecodedListing& listing, std::vector<std::uint32_t>& positions) {
    if (positions.size() < 2) {
        return;
    }
    keyed_.clear();
    keyed_.reserve(positions.size());
    keys_.clear();
    keys_.reserve(listing.names.size());
    for (const std::uint32_t position : positions) {
        const std::size_t at = keys_.size();
        appendFolded(listing.nameOf(listing.entries[position]));
        keyed_.push_back(Keyed{0, 0, at, static_cast<std::uint32_t>(keys_.size() - at), position});
    }
    const char16_t* keys = keys_.data();
    std::size_t shared = keyed_.front().length;
    for (const Keyed& keyed : keyed_) {
        shared = std::min(shared, sameUnits(keys + keyed_.front().at, keys + keyed.at,
                                            std::min<std::size_t>(shared, keyed.length)));
    }
    for (Keyed& keyed : keyed_) {
        keyed.head = headOf(keys + keyed.at, keyed.length, shared);
        keyed.next = headOf(keys + keyed.at, keyed.length, shared + 4);
    }
    // Keys whose eight units agree are equal there, and either both go on or both end.
    const std::size_t read = shared + 8;
    sortInParts(keyed_.begin(), keyed_.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        if (a.next != b.next) {
            return a.next < b.next;
        }
        const std::size_t fromA = std::min<std::size_t>(read, a.length);
        const std::size_t fromB = std::min<std::size_t>(read, b.length);
        const int folded = compareUnits(keys + a.at + fromA, a.length - fromA, keys + b.at + fromB,
                                        b.length - fromB);
        if (folded != 0) {
            return folded < 0;
        }
        const QStringView nameA = listing.nameOf(listing.entries[a.position]);
        const QStringView nameB = listing.nameOf(listing.entries[b.position]);
        return compareUnits(nameA.utf16(), static_cast<std::size_t>(nameA.size()), nameB.utf16(),
                            static_cast<std::size_t>(nameB.size())) < 0;
    });
    for (std::size_t i = 0; i < keyed_.size(); ++i) {
        positions[i] = keyed_[i].position;
    }
}

bool isAsciiName(QStringView name) {
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

void NameSorter::appendFolded(QStringView name) {
    if (!isAsciiName(name)) {
        const QString folded = name.toString().toCaseFolded();
        keys_.append(reinterpret_cast<const char16_t*>(folded.utf16()),
                     static_cast<std::size_t>(folded.size()));
        return;
    }
    const std::size_t at = keys_.size();
    keys_.resize(at + static_cast<std::size_t>(name.size()));
    char16_t* out = keys_.data() + at;
    for (const QChar c : name) {
        *out++ = foldedAscii(c.unicode());
    }
}

}  // namespace filelists

// A folder's listing in name order: letter case folded first, then the names as they stand,
// whatever the listing's length (a long one is sorted in parts on several threads).
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "filelists/listednames.h"
#include "platform/files/filesystem.h"

namespace {

using filelists::DecodedListing;

// Names that share long beginnings, differ only in letter case, fold to more than one unit
// ("ß"), are not UTF-8 (a lone byte) or lie beyond U+FFFF, each with a number of its own so that
// every name of the listing differs.
std::vector<platform::fs::Entry> listingOf(std::size_t count) {
    const std::string shapes[] = {"file",
                                  "FILE",
                                  "File",
                                  "a long beginning that every name of this kind shares ",
                                  "A LONG BEGINNING THAT EVERY NAME OF THIS KIND SHARES ",
                                  "\xC3\x89t\xC3\xA9 ",
                                  "\xC3\xA9t\xC3\xA9 ",
                                  "Stra\xC3\x9F\x65",
                                  "STRASSE",
                                  "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
                                  "bad \xFF byte",
                                  "\xF0\x9F\x98\x80 face",
                                  "\xEE\x80\x80 private",
                                  "~tilde",
                                  "_under"};
    std::vector<platform::fs::Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        platform::fs::Entry entry;
        entry.name = shapes[i % std::size(shapes)] + std::to_string(i / std::size(shapes));
        if (i % 7 == 0) {
            entry.name += ".TXT";
        } else if (i % 3 == 0) {
            entry.name += ".txt";
        }
        entries.push_back(std::move(entry));
    }
    std::shuffle(entries.begin(), entries.end(), std::mt19937(20261212));
    return entries;
}

// The order as QString gives it, one name at a time.
std::vector<std::uint32_t> expectedOrder(const DecodedListing& listing) {
    std::vector<QString> names;
    std::vector<QString> folded;
    for (const filelists::ListedName& entry : listing.entries) {
        names.push_back(listing.nameOf(entry).toString());
        folded.push_back(names.back().toCaseFolded());
    }
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byFolded = QString::compare(folded[a], folded[b], Qt::CaseSensitive);
        return byFolded != 0 ? byFolded < 0
                             : QString::compare(names[a], names[b], Qt::CaseSensitive) < 0;
    });
    return order;
}

TEST(NameSorter, PutsListingsOfEveryLengthInTheOrderOfTheirFoldedNames) {
    // Short listings are sorted at once; long ones in two or four parts, of unequal sizes too.
    for (const std::size_t count : {std::size_t{2}, std::size_t{300}, std::size_t{8191},
                                    std::size_t{8192}, std::size_t{16385}, std::size_t{30011}}) {
        SCOPED_TRACE(count);
        DecodedListing listing;
        filelists::decodeListing(listingOf(count), listing);
        std::vector<std::uint32_t> order(listing.entries.size());
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        filelists::NameSorter sorter;
        sorter.sort(listing, order);
        EXPECT_EQ(order, expectedOrder(listing));
        // The same sorter again, with its room kept from the listing before.
        std::reverse(order.begin(), order.end());
        sorter.sort(listing, order);
        EXPECT_EQ(order, expectedOrder(listing));
    }
}

}  // namespace

// The chosen folder's listing read ahead: a start that names its folder reads it on a thread
// of its own while the application starts and the window is built, and the first read of that
// folder takes the listing, with the handle it was read through, instead of reading again,
// when nothing in the folder can have changed since. The read ahead is then the read: the
// folder it listed is the one the read names and a run acts in, whatever its path leads to by
// now.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filelists/listednames.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderhandle.h"
#include "platform/process/stretches.h"

namespace filelists {

class ListingAhead {
public:
    // Starts reading the folder `native` (its path as bytes, ending in "/") with `detail`.
    ListingAhead(std::string native, platform::fs::FolderDetail detail);
    // Waits for the read.
    ~ListingAhead();
    ListingAhead(const ListingAhead&) = delete;
    ListingAhead& operator=(const ListingAhead&) = delete;

    // Waits for the read (take waits by itself).
    void finish();

    struct Listing {
        platform::fs::FolderHandle folder;  // the handle the entries were read through
        std::vector<platform::fs::Entry> entries;
        // The same entries with their names decoded, and their positions in name order
        // (NameSorter): the read's work on the listing, done on the thread that read it.
        DecodedListing names;
        std::vector<std::uint32_t> order;
    };
    // The listing, once, for a read of `native` with `detail`: only when its folder's
    // modification time was settled before the read ahead began (in an earlier tick of the
    // clock that stamps it, so that any change since has moved it) and has not moved since.
    // Nothing otherwise, and the read reads the folder itself. Waits for a read still going.
    std::optional<Listing> take(const std::string& native, platform::fs::FolderDetail detail);

private:
    void read();

    const std::string native_;
    const platform::fs::FolderDetail detail_;
    // Filled by the read, looked at after it ended.
    std::optional<platform::fs::FolderHandle> folder_;
    struct timespec modified_ {};
    std::vector<platform::fs::Entry> entries_;
    DecodedListing names_;
    std::vector<std::uint32_t> order_;
    // The read on its helper thread; last, so that it has ended before anything it fills goes.
    platform::HelperTeam team_;
};

}  // namespace filelists

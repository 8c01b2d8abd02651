#include "filelists/listingahead.h"

#include <time.h>

#include <numeric>
#include <utility>

#include "platform/process/stretches.h"

namespace filelists {

namespace fs = platform::fs;

namespace {

// The longest a file system's time stamp stands for: FAT keeps a change time to two seconds.
constexpr time_t kCoarsestStampSeconds = 2;

}  // namespace

ListingAhead::ListingAhead(std::string native, fs::FolderDetail detail)
    : native_(std::move(native)), detail_(detail) {
    // On a helper thread shared with the work that follows (platform/process/stretches.h):
    // what the read leaves behind stays with a thread that works on the same rows next.
    try {
        team_.start([this] {
            try {
                read();
            } catch (...) {
                // Nothing to take: the read reads the folder itself and meets the failure.
                folder_.reset();
            }
        });
    } catch (...) {
        // No thread to be had: the read reads the folder itself.
    }
}

ListingAhead::~ListingAhead() {
    finish();
}

void ListingAhead::finish() {
    team_.wait();
}

void ListingAhead::read() {
    // Every failure leaves nothing to take; the read that follows meets it again and tells
    // it. Nothing here is logged or shown.
    auto opened = fs::openToList(native_);
    if (!opened) {
        return;
    }
    fs::FolderHandle folder = std::move(opened).value();
    struct stat look {};
    struct timespec now {};
    if (::fstat(folder.fd(), &look) != 0 || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) {
        return;
    }
    // Changed in the present tick of the clock that stamps it, a change to come might not move
    // the time. That tick is the file system's own: whole seconds on some, two on FAT, so a
    // stamp counts as settled only once the coarsest of them has passed.
    const struct timespec& modified = look.st_mtim;
    if (modified.tv_sec > now.tv_sec - kCoarsestStampSeconds ||
        (modified.tv_sec == now.tv_sec - kCoarsestStampSeconds &&
         modified.tv_nsec >= now.tv_nsec)) {
        return;
    }
    auto entries = fs::readFolderAt(folder.fd(), native_, detail_);
    if (!entries) {
        return;
    }
    entries_ = std::move(entries).value();
    decodeListing(entries_, names_);
    order_.resize(names_.entries.size());
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    NameSorter().sort(names_, order_);
    modified_ = modified;
    folder_.emplace(std::move(folder));
}

std::optional<ListingAhead::Listing> ListingAhead::take(const std::string& native,
                                                        fs::FolderDetail detail) {
    finish();
    if (!folder_ || native != native_ || detail != detail_) {
        return std::nullopt;
    }
    std::optional<fs::FolderHandle> folder = std::move(folder_);
    folder_.reset();
    struct stat now {};
    if (::fstat(folder->fd(), &now) != 0 || now.st_mtim.tv_sec != modified_.tv_sec ||
        now.st_mtim.tv_nsec != modified_.tv_nsec) {
        return std::nullopt;
    }
    return Listing{std::move(*folder), std::move(entries_), std::move(names_), std::move(order_)};
}

}  // namespace filelists

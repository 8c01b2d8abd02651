#include "filelists/listingahead.h"

#include <numeric>
#include <utility>

#include "platform/process/stretches.h"

namespace filelists {

namespace fs = platform::fs;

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
    // Changed in the present tick of the clock that stamps it, a change to come might not move
    // the time.
    if (::fstat(folder.fd(), &look) != 0 || !fs::stampSettled(look.st_mtim)) {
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
    modified_ = look.st_mtim;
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

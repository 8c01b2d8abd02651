// File system services that stand in for the Windows ones the program was designed around.
// Free of Qt so that the tag library can use them too. Paths are native byte strings (UTF-8 on
// every system we support); "/" is the separator. No function throws: each reports success or
// a failure with a reason.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/files/dosattrib.h"
#include "platform/files/entryid.h"
#include "platform/files/entrykind.h"
#include "platform/result.h"
#include "platform/text/basename.h"

namespace platform::fs {

struct Entry {
    std::string name;  // just the name, never "." or ".."
    Kind kind = Kind::Other;
    std::uint32_t attributes = 0;  // DOS bits, Directory included for folders
    std::uint64_t size = 0;        // bytes; 0 for folders
    struct timespec modified {};
};

// How much a folder read learns of each entry. `Full`: everything Entry holds. `Kinds`: what
// each entry is and its attributes, but no size, no time and no read-only bit of a file (that
// lives in its permissions): the entry's type as the folder records it spares looking at the
// entry itself, so such a read costs one system call per entry (its stored value) instead of
// two. For reads that only sort entries by kind and by the hidden and system bits.
// `Listing`: what the listing itself tells, what each entry is and whether its name hides it,
// and no stored value (no stored Hidden, System or Archive bit, no folder's read-only bit):
// where the folder records each entry's type it costs one system call for the whole folder,
// not one per entry. For reads that let hidden and system entries through alike.
enum class FolderDetail { Full, Kinds, Listing };

// Every entry of one folder except "." and "..", in no particular order. A symbolic link is
// never followed: it is an entry of Kind::Other (whatever it points to, a folder included),
// with no size, hidden when its name begins with ".".
Result<std::vector<Entry>> readFolder(const std::string& folder,
                                      FolderDetail detail = FolderDetail::Full);
// The same for a folder already open (a directory handle); `folder` is its path, for the
// reasons of failures.
Result<std::vector<Entry>> readFolderAt(int folderFd, const std::string& folder,
                                        FolderDetail detail = FolderDetail::Full);

// One entry of a folder already open (any handle that names the folder, O_PATH too; AT_FDCWD
// with `folder` empty and a path for `name`), as a read of the whole folder gives it: the
// entry itself, never what a link points to. Two system calls: a look and its stored value.
// `folder` is its path ending with "/", for the reason of a failure.
Result<Entry> examineAt(int folderFd, const std::string& folder, const std::string& name);

// What a path is (following links). Missing also for a path that cannot be examined.
Kind kindOf(const std::string& path);
// Whether the entry at `path` is itself a symbolic link (dangling or not).
bool isSymbolicLink(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
bool isFile(const std::string& path);  // a regular file
Result<std::uint64_t> fileSize(const std::string& path);

// Attributes ------------------------------------------------------------------------------
// Read-only on a file is "no write permission bit at all"; hidden is "name begins with '.'"
// or the stored hidden bit; system, archive and a directory's read-only come from
// user.DOSATTRIB. Where the file system keeps no extended attributes those read as clear.
// A symbolic link is read as itself (hidden by its name only), never through to its target.
Result<std::uint32_t> attributes(const std::string& path);
// Sets ReadOnly, Hidden, System and Archive as given (Directory is ignored). Fails with a
// reason when the file system cannot store the bits; permissions of a directory never change.
// Linux keeps neither permissions nor user attributes on a symbolic link, and the target is
// not the link's to change: a change asked of a link fails with that reason, touching nothing.
// With `dropStoredValue` (putting back an item that had no stored value before a change made
// one), a stored value that the bits asked for no longer need is removed instead of rewritten.
Status setAttributes(const std::string& path, std::uint32_t attributes,
                     bool dropStoredValue = false);
// Whether the entry itself (never a link's target) carries user.DOSATTRIB.
bool hasStoredAttributes(const std::string& path);
// Sets the permission bits (07777) of the entry itself; a symbolic link is refused, touching
// neither it nor its target.
Status setPermissions(const std::string& path, unsigned mode);

// The entry `name` inside an open folder (a handle that platform/files/folderhandle.h walked, or
// AT_FDCWD with a path), read once and never followed. `folderPath`, where given, is the path
// of that folder as the caller knows it, ending with "/": a failure's reason then names the
// entry by its whole path (as the path forms do), not by its name alone.
struct EntryState {
    Kind kind = Kind::Missing;  // Kind::Other for a link
    bool link = false;
    unsigned mode = 0;             // permission bits (07777)
    std::uint32_t attributes = 0;  // as attributes() reads them
    bool hasStoredAttributes = false;
    std::string storedValue;  // the stored value's exact bytes, when there is one
    EntryId id;
    unsigned links = 0;  // how many names the entry has (a folder counts its sub-folders too)
};
Result<EntryState> entryStateAt(int folder, const std::string& name,
                                std::string_view folderPath = {});
// setAttributes and setPermissions on the entry `name` inside an open folder: the entry is
// opened once without following it and changed through that handle, so neither a folder on
// the way nor the entry itself swapped for a link can redirect the change.
Status setAttributesAt(int folder, const std::string& name, std::uint32_t attributes,
                       bool dropStoredValue = false, std::string_view folderPath = {});
Status setPermissionsAt(int folder, const std::string& name, unsigned mode,
                        std::string_view folderPath = {});
// Puts an entry back as a change found it: the stored value exactly as `storedValue` holds it
// (none: a value there goes) and, when `mode` is given, the write bits of `mode` (a change
// touches no other permission bit, so the others stay as the entry has them now). Only the
// entry `expected` (when known) is changed, never a symbolic link nor what took the name since:
// those fail with a reason, untouched. A step that fails leaves the entry as it was.
// `folderPath` as for entryStateAt.
Status restoreEntryAt(int folder, const std::string& name, EntryId expected,
                      const std::optional<std::string>& storedValue, std::optional<unsigned> mode,
                      std::string_view folderPath = {});
// A look and a change in one: the entry is opened once, its state (as entryStateAt reads it)
// handed to `decide`, and the bits `decide` answers set through that same handle (as
// setAttributesAt sets them); no answer changes nothing. `before` fails when the entry could
// not be examined or its stored value could not be read (`decide` is then not asked), and
// `written` holds the change's outcome.
struct AttributeChange {
    Result<EntryState> before = Status::failure("not examined");
    Status written = Status::success();
    // After a change written, the entry's identity as the change left it, read through the
    // same handle: a file system may give an entry a new one when it changes it (an overlay
    // file system copies it to its upper layer, with a new birth time), and the undo compares
    // the entry with what the run left.
    EntryId after{};
};
// What decides the bits a change sets: the caller's own function object, called in place
// while changeAttributesAt runs. A run asks it for every entry, and a std::function made of a
// lambda that holds a few references took an allocation each time.
class AttributeDecider {
public:
    template <class Decide>
    requires(!std::is_same_v<std::remove_cvref_t<Decide>, AttributeDecider> &&
             std::is_invocable_v<const Decide&, const EntryState&>)
        AttributeDecider(const Decide& decide)  // NOLINT(google-explicit-constructor)
        : decide_(&decide), call_([](const void* decide, const EntryState& state) {
              return std::optional<std::uint32_t>((*static_cast<const Decide*>(decide))(state));
          }) {}
    std::optional<std::uint32_t> operator()(const EntryState& state) const {
        return call_(decide_, state);
    }

private:
    const void* decide_;
    std::optional<std::uint32_t> (*call_)(const void*, const EntryState&);
};
// Without `handleBefore`, the state handed to `decide` has no file handle in its identity (one
// call fewer): for a caller that compares it with nothing and journals `after`. With
// `idsKept` (the folder's file system keeps an entry's identity through the change, as
// FolderHandle::keepsEntryIds tells), `after` takes the numbers and birth time of the look
// before the change and only its file handle is read after it.
AttributeChange changeAttributesAt(int folder, const std::string& name,
                                   const AttributeDecider& decide, std::string_view folderPath = {},
                                   bool handleBefore = true, bool idsKept = false);

// File times -------------------------------------------------------------------------------
struct FileTimes {
    struct timespec created {};  // birth time; zero when the file system does not record it
    struct timespec accessed {};
    struct timespec modified {};
    bool hasCreated = false;
};
Result<FileTimes> fileTimes(const std::string& path);
// The times of the entry itself together with what it is, in one look: a symbolic link is
// `isLink` (its own times; its target is never looked at), anything else has its Kind. Fails
// when the entry cannot be examined (it is missing, or a folder on the way cannot be searched).
struct EntryTimes {
    FileTimes times;
    Kind kind = Kind::Missing;
    bool isLink = false;
    EntryId id;
    unsigned links = 0;  // how many names the entry has
};
Result<EntryTimes> entryTimes(const std::string& path);
// Whether a change time read now stands for every change to come: Linux stamps a change with
// its coarse real-time clock, so a change in the present tick of it may leave the time as it
// is. A file system that keeps coarser times (whole seconds, two on FAT, hundredths on exFAT;
// their stamps have no finer part) stands only once the coarsest of them has passed. False
// where the clock cannot be read.
bool stampSettled(const struct timespec& stamp);
// Each pointer that is null leaves that time exactly as it is. Linux cannot set a birth time:
// a non-null `created` makes the call fail with a reason, after the other times were set.
Status setFileTimes(const std::string& path, const struct timespec* created,
                    const struct timespec* accessed, const struct timespec* modified);
// The same for the entry `name` inside an open folder; a link's own times, never its target's.
// `folderPath` as for entryStateAt.
Result<FileTimes> fileTimesAt(int folder, const std::string& name,
                              std::string_view folderPath = {});
// Without `withHandle`, the identity lacks the file handle (one call fewer), for a caller that
// reads the identity again once it has changed the entry.
Result<EntryTimes> entryTimesAt(int folder, const std::string& name,
                                std::string_view folderPath = {}, bool withHandle = true);
Status setFileTimesAt(int folder, const std::string& name, const struct timespec* created,
                      const struct timespec* accessed, const struct timespec* modified,
                      std::string_view folderPath = {});
// Puts the accessed and modified times (null pointers leave them) of the entry `name` back,
// only when it is still the entry `expected`: a file or the very link the change gave its own
// times (unknown: only a regular file). Whatever took the name since is left as it is and `written`
// says why. `before` holds what was found there (fails when nothing could be examined).
struct TimesRestore {
    Result<EntryTimes> before = Status::failure("not examined");
    bool sameEntry = false;  // what was found is the entry expected, and was acted on
    Status written = Status::success();
};
TimesRestore restoreTimesAt(int folder, const std::string& name, EntryId expected,
                            const struct timespec* accessed, const struct timespec* modified,
                            std::string_view folderPath = {});

// Changes ------------------------------------------------------------------------------
// Renames a file or folder and never replaces anything that exists at `to`. A change of case
// alone works on case-insensitive file systems too. `to`'s name may not hold NUL; both paths
// must be absolute or both relative to the current folder.
Status renameNoReplace(const std::string& from, const std::string& to);
// The same with each name taken inside an open folder (a directory handle, or AT_FDCWD):
// a folder swapped for a link after it was opened cannot redirect the rename.
// platform/files/folderhandle.h walks to such handles.
// `fromFolderPath` and `toFolderPath`, where given, are the two folders' paths as the caller
// knows them (ending with "/"), so that a failure names both entries by their whole paths.
Status renameNoReplaceAt(int fromFolder, const std::string& from, int toFolder,
                         const std::string& to, std::string_view fromFolderPath = {},
                         std::string_view toFolderPath = {});
// Creates one folder (its parent must exist) or removes one empty folder; never recursive.
Status makeDirectory(const std::string& path);
Status removeDirectory(const std::string& path);

// Reading ------------------------------------------------------------------------------
// An open regular file for reading. Opening refuses FIFOs, devices, sockets and folders
// before any blocking open, so reading never hangs on a named pipe. One object is read by one
// thread at a time: reads keep what they read.
class ReadFile {
public:
    static Result<ReadFile> open(const std::string& path);
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();

    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes at `offset` (0-based); fewer near the end, none past it. A read
    // that lies wholly inside the last small read from the file is answered from memory: the
    // readers look at a window and then at pieces of it (a frame header, then the bytes behind
    // it).
    Result<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) const;
    // Reads the first `count` bytes (fewer in a shorter file) once and answers later reads that
    // lie wholly inside them from memory: for readers that take a file's start in many small
    // pieces. A failed read keeps nothing, and every read then goes to the file.
    void keepHead(std::size_t count);

private:
    ReadFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    Result<std::size_t> readFromFile(std::uint64_t offset, void* buffer, std::size_t count) const;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string head_;
    mutable std::string last_;
    mutable std::uint64_t lastAt_ = 0;
};

// Whole content of a regular file, for small text files.
Result<std::string> readWholeFile(const std::string& path);

}  // namespace platform::fs

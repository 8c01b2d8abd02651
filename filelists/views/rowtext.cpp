#include "filelists/views/rowtext.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/namescope.h"
#include "filelists/listednames.h"
#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/process/stretches.h"
#include "platform/text/localetext.h"
#include "platform/text/nativepath.h"

namespace filelists {

QString sizeKey(std::uint64_t bytes) {
    return QStringLiteral("%1").arg(bytes, kSizeKeyWidth, 10, QLatin1Char('0'));
}

QString attributeLetters(std::uint32_t attributes) {
    using namespace platform::fs;
    QString text(4, QLatin1Char('-'));
    if ((attributes & ReadOnly) != 0) {
        text[0] = QLatin1Char('R');
    }
    if ((attributes & Hidden) != 0) {
        text[1] = QLatin1Char('H');
    }
    if ((attributes & System) != 0) {
        text[2] = QLatin1Char('S');
    }
    if ((attributes & Archive) != 0) {
        text[3] = QLatin1Char('A');
    }
    return text;
}

QString attributeText(std::uint32_t attributes) {
    return u'[' + attributeLetters(attributes) + u']';
}

QString changeDateText(const QDateTime& modified) {
    return platform::dateTimeText(modified.toLocalTime());
}

QString extensionText(const QString& name) {
    return engine::splitExtension(name).extension;
}

QString typeText(bool isDirectory) {
    return isDirectory ? QStringLiteral("Dir") : QStringLiteral("File");
}

QStringView folderPart(const QString& fullPath) {
    return QStringView(fullPath).left(fullPath.lastIndexOf(u'/') + 1);
}

PathParts splitPath(const QString& fullPath) {
    const QStringView folder = folderPart(fullPath);
    const qsizetype slash = folder.size() - 1;
    // Paths come folder by folder: the rows, the run and the undo split tens of thousands of
    // paths of one folder, which then share one copy of its text instead of one copy each.
    thread_local QString lastFolder;
    if (folder != lastFolder) {
        lastFolder = folder.toString();
    }
    return {lastFolder, fullPath.mid(slash + 1)};
}

QList<qsizetype> nameOrder(const QStringList& names) {
    return nameOrder(names.size(), [&names](qsizetype i) -> const QString& { return names.at(i); });
}

namespace {

constexpr std::size_t kNamesPerThread = 4096;
constexpr unsigned kMostThreads = 8;

// In the C locale a collator's key is a name's UTF-8, while compare() looks at its UTF-16
// units, which put a character beyond U+FFFF before one from U+E000 on: a name holding either
// is left to the keys there.
bool unitsMayOrderApart(const QString& name) {
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() >= 0xD800; });
}

// Two ASCII names as the C locale's collator orders their folded texts: unit by unit with
// capitals read as small letters. Compared in place, a large folder in order is confirmed
// without a folded copy of every name.
int compareAsciiFolded(QStringView a, QStringView b) {
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t x = foldedAscii(a[i].unicode());
        const char16_t y = foldedAscii(b[i].unicode());
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Whether the names stand in ascending order already, as the read hands most folders over:
// each name is compared with the one before it in place, with no key made or kept, by a few
// threads at once; the first pair out of order (or that only keys can settle) ends every
// thread's look.
bool alreadyInOrder(qsizetype total, const std::function<const QString&(qsizetype)>& nameAt,
                    const QLocale& locale) {
    const bool cLocale = locale.language() == QLocale::C;
    std::atomic<bool> settled{false};
    const std::size_t parts =
        platform::stretchCount(static_cast<std::size_t>(total), kNamesPerThread, kMostThreads);
    platform::forEachPart(parts, [&](std::size_t part) {
        const auto bound = [&](std::size_t p) {
            return static_cast<qsizetype>(static_cast<std::size_t>(total) * p / parts);
        };
        const qsizetype from = std::max<qsizetype>(1, bound(part));
        const qsizetype to = bound(part + 1);
        if (from >= to) {
            return;
        }
        QCollator collator{locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const QString* previousName = &nameAt(from - 1);
        bool previousAscii = cLocale && isAsciiName(*previousName);
        // The folded text of the name before, made only where the collator compares it.
        QString previous;
        bool previousFolded = false;
        bool keysOnly = false;
        for (qsizetype i = from; i < to && !keysOnly; ++i) {
            if (settled.load(std::memory_order_relaxed)) {
                return;
            }
            const QString& name = nameAt(i);
            const bool ascii = cLocale && isAsciiName(name);
            if (previousAscii && ascii) {
                keysOnly = compareAsciiFolded(*previousName, name) > 0;
            } else {
                if (!previousFolded) {
                    previous = previousName->toCaseFolded();
                }
                QString current = name.toCaseFolded();
                keysOnly =
                    (cLocale && (unitsMayOrderApart(previous) || unitsMayOrderApart(current))) ||
                    collator.compare(previous, current) > 0;
                previous = std::move(current);
            }
            previousFolded = !(previousAscii && ascii);
            previousName = &name;
            previousAscii = ascii;
        }
        if (keysOnly) {
            settled.store(true, std::memory_order_relaxed);
        }
    });
    return !settled.load();
}

}  // namespace

QList<qsizetype> nameOrder(qsizetype total,
                           const std::function<const QString&(qsizetype)>& nameAt) {
    // A list in order keeps it. Otherwise one key per name, so the sort compares keys instead
    // of collating the texts again on every comparison. Making the keys is most of the work; a
    // long list has them made by a few threads at once, each with a collator of its own.
    const QLocale locale;
    if (alreadyInOrder(total, nameAt, locale)) {
        QList<qsizetype> order(total);
        std::iota(order.begin(), order.end(), qsizetype{0});
        return order;
    }
    const auto makeKeys = [&](qsizetype from, qsizetype to, std::vector<QCollatorSortKey>& out) {
        QCollator collator{locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        out.reserve(static_cast<std::size_t>(to - from));
        // Folded first: the collation of the C and POSIX locales heeds letter case whatever
        // it is told, and the order must ignore case in every locale, as the tree's does.
        for (qsizetype i = from; i < to; ++i) {
            out.push_back(collator.sortKey(nameAt(i).toCaseFolded()));
        }
    };
    // A list too short to share out is keyed on this thread.
    const std::size_t parts =
        platform::stretchCount(static_cast<std::size_t>(total), kNamesPerThread, kMostThreads);
    std::vector<std::vector<QCollatorSortKey>> pieces(parts);
    platform::forEachPart(parts, [&](std::size_t part) {
        const auto bound = [&](std::size_t p) {
            return static_cast<qsizetype>(static_cast<std::size_t>(total) * p / parts);
        };
        makeKeys(bound(part), bound(part + 1), pieces[part]);
    });
    // The keys stay where their threads made them; the sort looks at them by position.
    std::vector<const QCollatorSortKey*> keys;
    keys.reserve(static_cast<std::size_t>(total));
    for (const auto& piece : pieces) {
        for (const QCollatorSortKey& key : piece) {
            keys.push_back(&key);
        }
    }
    QList<qsizetype> order(total);
    for (qsizetype i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Keys in order (names that only keys could settle) keep the list as it is, too.
    const auto before = [](const QCollatorSortKey* a, const QCollatorSortKey* b) {
        return a->compare(*b) < 0;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), before)) {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return before(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        });
    }
    return order;
}

EntryDetailReader::~EntryDetailReader() {
    if (folderFd_ >= 0) {
        ::close(folderFd_);
    }
}

platform::Result<EntryDetails> EntryDetailReader::read(const QString& fullPath) {
    const QStringView folder = folderPart(fullPath);
    if (folderFd_ < 0 || folder != folder_) {
        if (folderFd_ >= 0) {
            ::close(folderFd_);
        }
        folder_ = folder.toString();
        native_ = platform::nativePath(folder_);
        // A folder that cannot be opened (no search permission, gone) is looked into by the
        // whole path of each entry, which then gives the reason.
        folderFd_ =
            native_.empty() ? -1 : ::open(native_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const std::string name =
        platform::nativePath(QStringView(fullPath).sliced(folder.size()).toString());
    const auto entry = folderFd_ >= 0 ? platform::fs::examineAt(folderFd_, native_, name)
                                      : platform::fs::examineAt(AT_FDCWD, std::string(),
                                                                platform::nativePath(fullPath));
    if (!entry) {
        return entry.status();
    }
    // In UTC: making a local time takes the zone lock Qt shares between threads, and the
    // texts are made by a clock of their own. A file system may keep a second no date reaches
    // (tmpfs keeps any 64-bit one): such a time stays unknown, and its column blank, rather than
    // wrapping round to another date.
    const auto modifiedAt = [](const struct timespec& at) {
        qint64 milliseconds = 0;
        if (__builtin_mul_overflow(static_cast<qint64>(at.tv_sec), qint64{1000}, &milliseconds) ||
            __builtin_add_overflow(milliseconds, qint64{at.tv_nsec / 1000000}, &milliseconds)) {
            return QDateTime();
        }
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    };
    EntryDetails details;
    details.size = entry->size;
    details.modified = modifiedAt(entry->modified);
    details.attributes = entry->attributes;
    if (entry->kind == platform::fs::Kind::Other) {
        // A link shows what it points to, when that is there; its attributes stay its own
        // (hidden only by its name). A link whose target is gone (or that loops) shows what
        // the folder listing gives it: its own time. A link to a folder, or to nothing, has no
        // size of its own to show.
        struct stat st {};
        const int at = folderFd_ >= 0 ? folderFd_ : AT_FDCWD;
        const std::string& followed = folderFd_ >= 0 ? name : platform::nativePath(fullPath);
        if (::fstatat(at, followed.c_str(), &st, 0) == 0) {
            details.sized = !S_ISDIR(st.st_mode);
            details.size = details.sized ? static_cast<std::uint64_t>(st.st_size) : 0;
            details.modified = modifiedAt(st.st_mtim);
        } else {
            details.sized = false;
        }
    }
    return details;
}

platform::Result<EntryDetails> readEntryDetails(const QString& fullPath) {
    EntryDetailReader reader;
    return reader.read(fullPath);
}

QString EntryDetailReader::dateText(const QDateTime& modified) const {
    if (!modified.isValid()) {
        return {};
    }
    if (!clock_) {
        clock_.emplace();
    }
    // The second the time falls in. Before 1970 the count is negative and its milliseconds
    // reach back from the second after it: cut towards zero, half a second before midnight
    // would read as midnight, the next day's date alone.
    const qint64 milliseconds = modified.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const platform::LocalClock::Local local = clock_->toLocal(static_cast<time_t>(seconds));
    if (local.time == QTime(0, 0)) {
        return clock_->dateText(local.date);
    }
    return clock_->dateText(local.date) + u' ' + clock_->timeText(local.time);
}

namespace {

QStringList rowTextsWith(const QString& fullPath, bool isDirectory, const EntryDetails* details,
                         const EntryDetailReader* reader) {
    const PathParts parts = splitPath(fullPath);
    QStringList texts;
    texts.reserve(details ? kAllColumnCount : kBaseColumnCount);
    texts << parts.name << QString() << parts.folder;
    if (!details) {
        return texts;
    }
    const bool sized = !isDirectory && details->sized;
    texts << (sized ? sizeText(details->size) : QString())
          << (reader ? reader->dateText(details->modified) : changeDateText(details->modified))
          << attributeText(details->attributes)
          << (isDirectory ? QString() : filelists::extensionText(parts.name))
          << typeText(isDirectory) << (sized ? sizeKey(details->size) : QString());
    return texts;
}

}  // namespace

QStringList rowTexts(const QString& fullPath, bool isDirectory, const EntryDetails* details) {
    return rowTextsWith(fullPath, isDirectory, details, nullptr);
}

platform::Result<QStringList> readRowTexts(const QString& fullPath, bool isDirectory,
                                           bool withDetails) {
    if (!withDetails) {
        return rowTexts(fullPath, isDirectory, nullptr);
    }
    EntryDetailReader reader;
    return readRowTexts(reader, fullPath, isDirectory, withDetails);
}

platform::Result<QStringList> readRowTexts(EntryDetailReader& reader, const QString& fullPath,
                                           bool isDirectory, bool withDetails) {
    if (!withDetails) {
        return rowTexts(fullPath, isDirectory, nullptr);
    }
    const auto details = reader.read(fullPath);
    if (!details) {
        return details.status();
    }
    return rowTextsWith(fullPath, isDirectory, &*details, &reader);
}

}  // namespace filelists

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "filelists/views/rowtext.h"
#include "platform/files/filesystem.h"
#include "tests/support/tempdir.h"

namespace {

using namespace filelists;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
constexpr std::uint64_t kGiB = 1024 * kMiB;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(SizeText, ThresholdsAreStrictAndHalvesRoundToEven) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1024, "1024 bytes"},  // not above 1 kB
        {1025, "1 kB"},
        {1536, "2 kB"},     // 1.5 -> 2
        {2560, "2 kB"},     // 2.5 -> 2
        {3584, "4 kB"},     // 3.5 -> 4
        {kMiB, "1024 kB"},  // not above 1 MB
        {kMiB + 1, "1 MB"},
        {kMiB + kMiB / 2, "1.5 MB"},       // no trailing zero
        {kMiB + kMiB / 8, "1.12 MB"},      // 1.125 -> 1.12
        {kMiB + 3 * kMiB / 8, "1.38 MB"},  // 1.375 -> 1.38
        {kGiB, "1024 MB"},                 // not above 1 GB
        {kGiB + kGiB / 2, "1.5 GB"},
        {2 * kGiB, "2 GB"},  // the old signed 32-bit length went negative here
        {2 * kGiB + 1, "2 GB"},
        {4 * kGiB + 1, "4 GB"},  // beyond 32 bits altogether
        {150 * kGiB, "150 GB"},
        {UINT64_MAX, "17179869184 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST(SizeText, UsesTheLocaleDecimalSeparator) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(sizeText(kGiB + kGiB / 2), QStringLiteral("1,5 GB"));
    EXPECT_EQ(sizeText(2 * kMiB + kMiB / 4), QStringLiteral("2,25 MB"));
    EXPECT_EQ(sizeText(1500), QStringLiteral("1 kB"));
    QLocale::setDefault(saved);
}

TEST(SizeKey, IsTwentyDigitsAndOrdersLikeTheSizes) {
    EXPECT_EQ(sizeKey(0), QStringLiteral("00000000000000000000"));
    EXPECT_EQ(sizeKey(1536), QStringLiteral("00000000000000001536"));
    EXPECT_EQ(sizeKey(5 * kGiB), QStringLiteral("00000000005368709120"));
    EXPECT_EQ(sizeKey(UINT64_MAX), QStringLiteral("18446744073709551615"));
    // Pairs across digit-count changes, the 11-digit limit of the old key included.
    const std::uint64_t pairs[][2] = {{999, 1000},
                                      {2 * kGiB - 1, 2 * kGiB},
                                      {99999999999ULL, 100000000000ULL},
                                      {UINT64_MAX - 1, UINT64_MAX}};
    for (const auto& pair : pairs) {
        EXPECT_LT(sizeKey(pair[0]), sizeKey(pair[1])) << pair[0];
        EXPECT_EQ(sizeKey(pair[0]).size(), kSizeKeyWidth);
    }
}

TEST(AttributeText, LettersInOrderRHSAWithDashesForClearBits) {
    using namespace platform::fs;
    const struct {
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0, "[----]"},
        {Archive, "[---A]"},
        {ReadOnly | Hidden, "[RH--]"},
        {ReadOnly | Archive, "[R--A]"},
        {Hidden | System, "[-HS-]"},
        {ReadOnly | Hidden | System | Archive, "[RHSA]"},
        {Directory | Archive, "[---A]"},  // only the four bits are looked at
        {0xFFFFFFC8u, "[----]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attributeText(c.bits), QString::fromLatin1(c.text)) << c.bits;
    }
    EXPECT_EQ(attributeLetters(ReadOnly | Archive), QStringLiteral("R--A"));
}

TEST(ExtensionText, IsThePartAfterTheLastDot) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"archive.tar.gz", "gz"}, {".profile", "profile"}, {"name.", ""},
        {"README", ""},           {"photo.JPG", "JPG"},    {"a b.c d", "c d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extensionText(QString::fromLatin1(c.name)), QString::fromLatin1(c.ext)) << c.name;
    }
}

TEST(SplitPath, FolderKeepsItsSlash) {
    const PathParts file = splitPath(QStringLiteral("/home/u/docs/a.txt"));
    EXPECT_EQ(file.folder, QStringLiteral("/home/u/docs/"));
    EXPECT_EQ(file.name, QStringLiteral("a.txt"));
    const PathParts top = splitPath(QStringLiteral("/etc"));
    EXPECT_EQ(top.folder, QStringLiteral("/"));
    EXPECT_EQ(top.name, QStringLiteral("etc"));
    const PathParts bare = splitPath(QStringLiteral("name"));
    EXPECT_EQ(bare.folder, QString());
    EXPECT_EQ(bare.name, QStringLiteral("name"));
}

TEST(ChangeDateText, DateAndTimeOrDateAloneAtMidnight) {
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(13, 45, 30));
    const QString text = changeDateText(afternoon);
    EXPECT_TRUE(text.startsWith(QStringLiteral("3/5/24 1:45:30"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    EXPECT_EQ(changeDateText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0))),
              QStringLiteral("3/5/24"));
}

TEST(NameOrder, IgnoresCaseAndKeepsTiesInTheirOrder) {
    const QStringList names{QStringLiteral("b.txt"), QStringLiteral("A.txt"),
                            QStringLiteral("a.TXT"), QStringLiteral("c"), QStringLiteral("B.txt")};
    // In every locale, the C and POSIX ones included, whose collation heeds case by itself.
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const QList<qsizetype> order = nameOrder(names);
        QStringList sorted;
        for (const qsizetype i : order) {
            sorted << names.at(i);
        }
        // "A.txt" and "a.TXT" differ in case only and keep their order, both before the b's,
        // and the b's before "c".
        ASSERT_EQ(sorted.size(), 5);
        EXPECT_EQ(sorted.mid(0, 2).join(u',').toLower(), QStringLiteral("a.txt,a.txt"));
        EXPECT_EQ(sorted.mid(2, 2).join(u',').toLower(), QStringLiteral("b.txt,b.txt"));
        EXPECT_EQ(sorted.at(4), QStringLiteral("c"));
    }
    QLocale::setDefault(saved);
    EXPECT_TRUE(nameOrder({}).isEmpty());
}

TEST(NameOrder, ALongListSortsAsOneCollatorWould) {
    // Long enough that the keys are made by several threads.
    QStringList names;
    for (int i = 0; i < 20000; ++i) {
        const int n = (i * 7919) % 20000;
        names << (n % 3 == 0 ? QStringLiteral("Photo %1.JPG") : QStringLiteral("photo-%1.jpg"))
                         .arg(n) +
                     (n % 5 == 0 ? QStringLiteral("ä") : QString());
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a.toCaseFolded(), b.toCaseFolded()) < 0;
    });
    QStringList sorted;
    for (const qsizetype i : nameOrder(names)) {
        sorted << names.at(i);
    }
    EXPECT_EQ(sorted, expected);
}

// A list in order, or nearly so, as the read hands a folder over: kept as it is, or sorted as
// the keys sort it where one pair is out of order (found by the first or by the last of the
// threads that look at the neighbours). In the C locale a collator's key is a name's UTF-8,
// which puts U+E000 before a character beyond U+FFFF, while the names' UTF-16 units put the
// latter first.
TEST(NameOrder, AListNearlyInOrderSortsAsTheKeysDo) {
    constexpr int kCount = 20000;
    QStringList inOrder;
    for (int i = 0; i < kCount; ++i) {
        inOrder << QStringLiteral("File%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    }
    const auto sortedBy = [](const QStringList& names, const QList<qsizetype>& order) {
        QStringList sorted;
        for (const qsizetype i : order) {
            sorted << names.at(i);
        }
        return sorted;
    };
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(sortedBy(inOrder, nameOrder(inOrder)), inOrder);
        for (const int swapped : {0, kCount - 2}) {
            SCOPED_TRACE(swapped);
            QStringList names = inOrder;
            names.swapItemsAt(swapped, swapped + 1);
            EXPECT_EQ(sortedBy(names, nameOrder(names)), inOrder);
        }
    }
    QLocale::setDefault(QLocale::c());
    const QString beyond = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600");
    const QString privateUse = QStringLiteral("a") + QChar(0xE000);
    const QStringList apart{QStringLiteral("a"), beyond, privateUse};
    EXPECT_EQ(sortedBy(apart, nameOrder(apart)),
              (QStringList{QStringLiteral("a"), privateUse, beyond}));
    QLocale::setDefault(saved);
}

// In the C locale, lists of plain ASCII names are checked for order without folded copies:
// letters of either case, the signs between the capitals and the small letters ("_", "[",
// "`"), a name that begins another, and lists where only the folding tells whether they are
// in order. Each is ordered as the collator orders the folded names, long enough that several
// threads look at its neighbours; a name beyond ASCII among them is compared as before.
TEST(NameOrder, InTheCLocaleAsciiNamesOrderAsTheirFoldedTexts) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    QCollator collator{QLocale::c()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto expectedOf = [&](QStringList names) {
        std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            return collator.compare(a.toCaseFolded(), b.toCaseFolded()) < 0;
        });
        return names;
    };
    const QList<QStringList> cases{
        // In the order of their units, not of their folded texts: "B" < "_" < "a" as they
        // stand, "_" < "a" < "b" folded.
        {QStringLiteral("B"), QStringLiteral("_"), QStringLiteral("a")},
        {QStringLiteral("a["), QStringLiteral("aB"), QStringLiteral("a`")},
        // In the order of their folded texts, not of their units.
        {QStringLiteral("_x"), QStringLiteral("A"), QStringLiteral("b")},
        {QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("abc"), QStringLiteral("Abd")},
        {QStringLiteral("abc"), QStringLiteral("ab")},
        {QStringLiteral("a"), QStringLiteral("\u00E4"), QStringLiteral("B"), QStringLiteral("b")},
        {QStringLiteral("\u00C4"), QStringLiteral("a")},
    };
    for (const QStringList& names : cases) {
        SCOPED_TRACE(names.join(u',').toStdString());
        for (const qsizetype copies : {qsizetype{1}, qsizetype{8 * 4096}}) {
            // Many copies of the list: the pair in question then meets every thread's stretch.
            QStringList longList;
            for (qsizetype i = 0; i < copies; ++i) {
                for (const QString& name : names) {
                    longList << QStringLiteral("n%1 ").arg(i, 6, 10, QLatin1Char('0')) + name;
                }
            }
            const QStringList& list = copies == 1 ? names : longList;
            QStringList sorted;
            for (const qsizetype i : nameOrder(list)) {
                sorted << list.at(i);
            }
            EXPECT_EQ(sorted, expectedOf(list));
        }
    }
    QLocale::setDefault(saved);
}

TEST(NameOrder, ANameThatCannotBeHadReachesTheCaller) {
    // Long enough that the keys are made by several threads; the first name is the calling
    // thread's, the last a helper's where the machine has more than one core.
    constexpr qsizetype kCount = 8 * 4096;
    const QString name = QStringLiteral("name");
    for (const qsizetype failing : {qsizetype{0}, kCount - 1}) {
        SCOPED_TRACE(failing);
        const auto nameAt = [&](qsizetype i) -> const QString& {
            if (i == failing) {
                throw std::runtime_error("no name");
            }
            return name;
        };
        EXPECT_THROW(nameOrder(kCount, nameAt), std::runtime_error);
    }
}

class RowTextsOnDisk : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    static void setModified(const std::string& path, const QDateTime& when) {
        struct timespec modified {};
        modified.tv_sec = when.toSecsSinceEpoch();
        ASSERT_TRUE(platform::fs::setFileTimes(path, nullptr, nullptr, &modified).ok());
    }
};

TEST_F(RowTextsOnDisk, FileRowHasAllNineColumns) {
    const std::string path = dir.write("photo.JPG", std::string(1536, 'x'));
    const QDateTime when(QDate(2023, 11, 20), QTime(8, 5, 9));
    setModified(path, when);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    const auto texts = readRowTexts(q(path), false, true);
    ASSERT_TRUE(texts.ok()) << texts.reason();
    ASSERT_EQ(texts->size(), kAllColumnCount);
    EXPECT_EQ(texts->at(kColumnName), QStringLiteral("photo.JPG"));
    EXPECT_EQ(texts->at(kColumnPreview), QString());
    EXPECT_EQ(texts->at(kColumnFolder), q(dir.path() + "/"));
    EXPECT_EQ(texts->at(kColumnSize), QStringLiteral("2 kB"));
    EXPECT_EQ(texts->at(kColumnDate), changeDateText(when));
    EXPECT_TRUE(texts->at(kColumnDate).startsWith(QStringLiteral("11/20/23 8:05:09")));
    EXPECT_EQ(texts->at(kColumnAttrib), QStringLiteral("[R---]"));
    EXPECT_EQ(texts->at(kColumnExt), QStringLiteral("JPG"));
    EXPECT_EQ(texts->at(kColumnType), QStringLiteral("File"));
    EXPECT_EQ(texts->at(kColumnSizeKey), QStringLiteral("00000000000000001536"));
}

// A time before 1970 is a negative count of seconds with a part of a second after it: the
// column shows the second the time falls in, as every other date of the program does, and a
// time half a second before midnight is still on the day before.
TEST_F(RowTextsOnDisk, ATimeBefore1970WithPartOfASecondShowsTheSecondItFallsIn) {
    const std::string path = dir.write("old.txt");
    const qint64 localMidnight =
        QDateTime(QDate(1969, 7, 20), QTime(0, 0, 0), Qt::LocalTime).toSecsSinceEpoch();
    const struct {
        qint64 seconds;  // the whole second before the time
        long nanoseconds;
    } cases[] = {
        {localMidnight - 1, 500000000},  // 23:59:59.5 on 7/19/69
        {-1, 999000000},                 // the last millisecond before 1970
        {-1, 1000000},
        {-86400 * 365 * 60 - 1, 250000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        struct timespec modified {};
        modified.tv_sec = static_cast<time_t>(c.seconds);
        modified.tv_nsec = c.nanoseconds;
        ASSERT_TRUE(platform::fs::setFileTimes(path, nullptr, nullptr, &modified).ok());
        const auto texts = readRowTexts(q(path), false, true);
        ASSERT_TRUE(texts.ok()) << texts.reason();
        EXPECT_EQ(texts->at(kColumnDate),
                  changeDateText(QDateTime::fromSecsSinceEpoch(c.seconds, Qt::UTC)));
    }
    // Read plainly: the day before, not the date of midnight alone.
    struct timespec beforeMidnight {};
    beforeMidnight.tv_sec = static_cast<time_t>(localMidnight - 1);
    beforeMidnight.tv_nsec = 500000000;
    ASSERT_TRUE(platform::fs::setFileTimes(path, nullptr, nullptr, &beforeMidnight).ok());
    const auto texts = readRowTexts(q(path), false, true);
    ASSERT_TRUE(texts.ok()) << texts.reason();
    EXPECT_TRUE(texts->at(kColumnDate).startsWith(QStringLiteral("7/19/69 11:59:59")))
        << texts->at(kColumnDate).toStdString();
}

TEST_F(RowTextsOnDisk, DirectoryRowLeavesSizeExtensionAndKeyEmpty) {
    const std::string path = dir.mkdir("sub.d");
    const QDateTime midnight(QDate(2022, 1, 2), QTime(0, 0, 0));
    setModified(path, midnight);

    const auto texts = readRowTexts(q(path), true, true);
    ASSERT_TRUE(texts.ok()) << texts.reason();
    ASSERT_EQ(texts->size(), kAllColumnCount);
    EXPECT_EQ(texts->at(kColumnName), QStringLiteral("sub.d"));
    EXPECT_EQ(texts->at(kColumnSize), QString());
    EXPECT_EQ(texts->at(kColumnDate), QStringLiteral("1/2/22"));
    EXPECT_EQ(texts->at(kColumnAttrib), QStringLiteral("[----]"));
    EXPECT_EQ(texts->at(kColumnExt), QString());
    EXPECT_EQ(texts->at(kColumnType), QStringLiteral("Dir"));
    EXPECT_EQ(texts->at(kColumnSizeKey), QString());
}

// Links are listed with the files and never entered; one that leads to a folder or nowhere
// shows no size (and sorts by size as a folder does) rather than "0 bytes" it does not hold.
TEST_F(RowTextsOnDisk, ALinkToAFolderOrNowhereShowsNoSize) {
    const std::string folder = dir.mkdir("target.d");
    const QDateTime noon(QDate(2022, 1, 2), QTime(12, 0, 0));
    setModified(folder, noon);
    const std::string toFolder = dir.file("to-folder.lnk");
    const std::string dangling = dir.file("nowhere.lnk");
    const std::string toFile = dir.file("to-file.lnk");
    ASSERT_EQ(::symlink(folder.c_str(), toFolder.c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);
    ASSERT_EQ(::symlink(dir.write("three.txt", "abc").c_str(), toFile.c_str()), 0);
    for (const std::string& path : {toFolder, dangling}) {
        SCOPED_TRACE(path);
        const auto texts = readRowTexts(q(path), false, true);
        ASSERT_TRUE(texts.ok()) << texts.reason();
        EXPECT_EQ(texts->at(kColumnSize), QString());
        EXPECT_EQ(texts->at(kColumnSizeKey), QString());
        EXPECT_EQ(texts->at(kColumnExt), QStringLiteral("lnk"));
        EXPECT_EQ(texts->at(kColumnType), QStringLiteral("File"));
    }
    // The folder's change time, as a link to a file shows its file's.
    EXPECT_TRUE(readRowTexts(q(toFolder), false, true)
                    ->at(kColumnDate)
                    .startsWith(QStringLiteral("1/2/22 12:00:00")));
    EXPECT_EQ(readRowTexts(q(toFile), false, true)->at(kColumnSize), QStringLiteral("3 bytes"));
}

TEST_F(RowTextsOnDisk, HiddenAndStoredAttributes) {
    const std::string dotted = dir.write(".profile", "x");
    const auto hidden = readRowTexts(q(dotted), false, true);
    ASSERT_TRUE(hidden.ok()) << hidden.reason();
    EXPECT_EQ(hidden->at(kColumnAttrib), QStringLiteral("[-H--]"));
    EXPECT_EQ(hidden->at(kColumnExt), QStringLiteral("profile"));

    const std::string stored = dir.write("flags.txt", "x");
    using namespace platform::fs;
    if (!setAttributes(stored, ReadOnly | Hidden | Archive).ok()) {
        GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    }
    const auto texts = readRowTexts(q(stored), false, true);
    ASSERT_TRUE(texts.ok()) << texts.reason();
    EXPECT_EQ(texts->at(kColumnAttrib), QStringLiteral("[RH-A]"));
}

TEST_F(RowTextsOnDisk, SparseFileOfFiveGibibytes) {
    const std::string path = dir.write("big.img");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(5 * kGiB)), 0);
    const auto texts = readRowTexts(q(path), false, true);
    ASSERT_TRUE(texts.ok()) << texts.reason();
    EXPECT_EQ(texts->at(kColumnSize), QStringLiteral("5 GB"));
    EXPECT_EQ(texts->at(kColumnSizeKey), QStringLiteral("00000000005368709120"));
}

// One reader keeps the folder of the last entry open: entries of two folders in turn, a link,
// a dangling link and an entry gone since the read each give what a fresh read gives them, and
// a failure leaves the next entry readable.
TEST_F(RowTextsOnDisk, OneReaderAcrossFoldersLinksAndGoneEntries) {
    const std::string sub = dir.mkdir("sub");
    const std::string big = dir.write("big.txt", std::string(5000, 'x'));
    const std::string small = dir.write("sub/small.txt", "xy");
    const std::string dotted = dir.write("sub/.hidden", "x");
    const std::string link = dir.file("sub/.to-big");
    const std::string dangling = dir.file("dangling");
    const std::string toFolder = dir.file("to-sub");
    ASSERT_EQ(::symlink(big.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);
    ASSERT_EQ(::symlink(sub.c_str(), toFolder.c_str()), 0);
    const QDateTime bigTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    setModified(big, bigTime);
    struct stat linkItself {};
    ASSERT_EQ(::lstat(dangling.c_str(), &linkItself), 0);
    const QDateTime danglingTime = QDateTime::fromSecsSinceEpoch(linkItself.st_mtim.tv_sec);

    const struct {
        std::string path;
        bool ok;
        std::uint64_t size;
        std::uint32_t attributes;
        QDateTime modified;  // to the second; invalid: not checked
        bool sized = true;
    } cases[] = {
        {big, true, 5000, 0, bigTime},
        {small, true, 2, 0, {}},
        {dir.file("sub/gone.txt"), false, 0, 0, {}},
        {dotted, true, 1, platform::fs::Hidden, {}},
        // A link shows its target's size and time, and its own attributes (hidden by name); a
        // link to a folder or to nothing has no size to show.
        {link, true, 5000, platform::fs::Hidden, bigTime},
        {dangling, true, 0, 0, danglingTime, false},
        {toFolder, true, 0, 0, {}, false},
        {sub, true, 0, platform::fs::Directory, {}},
        {small, true, 2, 0, {}},
    };
    EntryDetailReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto details = reader.read(q(c.path));
        ASSERT_EQ(details.ok(), c.ok) << details.reason();
        if (!c.ok) {
            EXPECT_NE(details.reason().find(c.path), std::string::npos) << details.reason();
            continue;
        }
        EXPECT_EQ(details->size, c.size);
        EXPECT_EQ(details->sized, c.sized);
        EXPECT_EQ(details->attributes, c.attributes);
        if (c.modified.isValid()) {
            EXPECT_EQ(details->modified.toSecsSinceEpoch(), c.modified.toSecsSinceEpoch());
        }
        const auto fresh = readEntryDetails(q(c.path));
        ASSERT_TRUE(fresh.ok());
        EXPECT_EQ(fresh->size, details->size);
        EXPECT_EQ(fresh->sized, details->sized);
        EXPECT_EQ(fresh->attributes, details->attributes);
        EXPECT_EQ(fresh->modified, details->modified);
    }
}

TEST_F(RowTextsOnDisk, WithoutDetailsNothingIsRead) {
    const QString missing = q(dir.file("gone.txt"));
    const auto bare = readRowTexts(missing, false, false);
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(*bare, (QStringList{QStringLiteral("gone.txt"), QString(), q(dir.path() + "/")}));

    const auto detailed = readRowTexts(missing, false, true);
    ASSERT_FALSE(detailed.ok());
    EXPECT_NE(detailed.reason().find("gone.txt"), std::string::npos) << detailed.reason();
}

}  // namespace

// A file system may keep a time far beyond any a date can show (tmpfs keeps any 64-bit second):
// the date column stays blank rather than showing another date, and the rest of the row stands.
TEST(RowTextsFarTimes, ATimePastEveryDateLeavesTheDateBlank) {
    char folder[] = "/dev/shm/quenza-far-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        GTEST_SKIP() << "no /dev/shm here";
    }
    const testsupport::RemovedAtEnd removed(folder);
    const std::string path = std::string(folder) + "/far.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    std::fclose(file);
    for (const std::int64_t seconds : testsupport::secondsPastEveryDate()) {
        SCOPED_TRACE(seconds);
        if (!testsupport::setTimesKept(path, seconds)) {
            continue;  // this file system keeps no such time
        }
        const auto texts = readRowTexts(q(path), false, true);
        ASSERT_TRUE(texts.ok()) << texts.reason();
        EXPECT_EQ(texts->at(kColumnDate), QString());
        EXPECT_EQ(texts->at(kColumnSize), QStringLiteral("3 bytes"));
        const auto details = readEntryDetails(q(path));
        ASSERT_TRUE(details.ok());
        EXPECT_FALSE(details->modified.isValid());
        EXPECT_EQ(changeDateText(details->modified), QString());
    }
}

// What the tests of date runs share: times with odd nanoseconds to start from, the options of a
// run, everything a file's state tells, and a run with its report and undo in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/dosattrib.h"
#include "platform/files/filesystem.h"
#include "platform/text/localetext.h"
#include "runs/attributes/attribrun.h"
#include "runs/attributes/daterun.h"
#include "runs/naming/executors.h"
#include "runs/naming/rename.h"
#include "runs/runreport.h"
#include "runs/runstate.h"
#include "runs/undo/revert.h"
#include "tests/runs/runtestsupport.h"
#include "tests/support/tempdir.h"
namespace dateruntests {

namespace pfs = platform::fs;

// Lists of lines compare as one text, so a failure shows them readably.
inline std::string str(const QString& text) {
    return text.toStdString();
}
inline std::string joined(const QStringList& lines) {
    return lines.join(QStringLiteral("\n")).toStdString();
}

using testsupport::RecordingReport;

inline struct timespec at(const QDate& date, const QTime& time, long nanoseconds) {
    struct timespec result {};
    result.tv_sec = static_cast<time_t>(QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch());
    result.tv_nsec = nanoseconds;
    return result;
}

inline bool same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

inline std::string show(const struct timespec& t) {
    return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
}

// The text the lines show for a time: short date, blank, long time.
inline QString lineText(const QDate& date, const QTime& time) {
    return platform::shortDateText(date) + " " + platform::longTimeText(time);
}

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

inline pfs::FileTimes timesOf(const std::string& path) {
    const auto times = pfs::fileTimes(path);
    EXPECT_TRUE(times.ok()) << times.reason();
    return times.valueOr({});
}

// Everything stat and the stored attributes tell about a file, to compare before and after.
inline std::string fullState(const std::string& path) {
    struct statx sx {};
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_ALL, &sx), 0);
    char blob[512];
    const ssize_t length = getxattr(path.c_str(), pfs::kDosAttributeName, blob, sizeof blob);
    auto stamp = [](const struct statx_timestamp& t) {
        return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    };
    return std::to_string(sx.stx_mode) + " " + std::to_string(sx.stx_uid) + " " +
           std::to_string(sx.stx_size) + " a" + stamp(sx.stx_atime) + " m" + stamp(sx.stx_mtime) +
           " c" + stamp(sx.stx_ctime) + " b" + stamp(sx.stx_btime) + " x" +
           (length < 0 ? std::string("-") : std::string(blob, size_t(length)));
}

// The times of a link itself.
inline std::string linkState(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return std::to_string(st.st_atim.tv_sec) + "." + std::to_string(st.st_atim.tv_nsec) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Known starting times with odd nanoseconds.
const QDate kOldAccessDate(2019, 7, 14);
const QTime kOldAccessTime(6, 5, 4);
const QDate kOldModifyDate(2020, 2, 29);
const QTime kOldModifyTime(23, 58, 57);
const struct timespec kOldAccessed = at(kOldAccessDate, kOldAccessTime, 123456789);
const struct timespec kOldModified = at(kOldModifyDate, kOldModifyTime, 987654321);

const QDate kNewDate(2011, 11, 11);
const QTime kNewTime(13, 14, 15);

inline runs::AttribOptions dateOptions(bool created, bool accessed, bool modified, bool newDate,
                                       bool newTime) {
    runs::AttribOptions options;
    options.optAttrib = 1;
    options.chkDateCreated = created;
    options.chkDateAccessed = accessed;
    options.chkDateModified = modified;
    options.chkDateDate = newDate;
    options.dtDate = kNewDate;
    options.chkDateTime = newTime;
    options.dtTime = QTime(13, 14, 15, 999);  // a picker's milliseconds are never used
    return options;
}

class DateRunTest : public testsupport::AttribDateRunTest {
protected:
    std::string file(const std::string& name) {
        const std::string path = dir_.write(name, name);
        const auto status = pfs::setFileTimes(path, nullptr, &kOldAccessed, &kOldModified);
        EXPECT_TRUE(status.ok()) << status.reason();
        return path;
    }

    void run(const QStringList& files, const runs::AttribOptions& options) {
        runs::RunContext ctx{.state = state_, .report = report_, .showFullPath = showFullPath_};
        runs::setProgressMaximum(ctx, static_cast<int>(files.size()));
        runs::executeDate(ctx, files, options);
    }

    void revert() {
        ASSERT_TRUE(testsupport::revertAttribOrDate(state_, undoReport_, showFullPath_));
    }
};

}  // namespace dateruntests

// What the tests of the program started as a process share: the files a run starts with, their
// names, and waiting for a file to be written.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/mainwindow/programstart.h"
#include "tests/support/deepfolder.h"
#include "tests/support/tempdir.h"

namespace programtests {

using programtest::arg;
using programtest::kStartTimeoutMs;
using programtest::replaceRun;
using programtest::Start;
using testsupport::DeepFolder;
using testsupport::TempDir;

// The modified time the files of a run start with: 2001-01-01 00:00:00 UTC.
constexpr time_t kOldTime = 978307200;

// Files "file00000.txt" ... modified at kOldTime.
inline void putOldFiles(const Start& start, int count) {
    const int folder = ::open(start.work().c_str(), O_RDONLY | O_DIRECTORY);
    const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file%05d.txt", i);
        ::close(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644));
        ::utimensat(folder, name, times, 0);
    }
    ::close(folder);
}

inline std::string numberedName(const char* stem, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.txt", stem, number);
    return name;
}

// Waits until `path` has bytes (at most kStartTimeoutMs).
inline void waitForBytes(const std::string& path) {
    QElapsedTimer waited;
    waited.start();
    struct stat info {};
    while ((::stat(path.c_str(), &info) != 0 || info.st_size == 0) &&
           waited.elapsed() < kStartTimeoutMs) {
        ::usleep(200);
    }
}

}  // namespace programtests

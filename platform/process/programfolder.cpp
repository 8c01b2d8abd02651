#include "platform/process/programfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <QDir>

#include "platform/files/wholefile.h"
#include "platform/text/nativepath.h"

namespace platform {

namespace {

// Where /proc cannot tell (a bare chroot, a sandbox), the executable as the program was started:
// argv[0] (which the C library keeps) where it holds a slash, the folder it was started in being
// the current one still, else the first folder of PATH holding a program of that name, as the
// shell and execvp look there; every link resolved, as /proc gives it. Empty where none is
// found.
std::string startedExecutable() {
    const char* name = program_invocation_name;
    if (name == nullptr || *name == '\0') {
        return {};
    }
    std::string path;
    if (std::strchr(name, '/') != nullptr) {
        path = name;
    } else {
        const char* search = std::getenv("PATH");
        std::string_view folders = search != nullptr ? search : "/bin:/usr/bin";
        for (;;) {
            const std::size_t colon = folders.find(':');
            const std::string_view folder = folders.substr(0, colon);
            // An empty entry is the current folder.
            const std::string candidate =
                (folder.empty() ? std::string(".") : std::string(folder)) + '/' + name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                break;
            }
            if (colon == std::string_view::npos) {
                return {};
            }
            folders.remove_prefix(colon + 1);
        }
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string resolved = real;
    std::free(real);
    return resolved;
}

}  // namespace

QString programFolder() {
    const QByteArray override = qgetenv(kProgramFolderVariable);
    if (!override.isEmpty()) {
        return withTrailingSlash(fromNativePath(override.toStdString()));
    }
    // Read from /proc rather than QCoreApplication, so this works before (and without) one,
    // and by its bytes, so that a folder whose name is not UTF-8 is found; once, since every
    // log line asks and the executable does not move.
    static const QString executableFolder = [] {
        QString executable = executablePath();
        if (executable.isEmpty()) {
            // Not the current folder, which is often the very folder to rename: the logs and
            // lists written there would become items of it.
            executable = fromNativePath(startedExecutable());
        }
        if (const qsizetype slash = executable.lastIndexOf(u'/'); slash >= 0) {
            return executable.left(slash + 1);
        }
        // Started by a name nothing leads back to: the current folder is the guess left.
        return withTrailingSlash(QDir::currentPath());
    }();
    return executableFolder;
}

QString executablePath() {
    // readlink rather than Qt, which would read a name that is not UTF-8 with U+FFFD.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return fromNativePath(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

QString programFile(const QString& name) {
    return programFolder() + name;
}

QString configFolder() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say: it would name another folder
    // for every current folder. Qt would take it from the current folder.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/')) {
        return fromNativePath(config.toStdString());
    }
    // Not Qt's home, which is "/" where HOME is not set.
    return fromNativePath(homeFolder()) + QStringLiteral("/.config");
}

QString dataFolder() {
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.startsWith('/')) {
        return fromNativePath(data.toStdString());
    }
    return fromNativePath(homeFolder()) + QStringLiteral("/.local/share");
}

void ignoreRelativeXdgFolders() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '/') {
            ::unsetenv(name);
        }
    }
}

}  // namespace platform

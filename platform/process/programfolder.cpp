#include "platform/process/programfolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QDir>

#include "platform/files/wholefile.h"
#include "platform/text/nativepath.h"

namespace platform {

QString programFolder() {
    const QByteArray override = qgetenv(kProgramFolderVariable);
    if (!override.isEmpty()) {
        return withTrailingSlash(fromNativePath(override.toStdString()));
    }
    // Read from /proc rather than QCoreApplication, so this works before (and without) one,
    // and by its bytes, so that a folder whose name is not UTF-8 is found; once, since every
    // log line asks and the executable does not move.
    static const QString executableFolder = [] {
        const QString executable = executablePath();
        if (const qsizetype slash = executable.lastIndexOf(u'/'); slash >= 0) {
            return executable.left(slash + 1);
        }
        // Without /proc (a bare chroot) the current folder is the best guess left.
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

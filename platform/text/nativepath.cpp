/*
 * Converts QString paths to and from native bytes through the path codec, and adds or trims a
 * folder's final slashes.
 */
#include "platform/text/nativepath.h"

#include "platform/text/basename.h"
#include "platform/text/pathcodec.h"

namespace platform {

std::string nativePath(const QString& path) {
    return encodePathText(unitsOf(path));
}

QString fromNativePath(const std::string& path) {
    QString text(static_cast<qsizetype>(path.size()), Qt::Uninitialized);
    if (path.empty()) {
        return text;
    }
    // Each byte decodes to at most one unit, and a four-byte sequence to a surrogate pair, so
    // path.size() units always suffice. For example, the two bytes of "é" become one unit, and the
    // text is cut to it.
    text.truncate(static_cast<qsizetype>(
        decodePathBytesInto(path, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

QString withTrailingSlash(QString folder) {
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

QString withoutTrailingSlashes(QString path) {
    path.truncate(static_cast<qsizetype>(fs::lengthWithoutTrailingSlashes(path)));
    return path;
}

QString withoutFinalSlash(QString folder) {
    // The size test keeps the root: "/" stays "/", while "a//" becomes "a/".
    if (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

}  // namespace platform

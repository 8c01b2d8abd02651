// A path as the program's text: to and from the bytes the file system services take, and the
// final slash of a folder.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Native byte form of a path for the file system services, and back: the one conversion of
// every path (platform/text/pathcodec.h), exact in both directions for any name on disk.
std::string nativePath(const QString& path);
QString fromNativePath(const std::string& path);
// The UTF-16 units of a text, as the path codec (pathcodec.h) and the escapes take them.
inline std::u16string_view unitsOf(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The folder with one "/" at its end, as every folder the program joins a name to is kept
// ("" becomes "/"; a caller with a folder that may be empty decides that case itself).
QString withTrailingSlash(QString folder);
// The path without the "/"s at its end, by the rule of platform/text/basename.h: "/" alone, and any
// path of slashes alone, stays "/".
QString withoutTrailingSlashes(QString path);
// The folder as the folder and file dialogs take it: one "/" at its end dropped, the root "/"
// kept.
QString withoutFinalSlash(QString folder);

}  // namespace platform

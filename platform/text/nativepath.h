// A path as the program's text: to and from the bytes the file system services take, and the
// final slash of a folder.
#pragma once

#include <QString>

#include <string>

namespace platform {

// Native byte form of a path for the file system services, and back: the one conversion of
// every path (platform/text/pathcodec.h), exact in both directions for any name on disk.
std::string nativePath(const QString& path);
QString fromNativePath(const std::string& path);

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

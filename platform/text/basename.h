// The last level of a path text, and the path without the slashes at its end.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::fs {

// The name after the last "/" (the whole text when there is none).
inline std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// How much of `path` is left without the "/"s at its end: "a/b//" keeps "a/b", and a path of
// slashes alone keeps one, the root ("" stays ""). The byte paths here and the window's texts
// (QString) share the rule.
template <class Path>
std::size_t lengthWithoutTrailingSlashes(const Path& path) {
    auto length = path.size();
    while (length > 1 && path[length - 1] == u'/') {
        --length;
    }
    return static_cast<std::size_t>(length);
}

inline std::string_view withoutTrailingSlashes(std::string_view path) {
    return path.substr(0, lengthWithoutTrailingSlashes(path));
}

}  // namespace platform::fs

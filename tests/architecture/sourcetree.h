// The source files of the tree and the includes they write, read as text: what the rules of the
// architecture tests are checked against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace architecture {

struct Include {
    int line = 0;
    std::string written;  // with its quotes or angle brackets
};

inline std::vector<Include> includesOf(const std::string& text) {
    static const std::regex directive(R"(^\s*#\s*include\s*(["<][^">]*[">]))");
    std::vector<Include> includes;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, directive)) {
            includes.push_back({number, match[1].str()});
        }
    }
    return includes;
}

// The .h, .cpp and .def files below `root`/`folder`, as sorted paths from `root`.
inline std::vector<std::string> sourceFilesUnder(const std::string& root,
                                                 const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/" + folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            (extension == ".h" || extension == ".cpp" || extension == ".def")) {
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Fails, at its line, on every include of `files` (paths from `root`) that `violation` gives a
// reason against: violation(file, include as written) -> std::optional<std::string>.
template <typename Violation>
void expectOnlyAllowedIncludes(const std::string& root, const std::vector<std::string>& files,
                               Violation violation) {
    for (const std::string& file : files) {
        for (const Include& include : includesOf(testsupport::readAll(root + "/" + file))) {
            if (const auto why = violation(file, include.written)) {
                ADD_FAILURE_AT((root + "/" + file).c_str(), include.line)
                    << file << ":" << include.line << ": " << *why;
            }
        }
    }
}

}  // namespace architecture

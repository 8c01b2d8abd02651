// The MP3 files the tag benchmark reads, made in a folder of the run's own, and what each of
// them says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tagbench {

// What the files say, for checking the readers against each other and against what was written.
struct Expected {
    std::string title, artist, album;
};

struct Corpus {
    std::vector<std::string> paths;
    std::vector<Expected> expected;
    std::uint64_t bytes = 0;
    int v22 = 0, v23 = 0, v24 = 0, noV2 = 0, v1 = 0, pictures = 0, vbr = 0;
};

// Makes `count` tagged MP3 files in `folder`, the same ones for the same count on every run, and
// notes in `corpus` what they hold; false, with a line on standard error, where one cannot be
// written.
bool makeFiles(const std::filesystem::path& folder, int count, Corpus& corpus);

}  // namespace tagbench

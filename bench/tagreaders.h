// The two readers the tag benchmark times over the same files: OrvaneMP3 as the program creates
// it, and TagLib; what each found, and the digest of all they read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/tagfiles.h"
#include "orvane/com/interfaces.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"

namespace tagbench {

using com::Bstr;
using com::ComPtr;

// What a reader found in one file, for the comparison.
struct Values {
    std::string title, artist, album;
    long bitrate = 0, frequency = 0, duration = 0, channels = 0;
};

// A digest (FNV-1a) of everything the passes read, printed at the end so that no reading can be
// left out. For a given FILES it is the same on every run: a change to a reader that keeps its
// results keeps its digest.
struct Checksum {
    std::uint64_t sum = 14695981039346656037ull;
    void add(std::uint64_t value) {
        sum ^= value;
        sum *= 1099511628211ull;
    }
    void add(std::u16string_view text) {
        for (const char16_t c : text) {
            add(static_cast<std::uint64_t>(c));
        }
        add(std::uint64_t{0xFFFF});
    }
    void add(const char* text) {
        for (; *text; ++text) {
            add(static_cast<std::uint64_t>(static_cast<unsigned char>(*text)));
        }
        add(std::uint64_t{0xFFFF});
    }
};

// OrvaneMP3 created as the program creates it, over the names of the files.
class OrvaneReader {
public:
    explicit OrvaneReader(const std::vector<std::string>& paths);

    // Creates the library's cMP3File by class identifier; false, said on standard error, when it
    // cannot be had.
    bool create();

    // Reads every file once, adding all it read to `checksum` and, where asked, what it found to
    // `values`.
    void pass(Checksum& checksum, std::vector<Values>* values = nullptr);

private:
    std::vector<Bstr> names_;
    ComPtr<orvane::_cMP3File> file_;
};

// TagLib's pass over the same files, as OrvaneReader::pass.
void taglibPass(const std::vector<std::string>& paths, Checksum& checksum,
                std::vector<Values>* values = nullptr);

// Counts the files where the readers disagree, or where a text differs from what was written.
int compare(const Corpus& corpus, const std::vector<Values>& orvane,
            const std::vector<Values>& taglib);

}  // namespace tagbench

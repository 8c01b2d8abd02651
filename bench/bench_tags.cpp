// How fast the tag library reads the tags and the audio header of 10,000 MP3 files, against
// TagLib reading the same files in the same process.
//
//     cmake --build build --target bench_tags         (built only when TagLib's development
//                                                      files are there: libtag1-dev)
//     build/bench/bench_tags [FILES [ROUNDS]] [--only=orvane|taglib]
//
// FILES (default 10000) tagged MP3 files of 30-60 KB are made in a temporary folder: valid
// MPEG-1 Layer III frames (CBR, or VBR behind a Xing frame), mostly ID3v2.3 tags, some ID3v2.4
// (UTF-8) and ID3v2.2, ID3v1.1 on most files, a picture of 10-30 KB in some, texts beyond
// ASCII. OrvaneMP3 is registered into a registry below that folder and its cMP3File is created
// once by class identifier, as the program does; the library is loaded, never linked.
//
// One untimed pass warms the page cache and compares what the two readers found; then the
// readers take turns for ROUNDS rounds (default 5). The table gives the median and the best
// pass of each, files per second at the median, and the ratio OrvaneMP3 / TagLib of the median
// times (below 1: OrvaneMP3 is faster). --only runs one reader, for a profiler. Nothing of the
// user's is read or written; the temporary folder goes at the end.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/registerlibrary.h"
#include "bench/tagfiles.h"
#include "bench/tagreaders.h"

namespace {

namespace fs = std::filesystem;
using tagbench::Checksum;
using tagbench::compare;
using tagbench::Corpus;
using tagbench::makeFiles;
using tagbench::OrvaneReader;
using tagbench::taglibPass;
using tagbench::Values;

// The sandbox --------------------------------------------------------------------------------

// A temporary folder that holds the settings, the registry, the home folder and the files of
// the run, and goes with everything in it when the run ends.
class Sandbox {
public:
    Sandbox() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenza-bench-XXXXXX";
        if (mkdtemp(pattern.data())) {
            root_ = pattern;
        }
    }
    ~Sandbox() {
        if (!root_.empty()) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Points the settings, the registry and the home folder below the sandbox.
    bool enter() const {
        if (root_.empty()) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return false;
        }
        const std::pair<const char*, const char*> places[] = {
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},
            {"QUENZA_PROGRAM_DIR", "program"},
            {"HOME", "home"},
        };
        for (const auto& [variable, folder] : places) {
            std::error_code error;
            fs::create_directories(root_ / folder, error);
            if (error) {
                std::fprintf(stderr, "cannot create %s: %s\n", (root_ / folder).c_str(),
                             error.message().c_str());
                return false;
            }
            setenv(variable, (root_ / folder).c_str(), 1);
        }
        return true;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};
// Timing --------------------------------------------------------------------------------------

double timedMs(const std::function<void()>& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRow(const char* reader, const std::vector<double>& times, int files) {
    const double mid = median(times);
    std::printf("%-10s %10.1f %10.1f %12.0f\n", reader, mid,
                *std::min_element(times.begin(), times.end()), files / (mid / 1000));
}

bool registerLibrary() {
    return registerOrvaneLibrary(QUENZA_BENCH_ORVANE_MP3);
}

}  // namespace

int main(int argc, char** argv) {
    int files = 10000;
    int rounds = 5;
    bool runOrvane = true;
    bool runTaglib = true;
    int numbers = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--only=orvane") {
            runTaglib = false;
        } else if (arg == "--only=taglib") {
            runOrvane = false;
        } else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0])) &&
                   numbers < 2) {
            (numbers++ == 0 ? files : rounds) = std::max(1, std::atoi(argv[i]));
        } else {
            std::fprintf(stderr, "usage: %s [FILES [ROUNDS]] [--only=orvane|taglib]\n", argv[0]);
            return 1;
        }
    }

    Sandbox sandbox;
    if (!sandbox.enter() || !registerLibrary()) {
        return 1;
    }
    Corpus corpus;
    if (!makeFiles(sandbox.root() / "music", files, corpus)) {
        return 1;
    }
    std::printf(
        "%d files, %.1f MB: %d ID3v2.3, %d ID3v2.4, %d ID3v2.2, %d without ID3v2; %d with ID3v1, "
        "%d with a picture, %d VBR\n",
        files, static_cast<double>(corpus.bytes) / 1e6, corpus.v23, corpus.v24, corpus.v22,
        corpus.noV2, corpus.v1, corpus.pictures, corpus.vbr);

    OrvaneReader orvane(corpus.paths);
    if (runOrvane && !orvane.create()) {
        return 1;
    }

    // The untimed pass: warms the page cache and collects what each reader found.
    Checksum orvaneSum, taglibSum;
    std::vector<Values> orvaneValues, taglibValues;
    if (runOrvane) {
        orvane.pass(orvaneSum, &orvaneValues);
    }
    if (runTaglib) {
        taglibPass(corpus.paths, taglibSum, &taglibValues);
    }
    if (runOrvane && runTaglib) {
        const int mismatches = compare(corpus, orvaneValues, taglibValues);
        std::printf(
            "compared title, artist, album, bit rate, frequency, duration, channels: "
            "%d mismatches in %d files\n",
            mismatches, files);
    }

    std::vector<double> orvaneMs, taglibMs;
    for (int round = 0; round < rounds; ++round) {
        // Each reader goes first in every other round, so neither always finds the caches as
        // the other left them.
        const auto runO = [&] {
            if (runOrvane) {
                orvaneMs.push_back(timedMs([&] { orvane.pass(orvaneSum); }));
            }
        };
        const auto runT = [&] {
            if (runTaglib) {
                taglibMs.push_back(timedMs([&] { taglibPass(corpus.paths, taglibSum); }));
            }
        };
        if (round % 2 == 0) {
            runO();
            runT();
        } else {
            runT();
            runO();
        }
    }

    std::printf("\n%-10s %10s %10s %12s\n", "reader", "median ms", "best ms", "files/s");
    if (runOrvane) {
        printRow("OrvaneMP3", orvaneMs, files);
    }
    if (runTaglib) {
        printRow("TagLib", taglibMs, files);
    }
    if (runOrvane && runTaglib) {
        std::printf("ratio OrvaneMP3/TagLib (median time): %.2f  (below 1: OrvaneMP3 faster)\n",
                    median(orvaneMs) / median(taglibMs));
    }
    std::printf("(%d rounds after one untimed pass; digests %016llx %016llx)\n", rounds,
                static_cast<unsigned long long>(orvaneSum.sum),
                static_cast<unsigned long long>(taglibSum.sum));
    return 0;
}

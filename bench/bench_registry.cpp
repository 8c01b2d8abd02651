// How long the start's class lookup takes with a registration for all users of many sections
// (12,500, 25,000 and 50,000 keys, each with two values), above the same lookup with no
// registration at all: the time the registry adds to a start.
//
//     cmake --build build --target bench_registry
//     build/bench/bench_registry [rounds]     (prints the medians in ms and the ratios)
//
// The class asked for lies in the last section, so the whole file is read. Everything lives in
// a temporary folder: XDG_CONFIG_HOME and XDG_CONFIG_DIRS point there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/registry.h"

namespace {

constexpr const char* kClassKey = "HKEY_CLASSES_ROOT\\CLSID\\{%08X-0000-4000-8000-000000000000}";

std::string classKey(int number) {
    char key[96];
    std::snprintf(key, sizeof key, kClassKey, static_cast<unsigned>(number));
    return key;
}

std::string registryText(int sections) {
    std::string text;
    for (int i = 0; i < sections; ++i) {
        text += "[" + classKey(i) + "\\InprocServer32]\n@=\"/usr/lib/quenza/library" +
                std::to_string(i) + ".so\"\n\"ThreadingModel\"=\"Apartment\"\n\n";
    }
    return text;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The median of `rounds` lookups of the last class, in milliseconds.
double lookupMs(int sections, int rounds) {
    const std::string key = classKey(std::max(sections - 1, 0)) + "\\InprocServer32";
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto found = com::registry::value(key);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (sections > 0 && !found) {
            std::fprintf(stderr, "the class of %d sections was not found\n", sections);
            std::exit(1);
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char work[] = "/tmp/quenza-bench-registry-XXXXXX";
    if (!::mkdtemp(work)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = work;
    const std::string machine = root + "/machine";
    ::mkdir(machine.c_str(), 0755);
    ::mkdir((machine + "/Tessaly").c_str(), 0755);
    ::mkdir((root + "/config").c_str(), 0755);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", machine.c_str(), 1);
    const std::string file = machine + "/Tessaly/registry.txt";

    const double empty = lookupMs(0, rounds);
    std::printf("%-10s %12s %12s\n", "sections", "lookup ms", "above empty");
    std::printf("%-10d %12.2f %12s\n", 0, empty, "-");
    double previous = 0;
    for (const int sections : {12500, 25000, 50000}) {
        if (!writeFile(file, registryText(sections))) {
            std::perror("write");
            return 1;
        }
        const double ms = lookupMs(sections, rounds);
        std::printf("%-10d %12.2f %12.2f", sections, ms, ms - empty);
        if (previous > 0) {
            std::printf("   x%.2f for twice the sections", (ms - empty) / previous);
        }
        std::printf("\n");
        previous = ms - empty;
    }
    std::printf("goal: under 100 ms above empty for 50000 sections, about x2 for twice as many\n");
    ::unlink(file.c_str());
    ::rmdir((machine + "/Tessaly").c_str());
    ::rmdir(machine.c_str());
    ::rmdir((root + "/config").c_str());
    ::rmdir(work);
    return 0;
}

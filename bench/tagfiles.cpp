// Making the tag benchmark's files: the words of their tags, ID3v2 tags of three versions, ID3v1
// tags and MPEG-1 Layer III frames behind them.
#include "bench/tagfiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tagbench {
namespace {

namespace fs = std::filesystem;

// Making the files ----------------------------------------------------------------------------

using Rng = std::mt19937;

int pick(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}
template <class T, std::size_t N>
const T& anyOf(Rng& rng, const T (&items)[N]) {
    return items[static_cast<std::size_t>(pick(rng, 0, static_cast<int>(N) - 1))];
}
bool chance(Rng& rng, double probability) {
    return std::bernoulli_distribution(probability)(rng);
}

// A word as the ID3v2 tags hold it and as an ID3v1 tag (ASCII only) would spell it.
struct Word {
    const char* text;
    const char* ascii;
};

constexpr Word kTitleWords[] = {
    {"Morning", "Morning"},   {"Glass", "Glass"},       {"River", "River"},
    {"Échappée", "Echappee"}, {"Über", "Uber"},         {"Wolken", "Wolken"},
    {"Niña", "Nina"},         {"Fjørd", "Fjord"},       {"Silent", "Silent"},
    {"Château", "Chateau"},   {"Paper", "Paper"},       {"Kites", "Kites"},
    {"Москва", "Moskva"},     {"Ночь", "Noch"},         {"東京", "Tokyo"},
    {"夜明け", "Yoake"},      {"Ελπίδα", "Elpida"},     {"Çay", "Cay"},
    {"Señal", "Senal"},       {"Crème", "Creme"},       {"Noël", "Noel"},
    {"Harbour", "Harbour"},   {"Lanterns", "Lanterns"}, {"Copper", "Copper"},
    {"Sky", "Sky"},           {"Ångström", "Angstrom"}, {"Blue", "Blue"},
    {"Static", "Static"},     {"Orchard", "Orchard"},   {"Dún", "Dun"},
};

constexpr Word kArtists[] = {
    {"The Tessellates", "The Tessellates"},
    {"Mira Kovač", "Mira Kovac"},
    {"Jürgen Blau", "Jurgen Blau"},
    {"Ørjan Lie", "Orjan Lie"},
    {"Лена Соколова", "Lena Sokolova"},
    {"坂本 みどり", "Sakamoto Midori"},
    {"Los Caminos", "Los Caminos"},
    {"Zoë Park", "Zoe Park"},
    {"Paper Moons", "Paper Moons"},
    {"Hélène & the Quiet", "Helene & the Quiet"},
    {"Δέσποινα", "Despoina"},
    {"North of Nowhere", "North of Nowhere"},
};

constexpr const char* kGenreTexts[] = {"(17)Rock", "(13)", "Jazz", "(52)Electronic",
                                       "Folk",     "(32)", "Pop",  "Ambient"};

// The texts of one file, in UTF-8, and the ASCII ones of its ID3v1 tag.
struct Texts {
    std::string title, artist, album, comment, genre, track, year;
    std::string asciiTitle, asciiArtist, asciiAlbum;
};

void appendWord(std::string& text, std::string& ascii, const Word& word) {
    if (!text.empty()) {
        text += ' ';
        ascii += ' ';
    }
    text += word.text;
    ascii += word.ascii;
}

Texts makeTexts(Rng& rng, int index) {
    Texts t;
    const int words = pick(rng, 1, 3);
    for (int i = 0; i < words; ++i) {
        appendWord(t.title, t.asciiTitle, anyOf(rng, kTitleWords));
    }
    if (chance(rng, 0.3)) {
        const std::string number = " " + std::to_string(index);
        t.title += number;
        t.asciiTitle += number;
    }
    const Word& artist = anyOf(rng, kArtists);
    t.artist = artist.text;
    t.asciiArtist = artist.ascii;
    for (int i = 0; i < 2; ++i) {
        appendWord(t.album, t.asciiAlbum, anyOf(rng, kTitleWords));
    }
    if (chance(rng, 0.2)) {
        const std::string volume = " Vol. " + std::to_string(pick(rng, 1, 4));
        t.album += volume;
        t.asciiAlbum += volume;
    }
    t.comment = "Take " + std::to_string(pick(rng, 1, 9)) + ", mastered " +
                std::to_string(pick(rng, 1995, 2023));
    t.genre = anyOf(rng, kGenreTexts);
    const int tracks = pick(rng, 8, 16);
    t.track = std::to_string(pick(rng, 1, tracks)) + "/" + std::to_string(tracks);
    t.year = std::to_string(pick(rng, 1965, 2023));
    return t;
}

std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out += cp;
        i += length;
    }
    return out;
}

bool isLatin1(std::string_view utf8) {
    const std::u32string cps = codePoints(utf8);
    return std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c <= 0xFF; });
}

std::string latin1(std::string_view utf8) {
    std::string out;
    for (const char32_t c : codePoints(utf8)) {
        out += static_cast<char>(c);
    }
    return out;
}

// UTF-16 little-endian behind its byte order mark, as taggers write encoding 1.
std::string utf16WithBom(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    for (char32_t c : codePoints(utf8)) {
        auto unit = [&out](char32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string synchsafe(std::uint32_t value) {
    return {static_cast<char>((value >> 21) & 0x7F), static_cast<char>((value >> 14) & 0x7F),
            static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

std::string randomBytes(Rng& rng, std::size_t count) {
    std::string out(count, '\0');
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 4 == 0) {
            bits = static_cast<std::uint32_t>(rng());
        }
        // No 0xFF, so that no stray frame sync turns up inside the audio or a picture.
        out[i] = static_cast<char>(std::min<std::uint32_t>((bits >> (8 * (i % 4))) & 0xFF, 0xFE));
    }
    return out;
}

enum class Version { None, V22, V23, V24 };

// One ID3v2 frame of the tag's version.
std::string frame(Version version, std::string_view id, std::string_view payload) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    switch (version) {
        case Version::V22:
            return std::string(id) + bigEndian(size, 3) + std::string(payload);
        case Version::V23:
            return std::string(id) + bigEndian(size, 4) + std::string(2, '\0') +
                   std::string(payload);
        default:
            return std::string(id) + synchsafe(size) + std::string(2, '\0') + std::string(payload);
    }
}

// The encoding byte and the text as the version's taggers usually write it: ID3v2.4 in UTF-8,
// the older versions in Latin-1 where it reaches and in UTF-16 elsewhere.
std::string encodedText(Version version, std::string_view utf8) {
    if (version == Version::V24) {
        return "\x03" + std::string(utf8);
    }
    if (isLatin1(utf8)) {
        return std::string(1, '\0') + latin1(utf8);
    }
    return "\x01" + utf16WithBom(utf8);
}

std::string picture(Rng& rng, Version version) {
    std::string jpeg = "\xFF\xD8\xFF\xE0" + bigEndian(16, 2) + std::string("JFIF", 5) +
                       randomBytes(rng, static_cast<std::size_t>(pick(rng, 10000, 30000))) +
                       "\xFF\xD9";
    if (version == Version::V22) {
        return std::string(1, '\0') + "JPG" + "\x03" + std::string(1, '\0') + jpeg;
    }
    return std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + "\x03" +
           std::string(1, '\0') + jpeg;
}

struct FileLayout {
    Version version = Version::V23;
    bool id3v1 = true;
    bool titleInV2 = true;  // false: the title comes from the ID3v1 tag
    bool picture = false;
    bool vbr = false;
    bool mono = false;
    int sampleRate = 44100;
    int bitrate = 128;  // kbit/s of the CBR frames
};

std::string id3v2Tag(Rng& rng, const FileLayout& layout, const Texts& t) {
    const Version v = layout.version;
    const bool v22 = v == Version::V22;
    std::string frames;
    const auto text = [&](const char* id22, const char* id, std::string_view value) {
        frames += frame(v, v22 ? id22 : id, encodedText(v, value));
    };
    if (layout.titleInV2) {
        text("TT2", "TIT2", t.title);
    }
    text("TP1", "TPE1", t.artist);
    text("TAL", "TALB", t.album);
    text("TRK", "TRCK", t.track);
    if (v == Version::V24) {
        text("", "TDRC", t.year);
    } else {
        text("TYE", "TYER", t.year);
    }
    text("TCO", "TCON", t.genre);
    if (chance(rng, 0.6)) {
        // Language, an empty description, the text.
        frames += frame(v, v22 ? "COM" : "COMM",
                        (v == Version::V24 ? std::string("\x03") : std::string(1, '\0')) + "eng" +
                            std::string(1, '\0') + t.comment);
    }
    if (chance(rng, 0.5)) {
        text("TEN", "TENC", "LAME 3.100");
    }
    if (layout.picture) {
        frames += frame(v, v22 ? "PIC" : "APIC", picture(rng, v));
    }
    // Taggers leave room to grow.
    frames += std::string(static_cast<std::size_t>(pick(rng, 0, 4) * 512), '\0');
    const char major = v22 ? 2 : v == Version::V23 ? 3 : 4;
    return "ID3" + std::string{major, 0, 0} + synchsafe(static_cast<std::uint32_t>(frames.size())) +
           frames;
}

std::string fitted(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, '\0');
    return out;
}

std::string id3v1Tag(Rng& rng, const Texts& t) {
    std::string out = "TAG" + fitted(t.asciiTitle, 30) + fitted(t.asciiArtist, 30) +
                      fitted(t.asciiAlbum, 30) + fitted(t.year, 4) + fitted(t.comment, 28);
    out += '\0';
    out += static_cast<char>(pick(rng, 1, 16));
    out += static_cast<char>(pick(rng, 0, 147));
    return out;
}

// MPEG-1 Layer III frames ---------------------------------------------------------------------

constexpr int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

int bitrateIndex(int kbps) {
    for (int i = 1; i < static_cast<int>(std::size(kBitrates)); ++i) {
        if (kBitrates[i] == kbps) {
            return i;
        }
    }
    return 9;
}

int sampleRateIndex(int hz) {
    return hz == 48000 ? 1 : hz == 32000 ? 2 : 0;
}

// Frames at 44.1 kHz take a padding byte now and then, as encoders spread the fraction.
class FrameWriter {
public:
    explicit FrameWriter(const FileLayout& layout) : layout_(layout) {}

    std::size_t length(int kbps) const {
        return static_cast<std::size_t>(144000 * kbps / layout_.sampleRate);
    }

    std::string header(int kbps, bool padding) const {
        const int mode = layout_.mono ? 3 : 1;  // single channel or joint stereo
        return {static_cast<char>(0xFF), static_cast<char>(0xFB),
                static_cast<char>((bitrateIndex(kbps) << 4) |
                                  (sampleRateIndex(layout_.sampleRate) << 2) | (padding ? 2 : 0)),
                static_cast<char>((mode << 6) | 0x04)};
    }

    // One frame of random audio behind empty side information, so a decoder takes it for
    // silence instead of stumbling over it.
    std::string next(Rng& rng, int kbps) {
        const bool padding = pad(kbps);
        const std::size_t size = length(kbps) + (padding ? 1 : 0);
        const std::size_t sideInfo = layout_.mono ? 17 : 32;
        return header(kbps, padding) + std::string(sideInfo, '\0') +
               randomBytes(rng, size - 4 - sideInfo);
    }

    // The Xing frame that opens a VBR stream.
    std::string xing(std::uint32_t frames, std::uint32_t bytes) const {
        const std::size_t size = length(128);
        std::string out = header(128, false) + std::string(layout_.mono ? 17 : 32, '\0') + "Xing" +
                          bigEndian(0x0F, 4) + bigEndian(frames, 4) + bigEndian(bytes, 4);
        for (int i = 0; i < 100; ++i) {
            out += static_cast<char>(i * 256 / 100);
        }
        out += bigEndian(57, 4);
        out.resize(size, '\0');
        return out;
    }

private:
    bool pad(int kbps) {
        const int remainder = (144000 * kbps) % layout_.sampleRate;
        rest_ += remainder;
        if (rest_ >= layout_.sampleRate) {
            rest_ -= layout_.sampleRate;
            return true;
        }
        return false;
    }

    FileLayout layout_;
    int rest_ = 0;
};

std::string audio(Rng& rng, const FileLayout& layout) {
    const auto target = static_cast<std::size_t>(pick(rng, 30, 60) * 1024);
    FrameWriter writer(layout);
    std::string frames;
    std::uint32_t count = 0;
    while (frames.size() < target) {
        constexpr int kVbrRates[] = {96, 112, 128, 160, 192, 224, 256, 320};
        const int kbps = layout.vbr ? anyOf(rng, kVbrRates) : layout.bitrate;
        frames += writer.next(rng, kbps);
        ++count;
    }
    if (!layout.vbr) {
        return frames;
    }
    const std::size_t xingSize = writer.length(128);
    return writer.xing(count, static_cast<std::uint32_t>(frames.size() + xingSize)) + frames;
}
std::string v1Field(std::string text) {
    text.resize(std::min<std::size_t>(text.size(), 30));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
}  // namespace

bool makeFiles(const fs::path& folder, int count, Corpus& corpus) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    Rng rng(20240611);
    for (int i = 0; i < count; ++i) {
        FileLayout layout;
        const int roll = pick(rng, 0, 99);
        layout.version = roll < 62   ? Version::V23
                         : roll < 87 ? Version::V24
                         : roll < 94 ? Version::V22
                                     : Version::None;
        layout.id3v1 = layout.version == Version::None || chance(rng, 0.8);
        layout.titleInV2 = !layout.id3v1 || !chance(rng, 0.03);
        layout.picture = layout.version != Version::None && chance(rng, 0.15);
        layout.vbr = chance(rng, 0.3);
        layout.mono = chance(rng, 0.08);
        const int rate = pick(rng, 0, 99);
        layout.sampleRate = rate < 82 ? 44100 : rate < 95 ? 48000 : 32000;
        constexpr int kCbrRates[] = {128, 128, 160, 192, 192, 256, 320};
        layout.bitrate = anyOf(rng, kCbrRates);

        const Texts texts = makeTexts(rng, i);
        std::string bytes;
        if (layout.version != Version::None) {
            bytes += id3v2Tag(rng, layout, texts);
        }
        bytes += audio(rng, layout);
        if (layout.id3v1) {
            bytes += id3v1Tag(rng, texts);
        }

        char name[32];
        std::snprintf(name, sizeof name, "%05d.mp3", i);
        const fs::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }

        const bool v2 = layout.version != Version::None;
        corpus.paths.push_back(path.string());
        corpus.expected.push_back({layout.titleInV2 && v2 ? texts.title : v1Field(texts.asciiTitle),
                                   v2 ? texts.artist : v1Field(texts.asciiArtist),
                                   v2 ? texts.album : v1Field(texts.asciiAlbum)});
        corpus.bytes += bytes.size();
        corpus.v22 += layout.version == Version::V22;
        corpus.v23 += layout.version == Version::V23;
        corpus.v24 += layout.version == Version::V24;
        corpus.noV2 += !v2;
        corpus.v1 += layout.id3v1;
        corpus.pictures += layout.picture;
        corpus.vbr += layout.vbr;
    }
    return true;
}

}  // namespace tagbench

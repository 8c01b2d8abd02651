#include "engine/transforms/filetype.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/namescope.h"
#include "orvane/com/interfaces.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/files/filesystem.h"
#include "platform/mpegtables.h"
#include "platform/text/asciicase.h"
#include "platform/text/nativepath.h"

namespace engine {

namespace {

namespace fs = platform::fs;

// The text look never reads further than this into a file.
constexpr std::size_t kSampleSize = 64;

// The signature bytes of a table entry: one character per byte. A character beyond one byte
// could never equal a byte of the file, so such an entry is left out rather than mangled into a
// "?" that would match real question marks.
std::optional<std::string> signatureBytes(const QString& search) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(search.size()));
    for (const QChar c : search) {
        if (c.unicode() > 0xFF) {
            return std::nullopt;
        }
        bytes += static_cast<char>(c.unicode());
    }
    return bytes;
}

bool matches(const fs::ReadFile& file, const FileSignature& signature) {
    if (signature.offset == 0 || signature.search.isEmpty()) {
        return false;
    }
    const std::optional<std::string> wanted = signatureBytes(signature.search);
    if (!wanted) {
        return false;
    }
    // 1-based from the start, or counted back from the end so that -k is the first of the last
    // k bytes; either way the bytes must lie wholly inside the file.
    const auto length = static_cast<std::int64_t>(file.size());
    const std::int64_t position =
        signature.offset > 0 ? signature.offset : length + signature.offset + 1;
    const auto count = static_cast<std::int64_t>(wanted->size());
    if (position < 1 || position - 1 + count > length) {
        return false;
    }
    std::string found(wanted->size(), '\0');
    const auto read =
        file.readAt(static_cast<std::uint64_t>(position - 1), found.data(), found.size());
    return read && *read == found.size() && found == *wanted;
}

// The frame look reads no further than this behind an ID3v2 tag: the search range of the tag
// library, and room for the two longest frames after it.
constexpr std::size_t kFrameSearch = 10000;
constexpr std::size_t kLongestFrame = 2900;
// MPEG 2.5 Layer III at 8 kbit/s and 12 kHz; a file shorter than two such frames holds no
// stream, so the look does not read it at all (and leaves its access time alone).
constexpr std::size_t kShortestFrame = 48;
// Frames of one stream in a row that make MPEG audio, unless the stream ends the file sooner.
constexpr int kChainFrames = 3;

// How files of other kinds start whose jump tables and runs of -1 values chain like frame
// headers: programs, libraries and their objects (ELF, ar archives), terminal descriptions
// (both magic numbers), time-zone data and compiled GVariant tables.
constexpr std::string_view kNonAudioStarts[] = {std::string_view("\x7F"
                                                                 "ELF",
                                                                 4),
                                                std::string_view("!<arch>\n", 8),
                                                std::string_view("\x1A\x01", 2),
                                                std::string_view("\x1E\x02", 2),
                                                std::string_view("TZif", 4),
                                                std::string_view("GVariant", 8)};

constexpr std::uint32_t kLayerOne = 3;

// The length in bytes of the MPEG audio frame the four bytes at `at` start, or 0 when they are
// no valid frame header (no sync, a reserved version, layer, bit rate, frequency or emphasis).
// `kind` gets the bits a following frame of the same stream shares (version, layer, frequency).
std::size_t frameLength(std::string_view bytes, std::size_t at, std::uint32_t* kind) {
    if (at + 4 > bytes.size()) {
        return 0;
    }
    std::uint32_t header = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        header = (header << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    const std::uint32_t version = (header >> 19) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const std::uint32_t layer = (header >> 17) & 3;    // 3: Layer I, 2: II, 1: III
    const std::uint32_t bitrateIndex = (header >> 12) & 15;
    const std::uint32_t frequencyIndex = (header >> 10) & 3;
    if ((header >> 21) != 0x7FF || version == 1 || layer == 0 || bitrateIndex == 0 ||
        bitrateIndex == 15 || frequencyIndex == 3 || (header & 3) == 2) {
        return 0;
    }
    namespace mpeg = platform::mpeg;
    const bool mpeg1 = version == 3;
    const mpeg::BitrateRow& bitrates =
        mpeg1 ? (layer == 3   ? mpeg::kMpeg1Layer1
                 : layer == 2 ? mpeg::kMpeg1Layer2
                              : mpeg::kMpeg1Layer3)
              : (layer == 3 ? mpeg::kLowLayer1 : mpeg::kLowLayers2And3);
    const mpeg::FrequencyRow& frequencies = mpeg1          ? mpeg::kMpeg1Frequencies
                                            : version == 2 ? mpeg::kMpeg2Frequencies
                                                           : mpeg::kMpeg25Frequencies;
    const std::size_t bitrate = static_cast<std::size_t>(bitrates[bitrateIndex]) * 1000;
    const auto frequency = static_cast<std::size_t>(frequencies[frequencyIndex]);
    const std::size_t padding = (header >> 9) & 1;
    if (kind != nullptr) {
        *kind = header & 0xFFFE0C00;
    }
    if (layer == 3) {
        return (12 * bitrate / frequency + padding) * 4;
    }
    const std::size_t factor = layer == 1 && !mpeg1 ? 72 : 144;
    return factor * bitrate / frequency + padding;
}

// Whether the stream whose header stands at `at` goes on for enough frames of the same version,
// layer and frequency: three in a row, or at least two that end the file or meet its ID3v1 tag
// (`endsFile`: the bytes reach the end of the file).
bool startsFrameChain(std::string_view bytes, std::size_t at, bool endsFile) {
    std::uint32_t kind = 0;
    std::size_t length = frameLength(bytes, at, &kind);
    int frames = 0;
    while (length != 0) {
        if (++frames == kChainFrames) {
            return true;
        }
        at += length;
        std::uint32_t nextKind = 0;
        length = frameLength(bytes, at, &nextKind);
        if (nextKind != kind) {
            length = 0;
        }
    }
    const bool atEnd =
        at == bytes.size() || (at + 128 == bytes.size() && bytes.substr(at, 3) == "TAG");
    return frames >= 2 && endsFile && atEnd;
}

// Whether the bytes hold MPEG audio: a chain of frames (above) that starts within the search
// range behind an ID3v2 tag. A single plausible header, or a pair, is what binary files hold by
// chance. Layer I counts only right at the start: its headers are the bytes FF FF or FF FE
// followed by almost anything, which the jump tables of programs and tables of -1 values repeat
// at a Layer I frame's length; no tool on hand writes Layer I behind other bytes.
bool holdsFrameChain(std::string_view bytes, bool endsFile) {
    const std::size_t last = std::min(bytes.size(), kFrameSearch + 1);
    for (std::size_t at = 0; at < last; ++at) {
        std::uint32_t kind = 0;
        if (frameLength(bytes, at, &kind) == 0 || (at != 0 && ((kind >> 17) & 3) == kLayerOne)) {
            continue;
        }
        if (startsFrameChain(bytes, at, endsFile)) {
            return true;
        }
    }
    return false;
}

// Where the audio starts: behind an ID3v2 tag at the start of the file (its size is stored in
// four bytes of seven bits; a footer adds ten), else at the first byte. Nothing when the file
// starts as a kind of file that is never audio.
std::optional<std::uint64_t> audioStartOf(const fs::ReadFile& file) {
    unsigned char header[10] = {};
    const auto read = file.readAt(0, header, sizeof header);
    if (!read) {
        return std::nullopt;
    }
    const std::string_view start(reinterpret_cast<const char*>(header), *read);
    for (const std::string_view magic : kNonAudioStarts) {
        if (start.starts_with(magic)) {
            return std::nullopt;
        }
    }
    if (*read != sizeof header || !start.starts_with("ID3")) {
        return 0;
    }
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        size = (size << 7) | (header[i] & 0x7F);
    }
    const bool footer = header[3] == 4 && (header[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// The frame look on the file, read once: up to the search range behind the ID3v2 tag.
bool hasFrameChain(const fs::ReadFile& file) {
    if (file.size() < 2 * kShortestFrame) {
        return false;
    }
    const std::optional<std::uint64_t> start = audioStartOf(file);
    if (!start || *start >= file.size()) {
        return false;
    }
    std::string bytes(kFrameSearch + 2 * kLongestFrame + 8, '\0');
    const auto read = file.readAt(*start, bytes.data(), bytes.size());
    if (!read) {
        return false;
    }
    bytes.resize(*read);
    return holdsFrameChain(bytes, *start + *read >= file.size());
}

bool hasMpegAudio(const QString& path, orvane::_cMP3File* mp3) {
    if (com::failed(mp3->Reset())) {
        return false;
    }
    // The program's path texts are already in the form the tag library decodes, so they go
    // over as they are, not through a conversion of their own.
    const com::Bstr name(
        std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()), path.size()));
    com::BSTR argument = name.get();
    com::VARIANT_BOOL read = com::VARIANT_FALSE;
    if (com::failed(mp3->ReadFile(&argument, &read)) || read != com::VARIANT_TRUE) {
        return false;
    }
    com::VARIANT_BOOL hasMpeg = com::VARIANT_FALSE;
    return com::succeeded(mp3->get_HasMPEG(&hasMpeg)) && hasMpeg == com::VARIANT_TRUE;
}

bool isHtmlStart(std::string_view sample) {
    constexpr std::string_view tag = "<html";
    for (std::size_t at = 0; at + tag.size() <= sample.size(); ++at) {
        if (platform::equalIgnoringAsciiCase(sample.substr(at, tag.size()), tag)) {
            return true;
        }
    }
    return false;
}

// The length of the UTF-8 sequence at `at` when it is a character from U+00A0 on, or when it
// is cut off by the end of the sample with its bytes so far valid; 0 when it is neither (a byte
// that starts no such sequence, or a C1 control, U+0080..U+009F, which is no text either).
std::size_t textCharacterLength(std::string_view sample, std::size_t at) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(sample[i]); };
    const unsigned char lead = byteAt(at);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead == 0xC2) {
        length = 2;
        low = 0xA0;
    } else if (lead >= 0xC3 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i == sample.size()) {
            return i;
        }
        const unsigned char next = byteAt(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// Text in the code pages of old (Latin-1, Windows-1252 letters) and text in UTF-8, whose
// characters beyond ASCII take bytes of 128..159 just as often as the C1 controls do: "ß" is
// C3 9F, a typographic apostrophe E2 80 99. A byte of a valid UTF-8 character is text; any
// other is judged alone.
bool isPlainText(std::string_view sample) {
    for (std::size_t at = 0; at < sample.size();) {
        const auto byte = static_cast<unsigned char>(sample[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = textCharacterLength(sample, at); length > 0) {
                at += length;
                continue;
            }
        }
        const bool control = byte < 32 && byte != 9 && byte != 10 && byte != 13;
        if (control || (byte >= 127 && byte <= 159) || byte == 255) {
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace

QString detectFileType(const QString& folder, const QString& name, const DetectOptions& options,
                       orvane::_cMP3File* mp3) {
    const QString path = folder + name;
    QString answer;
    std::optional<std::string> sample;
    bool frameChain = false;
    {
        // Opening refuses anything but a regular file before it could block on it.
        auto file = fs::ReadFile::open(platform::nativePath(path));
        if (!file || file->size() == 0) {
            return {};
        }
        for (const FileSignature& signature : options.signatures) {
            if (matches(*file, signature)) {
                answer = signature.extension;
                break;
            }
        }
        if (!answer.isEmpty() && answer != QLatin1String("wav")) {
            return answer;
        }
        if (options.tryMp3 && mp3 != nullptr) {
            frameChain = hasFrameChain(*file);
        }
        if (options.tryText) {
            std::string bytes(kSampleSize, '\0');
            const auto read = file->readAt(0, bytes.data(), bytes.size());
            // A sample that could not be read (or a file emptied meanwhile) holds no bytes to
            // judge; taken as it is it would pass for plain text.
            if (read && *read > 0) {
                bytes.resize(*read);
                sample = std::move(bytes);
            }
        }
    }

    // The tag library opens the file itself, so ours is closed by now. Its own search takes a
    // single plausible header; detection wants the chain of frames above.
    if (frameChain && hasMpegAudio(path, mp3)) {
        return QStringLiteral("mp3");
    }
    if (sample) {
        if (isHtmlStart(*sample)) {
            return QStringLiteral("html");
        }
        if (isPlainText(*sample)) {
            return QStringLiteral("txt");
        }
    }
    return answer;
}

QString detectedName(const QString& folder, const QString& name, const DetectOptions& options,
                     orvane::_cMP3File* mp3) {
    if (name.endsWith(QLatin1String("dll"), Qt::CaseSensitive)) {
        return {};
    }
    const QString ext = detectFileType(folder, name, options, mp3);
    if (ext.isEmpty()) {
        return {};
    }
    if (options.keepExtension) {
        if (name.endsWith(ext, Qt::CaseSensitive)) {
            return {};
        }
        return name + QLatin1Char('.') + ext;
    }
    // A hidden file's leading dot starts its name (".face" becomes ".face.jpg"): taken as the
    // dot before an extension, it would leave ".jpg" and lose the whole name.
    return splitExtension(name, LeadingDot::BelongsToName).name + QLatin1Char('.') + ext;
}

}  // namespace engine

#include "engine/patterns/mp3name.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/log.h"
#include "engine/namescope.h"
#include "engine/patterns/expandedname.h"
#include "engine/patterns/numbers.h"
#include "engine/patterns/tokens.h"
#include "media/mpegaudio.h"
#include "orvane/com/interfaces.h"
#include "platform/files/filesystem.h"
#include "platform/genretable.h"
#include "platform/text/nativepath.h"
#include "platform/text/numberrules.h"

namespace engine {

namespace {

using orvane::_cID3Tags;
using orvane::_cID3V1Tag;
using orvane::_cID3V23Tag;
using orvane::_cID3V2Tag;
using orvane::_cMP3File;
using orvane::_cMPEGHeader;

// A failed call into the library ends the name, and the run or pass with it: it says the
// object is broken (memory ran out, a call was malformed), not that this file lacks a tag.
void check(com::HRESULT result) {
    if (com::succeeded(result)) {
        return;
    }
    if (result == com::E_OUTOFMEMORY) {
        throw TransformFailure(kOutOfMemory);
    }
    throw TransformFailure({static_cast<int>(result), QStringLiteral("Automation error")});
}

// A tag text up to its first NUL or line break (firstLineOf): text frames often end in a NUL,
// and the library joins repeated frames with CR LF.
QString textOf(std::u16string_view text) {
    return firstLineOf(QStringView(text.data(), static_cast<qsizetype>(text.size()))).toString();
}

QString textOf(const com::Bstr& value) {
    return textOf(value.view());
}

// The name of a reference to the ID3v1 genre list: a number names a row of the shared table
// (nothing past it); "RX" and "CR" are the two words the ID3 standard adds, Remix and Cover.
std::optional<QString> referencedGenre(QStringView reference) {
    if (reference == u"RX") {
        return QStringLiteral("Remix");
    }
    if (reference == u"CR") {
        return QStringLiteral("Cover");
    }
    if (reference.isEmpty() || !std::all_of(reference.begin(), reference.end(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    // Past the table either way; kept small so that no run of digits overflows.
    int number = 0;
    for (const QChar c : reference) {
        number = std::min(number * 10 + (c.unicode() - u'0'), 1000);
    }
    const auto& names = platform::id3::kGenreNames;
    return std::cmp_less(number, names.size())
               ? QString::fromUtf16(names[static_cast<std::size_t>(number)])
               : QString();
}

// An ID3v2 genre without the references to the ID3v1 genre list that lead it: "(17)Rock" is
// "Rock", and so is " (17)Rock" (blanks before a reference go with it). Only a number, "RX" or
// "CR" in brackets is a reference; any other text stays whole, brackets and all: "Rock (Live)",
// "Relaxation :)", "((text". When nothing but references is left ("(17)", "(17)(18)", "(RX)",
// as several taggers store a genre), the first reference is named. ID3v2.4 writes a reference
// bare, without brackets ("17", "RX"): a whole text of that form is named the same way.
QString withoutGenreReferences(const QString& genre) {
    if (const auto bare = referencedGenre(genre)) {
        return *bare;
    }
    qsizetype start = 0;
    std::optional<QString> first;
    for (;;) {
        qsizetype open = start;
        while (open < genre.size() && genre[open] == u' ') {
            ++open;
        }
        if (open == genre.size() || genre[open] != u'(') {
            break;
        }
        const qsizetype close = genre.indexOf(u')', open + 1);
        const auto named =
            close < 0 ? std::nullopt
                      : referencedGenre(QStringView(genre).sliced(open + 1, close - open - 1));
        if (!named) {
            break;
        }
        if (!first) {
            first = named;
        }
        start = close + 1;
    }
    const QString rest = genre.sliced(start);
    if (!first || !rest.trimmed().isEmpty()) {
        return first ? rest : genre;
    }
    return *first;
}

template <class Interface>
QString text(Interface* object, com::HRESULT (Interface::*getter)(com::BSTR*)) {
    com::Bstr value;
    check((object->*getter)(value.put()));
    return textOf(value);
}

template <class Interface>
com::LONG number(Interface* object, com::HRESULT (Interface::*getter)(com::LONG*)) {
    com::LONG value = 0;
    check((object->*getter)(&value));
    return value;
}

template <class Interface>
bool flag(Interface* object, com::HRESULT (Interface::*getter)(com::VARIANT_BOOL*)) {
    com::VARIANT_BOOL value = com::VARIANT_FALSE;
    check((object->*getter)(&value));
    return value != com::VARIANT_FALSE;
}

template <class Interface, class Child>
com::ComPtr<Child> child(Interface* object, com::HRESULT (Interface::*getter)(Child**)) {
    com::ComPtr<Child> value;
    check((object->*getter)(reinterpret_cast<Child**>(value.put())));
    return value;
}

com::Bstr bstrOf(const QString& text) {
    return com::Bstr(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// The ID3v2 frames of the five frame tokens: four-letter IDs for versions 3 and 4, and the
// three-letter IDs of the same frames for version 2.
struct FrameIds {
    const char* v34;
    const char* v2;
};
constexpr FrameIds kComposerFrames{"TCOM", "TCM"};
constexpr FrameIds kOrigArtistFrames{"TOPE", "TOA"};
constexpr FrameIds kCopyrightFrames{"TCOP", "TCR"};
constexpr FrameIds kEncodedByFrames{"TENC", "TEN"};
constexpr FrameIds kBpmFrames{"TBPM", "TBP"};

// Whether the frame list "ID;ID;..." names the frame, as a whole entry.
bool listsFrame(const QString& frameList, const QString& id) {
    return (QLatin1Char(';') + frameList).contains(QLatin1Char(';') + id + QLatin1Char(';'));
}

// The frame list whole, not cut as a value is: an ID read from a damaged frame may hold a
// NUL or a line break, and the frames after it are listed all the same.
template <class VersionTag>
QString frameList(VersionTag* tag) {
    com::Bstr list;
    check(tag->get_FrameList(list.put()));
    const std::u16string_view view = list.view();
    return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

template <class VersionTag>
QString frameText(VersionTag* tag, const QString& id) {
    if (!tag || !listsFrame(frameList(tag), id)) {
        return {};
    }
    com::Bstr argument = bstrOf(id);
    com::BSTR frameId = argument.get();
    com::Bstr value;
    check(tag->GetText(&frameId, value.put()));
    return textOf(value);
}

}  // namespace

// What one file gives the tokens. Each object is fetched from the library on the first token
// that needs it.
class Mp3Values {
public:
    Mp3Values(_cMP3File* mp3, const QString& fileName, qint64 fileSize, const Mp3Options& options)
        : mp3_(mp3), fileName_(fileName), fileSize_(fileSize), options_(options) {}

    const QString& fileName() const { return fileName_; }
    qint64 fileSize() const { return fileSize_; }

    _cID3Tags* tags() {
        if (!tagsFetched_) {
            tagsFetched_ = true;
            if (flag(mp3_, &_cMP3File::get_HasID3Tag)) {
                tags_ = child(mp3_, &_cMP3File::get_ID3Tags);
            }
        }
        return tags_.get();
    }

    _cID3V1Tag* v1() {
        if (!v1Fetched_) {
            v1Fetched_ = true;
            if (_cID3Tags* all = tags(); all && flag(all, &_cID3Tags::get_HasID3V1)) {
                v1_ = child(all, &_cID3Tags::get_ID3V1Tag);
            }
        }
        return v1_.get();
    }

    // The combined text (ID3v2 first, then ID3v1) or, with ID3v2 not preferred, the ID3v1
    // text alone.
    QString id3Text(com::HRESULT (_cID3Tags::*combined)(com::BSTR*),
                    com::HRESULT (_cID3V1Tag::*own)(com::BSTR*)) {
        _cID3Tags* all = tags();
        if (!all) {
            return {};
        }
        if (options_.useId3v2) {
            return text(all, combined);
        }
        _cID3V1Tag* tag = v1();
        return tag ? text(tag, own) : QString();
    }

    QString genreText() {
        _cID3Tags* all = tags();
        if (!all) {
            return {};
        }
        if (options_.useId3v2) {
            return withoutGenreReferences(text(all, &_cID3Tags::get_Genre));
        }
        _cID3V1Tag* tag = v1();
        if (!tag) {
            return {};
        }
        com::LONG code = number(tag, &_cID3V1Tag::get_Genre);
        com::VARIANT name;
        check(tag->GenreString(&code, &name));
        QString genre;
        if (name.vt == com::VT_BSTR) {
            genre = textOf(com::bstrView(name.bstrVal));
        }
        com::VariantClear(&name);
        return genre;
    }

    // An ID3v2.4 tag keeps its year as the start of the recording time (TDRC, "2019-04-01"),
    // which the combined year does not read: its first four digits, when it starts with them,
    // else the combined year (the ID3v1 one). A version 3 tag without a year frame (TYER) may
    // hold TDRC all the same, as taggers leave it when they save version 4 frames as version 3.
    QString yearText() {
        if (options_.useId3v2) {
            _cID3Tags* all = tags();
            if (all && flag(all, &_cID3Tags::get_HasID3V2)) {
                const com::ComPtr<_cID3V2Tag> tag = child(all, &_cID3Tags::get_ID3V2Tag);
                const com::LONG version = tag ? number(tag.get(), &_cID3V2Tag::get_Version) : 0;
                QString time;
                if (version == 4) {
                    time = frameText(child(tag.get(), &_cID3V2Tag::get_ID3V24Tag).get(),
                                     QStringLiteral("TDRC"));
                } else if (version == 3) {
                    const com::ComPtr<_cID3V23Tag> v23 =
                        child(tag.get(), &_cID3V2Tag::get_ID3V23Tag);
                    if (v23 && !listsFrame(frameList(v23.get()), QStringLiteral("TYER"))) {
                        time = frameText(v23.get(), QStringLiteral("TDRC"));
                    }
                }
                const bool digits =
                    time.size() >= 4 && std::all_of(time.cbegin(), time.cbegin() + 4,
                                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
                if (digits) {
                    return time.left(4);
                }
            }
        }
        return id3Text(&_cID3Tags::get_Year, &_cID3V1Tag::get_Year);
    }

    // The track number alone: "05/12" gives "05"; a track of 0 or none gives nothing.
    QString trackText() {
        _cID3Tags* all = tags();
        if (!all) {
            return {};
        }
        if (options_.useId3v2) {
            QString track = text(all, &_cID3Tags::get_Track);
            if (platform::vbVal(track) == 0) {
                return {};
            }
            const qsizetype slash = track.indexOf(QLatin1Char('/'));
            return slash < 0 ? track : track.left(slash);
        }
        _cID3V1Tag* tag = v1();
        if (!tag) {
            return {};
        }
        const com::LONG track = number(tag, &_cID3V1Tag::get_Track);
        return track == 0 ? QString() : QString::number(track);
    }

    QString v2FrameText(const FrameIds& ids) {
        _cID3Tags* all = tags();
        if (!all || !flag(all, &_cID3Tags::get_HasID3V2)) {
            return {};
        }
        const com::ComPtr<_cID3V2Tag> tag = child(all, &_cID3Tags::get_ID3V2Tag);
        if (!tag) {
            return {};
        }
        switch (number(tag.get(), &_cID3V2Tag::get_Version)) {
            case 2:
                return frameText(child(tag.get(), &_cID3V2Tag::get_ID3V22Tag).get(),
                                 QLatin1String(ids.v2));
            case 3:
                return frameText(child(tag.get(), &_cID3V2Tag::get_ID3V23Tag).get(),
                                 QLatin1String(ids.v34));
            case 4:
                return frameText(child(tag.get(), &_cID3V2Tag::get_ID3V24Tag).get(),
                                 QLatin1String(ids.v34));
            default:
                return {};
        }
    }

    _cMPEGHeader* header() {
        if (!headerFetched_) {
            headerFetched_ = true;
            if (flag(mp3_, &_cMP3File::get_HasMPEG)) {
                header_ = child(mp3_, &_cMP3File::get_MPEGHeader);
            }
        }
        return header_.get();
    }

private:
    _cMP3File* mp3_;
    const QString& fileName_;
    qint64 fileSize_;
    const Mp3Options& options_;
    bool tagsFetched_ = false;
    bool v1Fetched_ = false;
    bool headerFetched_ = false;
    com::ComPtr<_cID3Tags> tags_;
    com::ComPtr<_cID3V1Tag> v1_;
    com::ComPtr<_cMPEGHeader> header_;
};

namespace {

// An ID3 text: the combined one (ID3v2 first, then ID3v1), or the ID3v1 one alone.
template <com::HRESULT (_cID3Tags::*Combined)(com::BSTR*),
          com::HRESULT (_cID3V1Tag::*Own)(com::BSTR*)>
TokenValue tagText(Mp3Values& file) {
    return filledValue(file.id3Text(Combined, Own));
}

template <const FrameIds& Ids>
TokenValue frameValue(Mp3Values& file) {
    return filledValue(file.v2FrameText(Ids));
}

// A value of the MPEG header: missing when the file has none.
template <TokenValue (*Read)(_cMPEGHeader*)>
TokenValue mpegValue(Mp3Values& file) {
    _cMPEGHeader* mpeg = file.header();
    return mpeg ? Read(mpeg) : std::nullopt;
}

// A VBR file without a frame count has no known length (-1).
template <std::string (*Format)(std::int64_t)>
TokenValue lengthText(_cMPEGHeader* mpeg) {
    const com::LONG seconds = number(mpeg, &_cMPEGHeader::get_Duration);
    return seconds < 0 ? std::nullopt : TokenValue(QString::fromStdString(Format(seconds)));
}

TokenValue bitrateText(_cMPEGHeader* mpeg) {
    const com::LONG bitrate = number(mpeg, &_cMPEGHeader::get_Bitrate);
    return bitrate < 0 ? std::nullopt : TokenValue(QString::number(bitrate));
}

TokenValue versionText(_cMPEGHeader* mpeg) {
    return text(mpeg, &_cMPEGHeader::get_Version)
        .remove(QLatin1String(" version"), Qt::CaseInsensitive);
}

TokenValue layerText(_cMPEGHeader* mpeg) {
    return text(mpeg, &_cMPEGHeader::get_Layer)
        .replace(QLatin1String("III"), QLatin1String("3"))
        .replace(QLatin1String("II"), QLatin1String("2"))
        .replace(QLatin1String("I"), QLatin1String("1"));
}

TokenValue stereoText(_cMPEGHeader* mpeg) {
    return text(mpeg, &_cMPEGHeader::get_Mode) == QLatin1String("Single Channel")
               ? QStringLiteral("Mono")
               : QStringLiteral("Stereo");
}

TokenValue modeText(_cMPEGHeader* mpeg) {
    const QString mode = text(mpeg, &_cMPEGHeader::get_Mode);
    return mode == QLatin1String("Single Channel") ? QStringLiteral("Mono") : mode;
}

template <com::LONG Divisor>
TokenValue frequencyText(_cMPEGHeader* mpeg) {
    return QString::number(number(mpeg, &_cMPEGHeader::get_Frequency) / Divisor);
}

TokenValue genreValue(Mp3Values& file) {
    const QString genre = file.genreText();
    return genre == QLatin1String("Unknown") ? std::nullopt : filledValue(genre);
}

TokenValue yearValue(Mp3Values& file) {
    return filledValue(file.yearText());
}

TokenValue trackValue(Mp3Values& file) {
    return filledValue(file.trackText());
}

TokenValue normalizedTrackValue(Mp3Values& file) {
    const QString track = file.trackText();
    return track.isEmpty() ? std::nullopt : TokenValue(numberNormalize(track, 2));
}

TokenValue fileNameValue(Mp3Values& file) {
    return splitExtension(file.fileName()).name;
}

// An empty extension is a value all the same.
TokenValue fileExtValue(Mp3Values& file) {
    return splitExtension(file.fileName()).extension;
}

TokenValue sizeBytesValue(Mp3Values& file) {
    return QString::number(file.fileSize());
}

TokenValue sizeMegabytesValue(Mp3Values& file) {
    return platform::numberText(
        platform::roundHalfEven(static_cast<double>(file.fileSize()) / 1048576.0, 2));
}

// Each row: the token, the picker's caption, how it expands. The order is the picker's; where
// one token begins another ("<TRACK>", "<TRACKN>"), the closing bracket keeps them apart.
// clang-format off
constexpr Mp3Token kMp3Tokens[] = {
    {"<ARTIST>", "Artist", tagText<&_cID3Tags::get_Artist, &_cID3V1Tag::get_Artist>,
     TokenRole::Value},
    {"<TITLE>", "Title", tagText<&_cID3Tags::get_Title, &_cID3V1Tag::get_Title>,
     TokenRole::Value},
    {"<ALBUM>", "Album", tagText<&_cID3Tags::get_Album, &_cID3V1Tag::get_Album>,
     TokenRole::Value},
    {"<YEAR>", "Year", yearValue, TokenRole::Value},
    {"<COMMENT>", "Comment", tagText<&_cID3Tags::get_Comments, &_cID3V1Tag::get_Comments>,
     TokenRole::Value},
    {"<GENRE>", "Genre", genreValue, TokenRole::Value},
    {"<TRACK>", "Track Number", trackValue, TokenRole::Value},
    {"<TRACKN>", "Track Number (Normalized)", normalizedTrackValue, TokenRole::Value},
    {"<LENGTH>", "Length (Long)", mpegValue<lengthText<media::formatLength>>, TokenRole::Value},
    {"<LENGTHS>", "Length (Short)", mpegValue<lengthText<media::formatLengthShort>>,
     TokenRole::Value},
    {"<BITRATE>", "Bitrate", mpegValue<bitrateText>, TokenRole::Value},
    {"<STEREO>", "Stereo or Mono", mpegValue<stereoText>, TokenRole::Value},
    {"<FREQ>", "Frequency (Hz)", mpegValue<frequencyText<1>>, TokenRole::Value},
    {"<FREQS>", "Frequency (kHz)", mpegValue<frequencyText<1000>>, TokenRole::Value},
    {"<MPEG>", "MPEG Version", mpegValue<versionText>, TokenRole::Value},
    {"<LAYER>", "MPEG Layer", mpegValue<layerText>, TokenRole::Value},
    {"<SMODE>", "MPEG Stereo Mode", mpegValue<modeText>, TokenRole::Value},
    {"<FILENAME>", "Current Filename", fileNameValue, TokenRole::Value},
    {"<FILEEXT>", "Current File Extension", fileExtValue, TokenRole::Value},
    {"<SIZEB>", "File Size (in Bytes)", sizeBytesValue, TokenRole::Value},
    {"<SIZE>", "File Size (in MB)", sizeMegabytesValue, TokenRole::Value},
    {"<COMPOSER>", "Composer (ID3v2)", frameValue<kComposerFrames>, TokenRole::Value},
    {"<ORIGARTIST>", "Original Artist (ID3v2)", frameValue<kOrigArtistFrames>,
     TokenRole::Value},
    {"<COPYRIGHT>", "Copyright (ID3v2)", frameValue<kCopyrightFrames>, TokenRole::Value},
    {"<ENCODEDBY>", "Encoded By (ID3v2)", frameValue<kEncodedByFrames>,
     TokenRole::Value},
    {"<BPM>", "Beats Per Minute (ID3v2)", frameValue<kBpmFrames>,
     TokenRole::Value},
    {"<\\>", "Move To SubDir", nullptr, TokenRole::SubDir},
};
// clang-format on

}  // namespace

QString formatMp3Filename(_cMP3File* mp3, const QString& fileName, qint64 fileSize,
                          const Mp3Options& options) {
    const QString& pattern = options.pattern;
    if (pattern.isEmpty()) {
        return {};
    }
    Mp3Values values(mp3, fileName, fileSize, options);
    // A tag may hold the sub-folder marker as well: only the pattern's own makes a folder.
    ExpandedName result;
    bool allFilled = true;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != QLatin1Char('<')) {
            i += result.appendPatternText(pattern, i);
            continue;
        }
        const QStringView rest = QStringView(pattern).mid(i);
        const Mp3Token* found = nullptr;
        for (const Mp3Token& token : kMp3Tokens) {
            if (token.expand && tokenAt(rest, token.token)) {
                found = &token;
                break;
            }
        }
        if (!found) {
            i += result.appendPatternText(pattern, i);
            continue;
        }
        if (const TokenValue value = found->expand(values)) {
            result.appendValue(*value);
        } else {
            allFilled = false;
        }
        i += static_cast<qsizetype>(std::char_traits<char>::length(found->token));
    }
    if (!allFilled && options.onlyFilledTags) {
        return {};
    }
    if (options.addExtension) {
        // Nothing was made for the file's own name (every value missing, or the pattern ends
        // with its sub-folder marker): the extension alone would rename it to the hidden file
        // ".mp3", where the next such file would collide. It keeps its name, as it does without
        // the extension.
        if (result.leafEmpty()) {
            return {};
        }
        if (!result.text().endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
            result.appendValue(u".mp3");
        }
    }
    return result.take(fileName);
}

std::span<const Mp3Token> mp3Tokens() {
    return kMp3Tokens;
}

QString mp3NewName(_cMP3File* mp3, const QString& folder, const QString& name,
                   const Mp3Options& options) {
    if (options.onlyMp3Files) {
        // Only the extension counts: a name without a dot ("mp3") has none. A leading only dot
        // separates as in the tab's <EXT> token, so ".mp3" has the extension "mp3".
        const NameParts parts = splitExtension(name);
        if (!parts.hasExtension ||
            parts.extension.compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0) {
            return {};
        }
    }
    if (!mp3) {
        throw TransformFailure(kObjectNotSet);
    }
    check(mp3->Reset());
    const QString path = folder + name;
    com::Bstr argument = bstrOf(path);
    com::BSTR fileName = argument.get();
    com::VARIANT_BOOL read = com::VARIANT_FALSE;
    check(mp3->ReadFile(&fileName, &read));
    if (read == com::VARIANT_FALSE) {
        return {};
    }
    // The file went away after the library read it: it keeps its name.
    const platform::Result<std::uint64_t> size = platform::fs::fileSize(platform::nativePath(path));
    if (!size.ok()) {
        return {};
    }
    return formatMp3Filename(mp3, name, static_cast<qint64>(*size), options);
}

}  // namespace engine

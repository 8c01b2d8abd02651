// The reading loops of the tag benchmark: OrvaneMP3 and TagLib over the same files, and the
// comparison of what they found.
#include "bench/tagreaders.h"

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/activation.h"

namespace tagbench {

// The readers ---------------------------------------------------------------------------------

OrvaneReader::OrvaneReader(const std::vector<std::string>& paths) {
    // The program hands the library names it already holds as strings of its own.
    for (const std::string& path : paths) {
        names_.push_back(Bstr::attach(com::bstrFromUtf8(path)));
    }
}

bool OrvaneReader::create() {
    std::string reason;
    const com::HRESULT hr =
        com::createInstance(orvane::CLSID_cMP3File, orvane::IID__cMP3File, file_.put(), &reason);
    if (com::failed(hr)) {
        std::fprintf(stderr, "cannot create cMP3File: %s\n", reason.c_str());
        return false;
    }
    return true;
}

void OrvaneReader::pass(Checksum& checksum, std::vector<Values>* values) {
    using namespace orvane;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        com::BSTR name = names_[i].get();
        com::VARIANT_BOOL read = com::VARIANT_FALSE;
        file_->ReadFile(&name, &read);
        checksum.add(static_cast<std::uint64_t>(read != 0));

        Values found;
        ComPtr<_cID3Tags> tags;
        file_->get_ID3Tags(reinterpret_cast<_cID3Tags**>(tags.put()));
        if (tags) {
            using Getter = com::HRESULT (_cID3Tags::*)(com::BSTR*);
            constexpr Getter kTexts[] = {&_cID3Tags::get_Title,   &_cID3Tags::get_Artist,
                                         &_cID3Tags::get_Album,   &_cID3Tags::get_Year,
                                         &_cID3Tags::get_Track,   &_cID3Tags::get_Genre,
                                         &_cID3Tags::get_Comments};
            for (std::size_t k = 0; k < std::size(kTexts); ++k) {
                Bstr text;
                (tags.get()->*kTexts[k])(text.put());
                checksum.add(text.view());
                if (values && k < 3) {
                    std::string* field[] = {&found.title, &found.artist, &found.album};
                    *field[k] = com::utf8FromBstr(text.get());
                }
            }
        }
        ComPtr<_cMPEGHeader> mpeg;
        file_->get_MPEGHeader(reinterpret_cast<_cMPEGHeader**>(mpeg.put()));
        if (mpeg) {
            com::LONG bitrate = 0, frequency = 0, duration = 0;
            com::VARIANT_BOOL vbr = com::VARIANT_FALSE;
            Bstr mode;
            mpeg->get_Bitrate(&bitrate);
            mpeg->get_Frequency(&frequency);
            mpeg->get_Duration(&duration);
            mpeg->get_VBR(&vbr);
            mpeg->get_Mode(mode.put());
            for (const std::int64_t number : {bitrate, frequency, duration, std::int32_t{vbr}}) {
                checksum.add(static_cast<std::uint64_t>(number));
            }
            checksum.add(mode.view());
            found.bitrate = bitrate;
            found.frequency = frequency;
            found.duration = duration;
            found.channels = mode.view() == u"Single Channel" ? 1 : 2;
        }
        if (values) {
            values->push_back(std::move(found));
        }
    }
}

void taglibPass(const std::vector<std::string>& paths, Checksum& checksum,
                std::vector<Values>* values) {
    for (const std::string& path : paths) {
        TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
        Values found;
        if (const TagLib::Tag* tag = file.isValid() ? file.tag() : nullptr) {
            checksum.add(tag->title().toCString(true));
            checksum.add(tag->artist().toCString(true));
            checksum.add(tag->album().toCString(true));
            checksum.add(tag->genre().toCString(true));
            checksum.add(tag->comment().toCString(true));
            checksum.add(tag->year());
            checksum.add(tag->track());
            if (values) {
                found.title = tag->title().to8Bit(true);
                found.artist = tag->artist().to8Bit(true);
                found.album = tag->album().to8Bit(true);
            }
        }
        if (const TagLib::MPEG::Properties* audio =
                file.isValid() ? file.audioProperties() : nullptr) {
            found.bitrate = audio->bitrate();
            found.frequency = audio->sampleRate();
            found.duration = audio->lengthInSeconds();
            found.channels = audio->channels();
            for (const long number :
                 {found.bitrate, found.frequency, found.duration, found.channels}) {
                checksum.add(static_cast<std::uint64_t>(number));
            }
        }
        if (values) {
            values->push_back(std::move(found));
        }
    }
}

// Comparing -----------------------------------------------------------------------------------

// Counts the files where the readers disagree, or where a text differs from what was written.
// The two compute a VBR bit rate and a duration with their own rounding (and OrvaneMP3 counts
// the ID3v1 tag into a CBR stream), so those may be one apart.
int compare(const Corpus& corpus, const std::vector<Values>& orvane,
            const std::vector<Values>& taglib) {
    int mismatches = 0;
    int shown = 0;
    for (std::size_t i = 0; i < corpus.paths.size(); ++i) {
        const Values& a = orvane[i];
        const Values& b = taglib[i];
        const Expected& e = corpus.expected[i];
        const bool same = a.title == b.title && a.artist == b.artist && a.album == b.album &&
                          a.title == e.title && a.artist == e.artist && a.album == e.album &&
                          a.frequency == b.frequency && a.channels == b.channels &&
                          std::labs(a.bitrate - b.bitrate) <= 1 &&
                          std::labs(a.duration - b.duration) <= 1 && a.frequency > 0;
        if (same) {
            continue;
        }
        ++mismatches;
        if (shown++ < 5) {
            std::printf(
                "  mismatch in %s\n    written   \"%s\" / \"%s\" / \"%s\"\n"
                "    OrvaneMP3 \"%s\" / \"%s\" / \"%s\", %ld kbit/s, %ld Hz, %ld s, %ld ch\n"
                "    TagLib    \"%s\" / \"%s\" / \"%s\", %ld kbit/s, %ld Hz, %ld s, %ld ch\n",
                corpus.paths[i].c_str(), e.title.c_str(), e.artist.c_str(), e.album.c_str(),
                a.title.c_str(), a.artist.c_str(), a.album.c_str(), a.bitrate, a.frequency,
                a.duration, a.channels, b.title.c_str(), b.artist.c_str(), b.album.c_str(),
                b.bitrate, b.frequency, b.duration, b.channels);
        }
    }
    return mismatches;
}

}  // namespace tagbench

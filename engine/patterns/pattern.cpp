/*
 * Turns the Format tab's pattern into one item's new name. formatFilename walks the pattern and,
 * at each "<", tries the rows of kFormatTokens in order with tokenAt. It calls the matching row's
 * expand with a FormatExpansion, which holds the item's name, its slash-ended path and the
 * context. Values go into an ExpandedName, and any other text is copied through appendPatternText.
 * FormatExpansion reads the file record and the directory counts again on every call, but reads
 * the media headers at most once per expansion. A thrown ExpansionFailure or media::MediaFailure
 * is logged and the old name comes back. So does an unavailable token when allMustBeAvailable is
 * set.
 */
#include "engine/patterns/pattern.h"

#include <QLocale>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <optional>

#include "engine/lists.h"
#include "engine/log.h"
#include "engine/patterns/dirinfo.h"
#include "engine/patterns/expandedname.h"
#include "engine/patterns/fileinfo.h"
#include "engine/patterns/sizetext.h"
#include "engine/patterns/tokens.h"
#include "media/mpegaudio.h"
#include "platform/text/localetext.h"
#include "platform/text/nativepath.h"
#include "platform/text/numberrules.h"

namespace engine {

namespace {

// A failure that ends the expansion.
struct ExpansionFailure {
    ErrorInfo error;
};

// "32k", "64k", "16M", "16M+" or the colour count.
QString colourCountText(const QString& depth) {
    bool ok = false;
    const double bits = depth.trimmed().toDouble(&ok);
    if (!ok) {
        throw ExpansionFailure{kTypeMismatch};
    }
    const double count = std::pow(2.0, bits);
    if (!std::isfinite(count) || count > 16777216.0) {
        return QStringLiteral("16M+");
    }
    if (count == 32768.0) {
        return QStringLiteral("32k");
    }
    if (count == 65536.0) {
        return QStringLiteral("64k");
    }
    if (count == 16777216.0) {
        return QStringLiteral("16M");
    }
    return platform::numberText(count);
}

// The leading number of a length text ("125", "12.5", "12,5" with the user's separator), 0
// when there is none, rounded to whole seconds with halves to even.
std::int64_t lengthSeconds(const QString& length) {
    // Both "." and the locale's decimal separator start the fraction. For example, with "," as the
    // separator, "12,5 s" gives end=2 and number "12", then the fraction "5" makes "12.5", which
    // rounds half to even to 12. "abc" has no leading digits and gives 0.
    const QString separator = QLocale().decimalPoint();
    qsizetype end = 0;
    while (end < length.size() && length.at(end).isDigit()) {
        ++end;
    }
    QString number = length.left(end);
    if (end < length.size() &&
        (length.at(end) == u'.' || QStringView(length).mid(end).startsWith(separator))) {
        const qsizetype fraction = end + (length.at(end) == u'.' ? 1 : separator.size());
        qsizetype stop = fraction;
        while (stop < length.size() && length.at(stop).isDigit()) {
            ++stop;
        }
        number += u'.' + length.mid(fraction, stop - fraction);
    }
    const double seconds = number.isEmpty() ? 0.0 : number.toDouble();
    const double rounded = platform::roundHalfEven(seconds);
    // Rounded values beyond ±9e15 throw, so the cast to int64 never sees an infinity or an
    // out-of-range value.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e15) {
        throw ExpansionFailure{kOverflow};
    }
    return static_cast<std::int64_t>(rounded);
}

QString kiloHertzText(const QString& frequency) {
    bool ok = false;
    const double hertz = frequency.trimmed().toDouble(&ok);
    if (!ok) {
        throw ExpansionFailure{kTypeMismatch};
    }
    // The value is floored, not rounded. For example, "44100" gives 44.1 and then "44", and
    // "22050" gives "22".
    return platform::numberText(std::floor(hertz / 1000.0));
}

QChar randomCharacter(char16_t first, int count) {
    // bounded(count) yields 0..count-1, so ('A', 26) gives A..Z and ('0', 10) gives 0..9.
    return QChar(static_cast<char16_t>(first + QRandomGenerator::global()->bounded(count)));
}

}  // namespace

// One expansion: its records and the item it is for. The token table's rows read through it.
class FormatExpansion {
public:
    // Only references to itemName and context are kept, so both must outlive the expansion;
    // formatFilename keeps them alive for its whole loop. The folder gets a trailing slash so that
    // itemPath_ is simply folder_ + name.
    FormatExpansion(const QString& itemName, const QString& folder, const FormatContext& context)
        : itemName_(itemName),
          folder_(platform::withTrailingSlash(folder)),
          itemPath_(folder_ + itemName),
          context_(context) {
        // getFileInfo takes the tab's patterns, the scope and the caption through these inputs,
        // copied once per expansion.
        fileInputs_.pattern = context.format.pattern;
        fileInputs_.partsPattern = context.format.partsPattern;
        fileInputs_.formatFilenameSelected = context.format.formatFilenameSelected;
        fileInputs_.scope = context.scope;
        fileInputs_.tabCaption = context.format.tabCaption;
    }

    const QString& itemName() const { return itemName_; }
    const QString& itemPath() const { return itemPath_; }
    const FormatContext& context() const { return context_; }

    // The item's file record, read again for each token that asks.
    const FileInfo& file() {
        // There is no caching here, so a pattern holding both <NAME> and <EXT> reads the record
        // twice. fileFound_ keeps the last read's result for fileRead.
        fileFound_ = getFileInfo(itemName_, folder_, fileInfo_, fileInputs_);
        return fileInfo_;
    }
    // Only <DATE> and <TIME> check this. The other file tokens take the record as getFileInfo left
    // it, found or not.
    bool fileRead() {
        file();
        return fileFound_;
    }
    // The record as the last file() left it.
    const FileInfo& fileRecord() const { return fileInfo_; }

    // The item's directory counts; null when it is no directory or cannot be counted.
    const DirInfo* directory() {
        // The directory is counted again on each call, so <DIRFILES><DIRDIRS> walks it twice. The
        // yield lets a long walk give way.
        return getDirInfo(itemPath_, dirInfo_, context_.media.yield) ? &dirInfo_ : nullptr;
    }

    // One media property; the item's headers are read on the first. A codec's four bytes are
    // the file's own and may hold a line break.
    QString mediaText(std::string media::MediaProperties::*field) {
        // The flag is set before the read, so a failed read is not retried within the same
        // expansion. The read's result is ignored, and media_ keeps whatever it was filled with. A
        // MediaFailure thrown here reaches formatFilename's catch.
        if (!mediaRead_) {
            mediaRead_ = true;
            (void)media::getMediaProperties(platform::nativePath(itemPath_), media_,
                                            context_.media);
        }
        // Only the text up to the first line break is kept.
        return firstLineOf(QString::fromStdString(media_.*field)).toString();
    }

private:
    const QString& itemName_;
    const QString folder_;
    const QString itemPath_;
    const FormatContext& context_;
    FileInfoInputs fileInputs_;
    FileInfo fileInfo_;
    bool fileFound_ = false;
    DirInfo dirInfo_;
    media::MediaProperties media_;
    bool mediaRead_ = false;
};

namespace {

template <QString FileInfo::*Field>
TokenValue fileText(FormatExpansion& item) {
    return filledValue(item.file().*Field);
}

// Index Number is used as written. The table asks for parts 1..9 and never for parts[0].
template <std::size_t Number>
TokenValue part(FormatExpansion& item) {
    return filledValue(item.file().parts[Number]);
}

// A negative size is clamped to 0 before the unsigned conversion, so -1 shows as "0 bytes".
TokenValue sizeValue(qint64 size) {
    return sizeText(static_cast<std::uint64_t>(std::max<qint64>(size, 0)));
}

template <qint64 DirInfo::*Field>
TokenValue dirCount(FormatExpansion& item) {
    const DirInfo* dir = item.directory();
    // A null directory gives std::nullopt. This marks the token unavailable, which under
    // allMustBeAvailable returns the old name. The "B" byte-count tokens also come through here.
    return dir ? TokenValue(QString::number(dir->*Field)) : std::nullopt;
}

template <qint64 DirInfo::*Field>
TokenValue dirSize(FormatExpansion& item) {
    const DirInfo* dir = item.directory();
    return dir ? sizeValue(dir->*Field) : std::nullopt;
}

template <std::string media::MediaProperties::*Field>
TokenValue mediaValue(FormatExpansion& item) {
    return filledValue(item.mediaText(Field));
}

// A media property given in another form: missing when the property is.
template <std::string media::MediaProperties::*Field, QString (*Convert)(const QString&)>
TokenValue mediaAs(FormatExpansion& item) {
    const QString text = item.mediaText(Field);
    // The emptiness check comes first, so the converters never see an empty text. A converter's
    // ExpansionFailure ends the expansion.
    return text.isEmpty() ? std::nullopt : TokenValue(Convert(text));
}

QString lengthLong(const QString& length) {
    return QString::fromStdString(media::formatLength(lengthSeconds(length)));
}

QString lengthShort(const QString& length) {
    return QString::fromStdString(media::formatLengthShort(lengthSeconds(length)));
}

// Mode is 0, 1 or 2, following the <FLETTER>, <FLETTERN1> and <FLETTERN2> rows.
template <int Mode>
TokenValue firstLetterValue(FormatExpansion& item) {
    return firstLetter(item.itemName(), Mode, item.context().media.yield);
}

using media::MediaProperties;

// Each row: the token, the picker's caption, how it expands. The order is the picker's; no
// token is the beginning of another, so at most one matches at a place. One caption ends in
// a blank, so its picker entry shows two before the token, as it always has.
// clang-format off
constexpr FormatToken kFormatTokens[] = {
    {"<NAME>", "Current Filename", fileText<&FileInfo::name>, TokenRole::Value},
    {"<EXT>", "Current Extension", fileText<&FileInfo::ext>, TokenRole::Value},
    {"<FULLNAME>", "Current Full Filename",
     [](FormatExpansion& item) -> TokenValue { return item.file().fullName; }, TokenRole::Value},
    {"<SIZE>", "Size (Auto)",
     [](FormatExpansion& item) { return sizeValue(item.file().size); }, TokenRole::Value},
    {"<SIZEB>", "Size (Bytes)",
     [](FormatExpansion& item) -> TokenValue { return QString::number(item.file().size); },
     TokenRole::Value},
    {"<DATE>", "Date",
     [](FormatExpansion& item) -> TokenValue {
         // An unreadable record gives an empty but present value, so <DATE> and <TIME> never count
         // as unavailable.
         return item.fileRead() ? platform::shortDateText(item.fileRecord().date.date())
                                : QString();
     }, TokenRole::Value},
    {"<TIME>", "Time",
     [](FormatExpansion& item) -> TokenValue {
         return item.fileRead() ? platform::longTimeText(item.fileRecord().date.time())
                                : QString();
     }, TokenRole::Value},
    {"<PARENT>", "Parent Directory Name", fileText<&FileInfo::parent>, TokenRole::Value},
    {"<DIRFILES>", "Number of Files in Dir.", dirCount<&DirInfo::files>, TokenRole::Value},
    {"<DIRDIRS>", "Number of Dirs. in Dir.", dirCount<&DirInfo::dirs>, TokenRole::Value},
    {"<DIRSIZE>", "Size of Files in Dir. (Auto)", dirSize<&DirInfo::size>, TokenRole::Value},
    {"<DIRSIZEB>", "Size of Files in Dir. (Bytes)", dirCount<&DirInfo::size>, TokenRole::Value},
    {"<SDIRFILES>", "Number of Files in Dir. & SubDirs", dirCount<&DirInfo::subFiles>,
     TokenRole::Value},
    {"<SDIRDIRS>", "Number of Dirs. in Dir. & SubDirs ", dirCount<&DirInfo::subDirs>,
     TokenRole::Value},
    {"<SDIRSIZE>", "Size of Files in Dir. & SubDirs  (Auto)", dirSize<&DirInfo::subSize>,
     TokenRole::Value},
    {"<SDIRSIZEB>", "Size of Files in Dir. & SubDirs  (Bytes)", dirCount<&DirInfo::subSize>,
     TokenRole::Value},
    {"<FLETTER>", "First Letter in Filename", firstLetterValue<0>, TokenRole::Value},
    {"<FLETTERN1>", "First Letter incl. Numbers", firstLetterValue<1>, TokenRole::Value},
    {"<FLETTERN2>", "First Letter incl. Number Subst.", firstLetterValue<2>, TokenRole::Value},
    {"<\\>", "Move To SubDir", nullptr, TokenRole::SubDir},
    {"<RND>", "Random Character (A-Z)",
     [](FormatExpansion&) -> TokenValue { return QString(randomCharacter(u'A', 26)); },
     TokenRole::Value},
    {"<RND#>", "Random Number (0-9)",
     [](FormatExpansion&) -> TokenValue { return QString(randomCharacter(u'0', 10)); },
     TokenRole::Value},
    {"<WIDTH>", "Image/Movie Width", mediaValue<&MediaProperties::width>, TokenRole::Value},
    {"<HEIGHT>", "Image/Movie Height", mediaValue<&MediaProperties::height>, TokenRole::Value},
    {"<DEPTH>", "Image/Movie Color Depth (Cols)",
     mediaAs<&MediaProperties::depth, colourCountText>, TokenRole::Value},
    {"<DEPTHB>", "Image/Movie Color Depth (Bits)", mediaValue<&MediaProperties::depth>,
     TokenRole::Value},
    {"<LENGTH>", "Movie/Wave Length (Long)", mediaAs<&MediaProperties::length, lengthLong>,
     TokenRole::Value},
    {"<LENGTHS>", "Movie/Wave Length (Short)", mediaAs<&MediaProperties::length, lengthShort>,
     TokenRole::Value},
    {"<FPS>", "Movie Framerate", mediaValue<&MediaProperties::fps>, TokenRole::Value},
    {"<BITRATE>", "Movie Bitrate (kBps)", mediaValue<&MediaProperties::bitrate>,
     TokenRole::Value},
    {"<CODEC>", "Movie Compression", mediaValue<&MediaProperties::codec>, TokenRole::Value},
    {"<SOUND>", "Movie Has Sound?", mediaValue<&MediaProperties::sound>, TokenRole::Value},
    {"<SMODE>", "Movie/Wave Audio Stereo Mode", mediaValue<&MediaProperties::soundMode>,
     TokenRole::Value},
    {"<FREQ>", "Movie/Wave Audio Freq. (Hz)", mediaValue<&MediaProperties::frequency>,
     TokenRole::Value},
    {"<FREQS>", "Movie/Wave Audio Freq. (kHz)",
     mediaAs<&MediaProperties::frequency, kiloHertzText>, TokenRole::Value},
    {"<BITS>", "Movie/Wave Audio Bits", mediaValue<&MediaProperties::bits>, TokenRole::Value},
    {"<SNDBITRATE>", "Movie/Wave Audio Bitrate (kBps)",
     mediaValue<&MediaProperties::soundBitrate>, TokenRole::Value},
    {"<SNDFORMAT>", "Movie/Wave Audio Format", mediaValue<&MediaProperties::soundFormat>,
     TokenRole::Value},
    // The title's lines are joined; a NUL, form feed or vertical tab in it still ends it.
    {"<HTMLTITLE>", "Html Title",
     [](FormatExpansion& item) {
         // The title is read with the tab's htmlTitleReadSize, then cut at its first line break.
         const QString title =
             getHtmlTitle(item.itemPath(), item.context().format.htmlTitleReadSize);
         return filledValue(firstLineOf(title).toString());
     }, TokenRole::Value},
    {"<%1>", "Part 1", part<1>, TokenRole::Part},
    {"<%2>", "Part 2", part<2>, TokenRole::Part},
    {"<%3>", "Part 3", part<3>, TokenRole::Part},
    {"<%4>", "Part 4", part<4>, TokenRole::Part},
    {"<%5>", "Part 5", part<5>, TokenRole::Part},
    {"<%6>", "Part 6", part<6>, TokenRole::Part},
    {"<%7>", "Part 7", part<7>, TokenRole::Part},
    {"<%8>", "Part 8", part<8>, TokenRole::Part},
    {"<%9>", "Part 9", part<9>, TokenRole::Part},
};
// clang-format on

QString formatFailureContext(const QString& itemName, const QString& folder,
                             const FormatContext& context) {
    // This is the log context shared by both catch blocks. Its folder is slash-ended the same way
    // as the expansion's.
    return QStringLiteral("formatFilename: FILE=") + platform::withTrailingSlash(folder) +
           itemName + QStringLiteral(" FORMAT=") + context.format.pattern +
           QStringLiteral(" PARTS=") + context.format.partsPattern;
}

}  // namespace

QString formatFilename(const QString& itemName, const QString& folder,
                       const FormatContext& context) {
    const QString& pattern = context.format.pattern;
    // An empty pattern returns before any file, directory or media reading.
    if (pattern.isEmpty()) {
        return QString();
    }
    FormatExpansion expansion(itemName, folder, context);
    ExpandedName result;
    const qsizetype length = pattern.size();
    try {
        // Each pass consumes either one token or one stretch of pattern text. The "- 1" in both
        // advances offsets the loop's ++i, so i lands just past what was consumed.
        for (qsizetype i = 0; i < length; ++i) {
            const FormatToken* found = nullptr;
            if (pattern.at(i) == u'<') {
                for (const FormatToken& token : kFormatTokens) {
                    // The expand check skips the "<\>" row, which has no expander. That marker
                    // therefore reaches appendPatternText as the pattern's own text.
                    if (token.expand && tokenAt(QStringView(pattern).sliced(i), token.token)) {
                        found = &token;
                        break;
                    }
                }
            }
            if (!found) {
                i += result.appendPatternText(pattern, i) - 1;
                continue;
            }
            // A missing value appends nothing. Without allMustBeAvailable, the token simply
            // vanishes from the name.
            const TokenValue value = found->expand(expansion);
            if (value) {
                result.appendValue(*value);
            }
            // For example, "<NAME>" has 6 characters: i moves by 5 here and by 1 in the loop.
            i += static_cast<qsizetype>(std::char_traits<char>::length(found->token)) - 1;
            if (!value && context.format.allMustBeAvailable) {
                return itemName;
            }
        }
    } catch (const ExpansionFailure& failure) {
        // The partly built result is dropped, so a failure always yields the unchanged item name.
        logFailure(failure.error, formatFailureContext(itemName, folder, context));
        return itemName;
    } catch (const media::MediaFailure& failure) {
        // The media failure's number and message become an ErrorInfo, so it is logged in the same
        // form as ExpansionFailure.
        logFailure(ErrorInfo{failure.number(), QString::fromStdString(failure.what())},
                   formatFailureContext(itemName, folder, context));
        return itemName;
    }
    return result.take(itemName);
}

std::span<const FormatToken> formatTokens() {
    return kFormatTokens;
}

// The codec and wave-format lists are copied into std::string entries. The decimal separator is
// taken from the current QLocale when this is called, so an existing context keeps the separator
// it was made with.
media::MediaContext mediaContextFor(const QList<CodecEntry>& codecs,
                                    const QList<WaveFormatEntry>& waveFormats,
                                    qint32 mpegBytesToRead) {
    media::MediaContext context;
    context.codecs.reserve(static_cast<std::size_t>(codecs.size()));
    for (const CodecEntry& codec : codecs) {
        context.codecs.push_back({codec.fourcc.toStdString(), codec.name.toStdString()});
    }
    context.waveFormats.reserve(static_cast<std::size_t>(waveFormats.size()));
    for (const WaveFormatEntry& format : waveFormats) {
        context.waveFormats.push_back({format.formatTag, format.name.toStdString()});
    }
    context.mpegBytesToRead = mpegBytesToRead;
    context.decimalSeparator = QLocale().decimalPoint().toStdString();
    return context;
}

}  // namespace engine

#include "engine/namescope.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include <new>
#include <utility>

#include "engine/log.h"

namespace engine {

NameParts splitExtension(const QString& fullName, LeadingDot leadingDot) {
    const qsizetype dot = fullName.lastIndexOf(u'.');
    if (dot < 0 || (dot == 0 && leadingDot == LeadingDot::BelongsToName)) {
        return {fullName, QString(), false};
    }
    if (dot == 0 && leadingDot == LeadingDot::IsExtension) {
        return {QString(), fullName, true};
    }
    return {fullName.left(dot), fullName.mid(dot + 1), true};
}

NameScope::Mode NameScope::mode() const {
    if (scope_.processFilename && scope_.processFileExt) {
        return Mode::WholeName;
    }
    return scope_.processFileExt ? Mode::ExtensionOnly : Mode::NameOnly;
}

QString NameScope::splitNamePart(const QString& name) {
    keptPart_.clear();
    endsWithDot_ = false;
    const Mode current = mode();
    if (current == Mode::WholeName) {
        return name;
    }
    // No extension (also ".profile"): the name part is all there is.
    NameParts parts = splitExtension(name, LeadingDot::BelongsToName);
    if (!parts.hasExtension) {
        if (current == Mode::ExtensionOnly) {
            keptPart_ = name;
            return QString();
        }
        return name;
    }
    endsWithDot_ = parts.extension.isEmpty();
    if (current == Mode::NameOnly) {
        keptPart_ = std::move(parts.extension);
        return parts.name;
    }
    keptPart_ = std::move(parts.name);
    return parts.extension;
}

QString NameScope::joinNamePart(const QString& part) const {
    const Mode current = mode();
    if (current != Mode::WholeName && endsWithDot_) {
        // A name may end with a dot here: its empty extension stays empty, and the dot stays
        // after the name part, where dropping it would rename the item for nothing.
        if (current == Mode::NameOnly) {
            return part.isEmpty() ? QString() : QString(part % u'.');
        }
        return part.isEmpty() ? QString(keptPart_ % u'.') : QString(keptPart_ % u'.' % part);
    }
    if (current == Mode::WholeName || keptPart_.isEmpty()) {
        return part;
    }
    if (part.isEmpty()) {
        return keptPart_;
    }
    // One allocation for the whole name.
    return current == Mode::NameOnly ? QString(part % u'.' % keptPart_)
                                     : QString(keptPart_ % u'.' % part);
}

QString replaceForbiddenChars(const QString& name) {
    // Nearly every name holds none of them: one look instead of nine passes, each character
    // tested against a mask of the forbidden ones (all of them ASCII).
    static constexpr auto kForbidden = [] {
        std::array<std::uint64_t, 2> mask{};
        for (const char c : std::string_view("/*\"\\?:<>|")) {
            mask[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
        }
        return mask;
    }();
    if (std::none_of(name.cbegin(), name.cend(), [](QChar ch) {
            const char16_t unit = ch.unicode();
            return unit < 0x80 && ((kForbidden[unit >> 6] >> (unit & 63)) & 1) != 0;
        })) {
        return name;
    }
    try {
        QString result = name;
        result.replace(QLatin1Char('/'), QLatin1Char('-'));
        result.replace(QLatin1Char('*'), QLatin1Char('-'));
        result.replace(QLatin1Char('"'), QStringLiteral("''"));
        result.replace(QLatin1Char('\\'), QLatin1Char('-'));
        result.remove(QLatin1Char('?'));
        result.replace(QLatin1Char(':'), QLatin1Char('-'));
        result.replace(QLatin1Char('<'), QLatin1Char('['));
        result.replace(QLatin1Char('>'), QLatin1Char(']'));
        result.replace(QLatin1Char('|'), QLatin1Char('-'));
        return result;
    } catch (const std::bad_alloc&) {
        logFailure(kOutOfMemory, QStringLiteral("replaceForbiddenChars: ") + name);
        return QString();
    }
}

}  // namespace engine

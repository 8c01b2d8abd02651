/*
 * Builds a new name from pattern text and token values, remembering where the pattern itself wrote
 * each sub-folder marker. Appends come first and take comes last, since take moves the text out;
 * it maps every marker a value had a part in and keeps the pattern's own.
 */
#include "engine/patterns/expandedname.h"

#include <algorithm>

#include "engine/namescope.h"

namespace engine {

namespace {

constexpr QStringView kMarker = u"<\\>";

}  // namespace

qsizetype ExpandedName::appendPatternText(QStringView pattern, qsizetype at) {
    // `at` must lie inside the pattern, since sliced needs it.
    if (pattern.sliced(at).startsWith(kMarker)) {
        ownMarkers_.push_back(text_.size());
        text_.append(kMarker);
        return kMarker.size();
    }
    text_.append(pattern.at(at));
    return 1;
}

bool ExpandedName::leafEmpty() const {
    return text_.isEmpty() ||
           (!ownMarkers_.empty() && ownMarkers_.back() + kMarker.size() == text_.size());
}

QString ExpandedName::take(const QString& oldName) {
    // Markers cannot overlap one another, so each one found from the left is one the rename
    // step splits at.
    qsizetype at = text_.indexOf(kMarker);
    if (at < 0 || text_ == oldName) {
        return std::move(text_);
    }
    // Per the forbidden-character map, "<\>" becomes "[-]".
    static const QString kMapped = replaceForbiddenChars(kMarker.toString());
    for (; at >= 0; at = text_.indexOf(kMarker, at + kMarker.size())) {
        // A found marker is the pattern's only if it starts exactly where one was recorded.
        if (std::find(ownMarkers_.cbegin(), ownMarkers_.cend(), at) == ownMarkers_.cend()) {
            text_.replace(at, kMarker.size(), kMapped);
        }
    }
    return std::move(text_);
}

}  // namespace engine

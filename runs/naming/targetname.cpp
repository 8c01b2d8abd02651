// The new name as a run takes it: the sub-folder levels cut at the markers, the forbidden
// characters mapped, and the names a run refuses ("." and "..", none at all, a control
// character the old name did not have).
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

#include "engine/namescope.h"
#include "runs/naming/rename.h"

namespace runs {

QString TargetName::text() const {
    if (levels.isEmpty()) {
        return leaf;
    }
    return levels.join(u'/') + u'/' + leaf;
}

namespace {

bool isDotName(const QString& text) {
    return text == QLatin1String(".") || text == QLatin1String("..");
}

constexpr int kControlCount = 0x21;  // U+0000..U+001F, and U+007F counted as the last

int controlIndex(QChar ch) {
    if (ch.unicode() < 0x20) {
        return ch.unicode();
    }
    return ch.unicode() == 0x7F ? 0x20 : -1;
}

// How often `text` holds each control character, added to `counts`.
void countControls(const QString& text, std::array<int, kControlCount>& counts) {
    for (const QChar ch : text) {
        if (const int at = controlIndex(ch); at >= 0) {
            ++counts[static_cast<std::size_t>(at)];
        }
    }
}

}  // namespace

TargetName parseNewName(const QString& newName, const QString& oldName) {
    TargetName result;
    // Cut at the markers first: a name may itself contain any text, and only a real marker
    // makes a folder.
    // Nearly no name holds a "<": the marker is looked for only in one that does. A Linux name
    // may hold the marker itself: a new name with no more markers than the old one had only
    // carries them along (a change of case, a replace elsewhere), and moving the file into a
    // folder named after a part of its name is not what anybody asked for.
    if (!newName.contains(u'<') || !newName.contains(kSubfolderMarker) ||
        newName.count(kSubfolderMarker) <= oldName.count(kSubfolderMarker)) {
        result.leaf = engine::replaceForbiddenChars(newName);  // no list made for one piece
    } else {
        QStringList pieces = newName.split(kSubfolderMarker);
        result.leaf = engine::replaceForbiddenChars(pieces.takeLast());
        for (const QString& piece : pieces) {
            const QString level = engine::replaceForbiddenChars(piece);
            if (level.isEmpty()) {
                continue;
            }
            if (isDotName(level)) {
                result.valid = false;
            }
            result.levels.append(level);
        }
    }
    if (result.leaf.isEmpty() || isDotName(result.leaf)) {
        result.valid = false;
    }
    const auto holdsControl = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(),
                           [](QChar ch) { return controlIndex(ch) >= 0; });
    };
    // Counted only in a new name that holds any at all, and the old name only then.
    if (holdsControl(result.leaf) ||
        std::any_of(result.levels.cbegin(), result.levels.cend(), holdsControl)) {
        std::array<int, kControlCount> gained{};
        countControls(result.leaf, gained);
        for (const QString& level : std::as_const(result.levels)) {
            countControls(level, gained);
        }
        std::array<int, kControlCount> had{};
        countControls(oldName, had);
        for (std::size_t at = 0; at < gained.size(); ++at) {
            result.controlCharacter = result.controlCharacter || gained[at] > had[at];
        }
    }
    if (result.controlCharacter) {
        result.valid = false;
    }
    return result;
}

}  // namespace runs

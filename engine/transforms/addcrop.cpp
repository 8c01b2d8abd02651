#include "engine/transforms/addcrop.h"

#include <QList>

#include <algorithm>

#include "engine/characters.h"
#include "platform/text/numberrules.h"

namespace engine {

namespace {

// The boxes hold up to three digits; anything larger already lies beyond every name.
constexpr qint64 kLargestBoxValue = 32767;

// The number a position or count box stands for, never below 0.
qsizetype boxValue(const QString& text) {
    return static_cast<qsizetype>(platform::boxNumber(text, 0, kLargestBoxValue));
}

}  // namespace

QString applyAddCrop(const QString& name, const AddCropOptions& options) {
    if (name.isEmpty()) {
        return QString();
    }
    const QList<qsizetype> starts = characterStarts(name);
    const qsizetype length = starts.size() - 1;
    // The first `count` characters and what follows them, in code units.
    const auto head = [&](qsizetype count) { return name.left(starts.at(count)); };
    const auto tailFrom = [&](qsizetype index) { return name.mid(starts.at(index)); };

    if (!options.crop) {
        const qsizetype position = boxValue(options.addPos);
        if (position > length) {
            return name;
        }
        const qsizetype split = options.addFromEnd ? length - position : position;
        return head(split) + options.add + tailFrom(split);
    }

    const qsizetype position = boxValue(options.cropPos);
    if (position >= length) {
        return name;
    }
    const qsizetype count = std::min(boxValue(options.cropNumber), length - position);
    if (options.cropFromEnd) {
        const qsizetype kept = length - position - count;
        return head(kept) + tailFrom(length - position);
    }
    return head(position) + tailFrom(position + count);
}

}  // namespace engine

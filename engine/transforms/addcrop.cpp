#include "engine/transforms/addcrop.h"

#include <QList>
#include <QStringBuilder>
#include <QStringView>

#include <algorithm>
#include <array>

#include "engine/characters.h"
#include "platform/text/numberrules.h"

namespace engine {

namespace {

// The boxes hold up to three digits; anything larger already lies beyond every name.
constexpr qint64 kLargestBoxValue = 32767;

// The number a position or count box stands for, never below 0. A run asks for the same two
// boxes for every name: the last few texts read on this thread are remembered by their text.
qsizetype boxValue(const QString& text) {
    struct Known {
        QString text;
        qsizetype value = -1;
    };
    thread_local std::array<Known, 2> known;
    thread_local std::size_t next = 0;
    for (const Known& box : known) {
        if (box.value >= 0 && box.text == text) {
            return box.value;
        }
    }
    Known& box = known[next];
    next = (next + 1) % known.size();
    box.text = text;
    box.value = static_cast<qsizetype>(platform::boxNumber(text, 0, kLargestBoxValue));
    return box.value;
}

}  // namespace

QString applyAddCrop(const QString& name, const AddCropOptions& options) {
    if (name.isEmpty()) {
        return QString();
    }
    // Positions count characters; a name without surrogate pairs (nearly every one) counts
    // them as its units, with no table of where each character starts.
    const bool pairs =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSurrogate(); });
    const QList<qsizetype> starts = pairs ? characterStarts(name) : QList<qsizetype>();
    const qsizetype length = pairs ? starts.size() - 1 : name.size();
    const auto unitAt = [&](qsizetype count) { return pairs ? starts.at(count) : count; };
    const QStringView whole(name);
    // The kept pieces joined in one allocation.
    const auto joined = [&](qsizetype headCount, QStringView inserted,
                            qsizetype tailIndex) -> QString {
        return whole.first(unitAt(headCount)) % inserted % whole.sliced(unitAt(tailIndex));
    };

    if (!options.crop) {
        const qsizetype position = boxValue(options.addPos);
        if (position > length) {
            return name;
        }
        const qsizetype split = options.addFromEnd ? length - position : position;
        return joined(split, options.add, split);
    }

    const qsizetype position = boxValue(options.cropPos);
    if (position >= length) {
        return name;
    }
    const qsizetype count = std::min(boxValue(options.cropNumber), length - position);
    if (options.cropFromEnd) {
        const qsizetype kept = length - position - count;
        return joined(kept, QStringView(), length - position);
    }
    return joined(position, QStringView(), position + count);
}

}  // namespace engine

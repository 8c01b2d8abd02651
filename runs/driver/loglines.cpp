#include "runs/driver/loglines.h"

#include <algorithm>

namespace runs {

namespace {

// Less than the size the allocator hands out as pages of their own, so a block costs its size.
constexpr qsizetype kBlockBytes = 60 * 1024;

bool isLatin1(const QString& line) {
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

}  // namespace

int LogLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(places_.size());
}

QVariant LogLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= places_.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return line(index.row());
}

Qt::ItemFlags LogLines::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}

void LogLines::append(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(places_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
    for (const QString& line : lines) {
        const bool wide = !isLatin1(line);
        const qsizetype size = wide ? line.size() * qsizetype(sizeof(QChar)) : line.size();
        if (blocks_.empty() || blocks_.back().size() + size > kBlockBytes) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockBytes, size));
        }
        QByteArray& block = blocks_.back();
        const qsizetype offset = block.size();
        places_.append(Place{static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(offset),
                             static_cast<quint32>(size), wide});
        if (wide) {
            block.append(reinterpret_cast<const char*>(line.constData()), size);
        } else {
            block.resize(offset + size);
            std::transform(line.cbegin(), line.cend(), block.data() + offset,
                           [](QChar c) { return static_cast<char>(c.unicode()); });
        }
    }
    endInsertRows();
}

QString LogLines::line(int row) const {
    const Place& place = places_.at(row);
    const char* bytes = blocks_[place.block].constData() + place.offset;
    if (place.wide) {
        return QString(reinterpret_cast<const QChar*>(bytes),
                       static_cast<qsizetype>(place.size / sizeof(QChar)));
    }
    return QString::fromLatin1(bytes, static_cast<qsizetype>(place.size));
}

QStringList LogLines::lines() const {
    QStringList all;
    all.reserve(places_.size());
    for (int row = 0; row < places_.size(); ++row) {
        all.append(line(row));
    }
    return all;
}

}  // namespace runs

#include "runs/driver/loglines.h"

#include <algorithm>
#include <string_view>

#include "engine/log.h"
#include "platform/text/nativepath.h"
#include "platform/text/pathcodec.h"

namespace runs {

namespace {

// Less than the size the allocator hands out as pages of their own, so a block costs its size.
constexpr qsizetype kBlockBytes = 60 * 1024;

}  // namespace

int LogLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant LogLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // A name's line breaks and what a terminal acts on show as the run log writes them, so an
    // entry stays one line in the list's row of one line's height.
    return engine::oneLine(line(index.row()));
}

Qt::ItemFlags LogLines::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
           Qt::ItemIsDragEnabled;
}

QByteArray& LogLines::blockWithRoom(qsizetype size) {
    if (blocks_.empty() || blocks_.back().size() + size > kBlockBytes) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, size));
    }
    return blocks_.back();
}

void LogLines::addLatin1(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    QByteArray& block = blockWithRoom(size);
    const qsizetype offset = block.size();
    block.resize(offset + size);
    std::copy(bytes.begin(), bytes.end(), block.data() + offset);
    places_.append(Place{static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(offset),
                         static_cast<quint32>(size), false});
}

void LogLines::add(std::initializer_list<QStringView> parts) {
    qsizetype narrow = 0;
    for (const QStringView part : parts) {
        narrow += part.size();
    }
    // Room for the line one byte a character; a line that does not fit in one byte a character
    // takes two instead.
    QByteArray* block = &blockWithRoom(narrow);
    qsizetype offset = block->size();
    block->resize(offset + narrow);
    char* put = block->data() + offset;
    bool wide = false;
    for (const QStringView part : parts) {
        const std::u16string_view units = platform::unitsOf(part);
        if (platform::narrowUnits(units, put, 0, 0xFF) != units.size()) {
            wide = true;
            break;
        }
        put += part.size();
    }
    qsizetype size = narrow;
    if (wide) {
        block->resize(offset);
        size = narrow * qsizetype(sizeof(QChar));
        if (offset > 0 && offset + size > kBlockBytes) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockBytes, size));
            block = &blocks_.back();
            offset = 0;
        }
        for (const QStringView part : parts) {
            block->append(reinterpret_cast<const char*>(part.data()),
                          part.size() * qsizetype(sizeof(QChar)));
        }
    }
    places_.append(Place{static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(offset),
                         static_cast<quint32>(size), wide});
}

void LogLines::announce() {
    if (rows_ == places_.size()) {
        return;
    }
    beginInsertRows(QModelIndex(), static_cast<int>(rows_), static_cast<int>(places_.size()) - 1);
    rows_ = places_.size();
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
    all.reserve(rows_);
    for (int row = 0; row < rows_; ++row) {
        all.append(line(row));
    }
    return all;
}

}  // namespace runs

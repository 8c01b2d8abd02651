#include "runs/driver/loglines.h"

#include <algorithm>

namespace runs {

namespace {

bool isLatin1(const QString& line) {
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

}  // namespace

int LogLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(starts_.size());
}

QVariant LogLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= starts_.size() ||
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
    const int first = static_cast<int>(starts_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
    starts_.reserve(starts_.size() + lines.size());
    for (const QString& line : lines) {
        starts_.append(text_.size());
        const bool wide = !isLatin1(line);
        wide_.push_back(wide);
        if (wide) {
            text_.append(reinterpret_cast<const char*>(line.constData()),
                         line.size() * qsizetype(sizeof(QChar)));
        } else {
            text_.append(line.toLatin1());
        }
    }
    endInsertRows();
}

QString LogLines::line(int row) const {
    const qsizetype start = starts_.at(row);
    const qsizetype end = row + 1 < starts_.size() ? starts_.at(row + 1) : text_.size();
    const char* bytes = text_.constData() + start;
    if (wide_[static_cast<std::size_t>(row)]) {
        return QString(reinterpret_cast<const QChar*>(bytes),
                       (end - start) / qsizetype(sizeof(QChar)));
    }
    return QString::fromLatin1(bytes, end - start);
}

QStringList LogLines::lines() const {
    QStringList all;
    all.reserve(starts_.size());
    for (int row = 0; row < starts_.size(); ++row) {
        all.append(line(row));
    }
    return all;
}

}  // namespace runs

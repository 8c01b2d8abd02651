// The row snapshots and reselection lists a run keeps in step with its renames, indexed so that
// a rename rewrites its entries without scanning the lists.
#include "runs/naming/rename.h"

namespace runs {

void SnapshotIndex::reset() {
    order_ = PathIndex{};
    reselect_ = PathIndex{};
}

void SnapshotIndex::rewrite(RunState& state, const QString& oldPath, const QString& newPath,
                            bool order) {
    reselect_.rewrite(state.reselectList, oldPath, newPath);
    if (order) {
        order_.rewrite(state.orderSnapshot, oldPath, newPath);
    }
}

void PathIndex::rewrite(QStringList& list, const QString& oldPath, const QString& newPath) {
    if (data_ != list.constData() || size_ != list.size()) {
        first_.clear();
        first_.reserve(list.size());
        next_.assign(static_cast<std::size_t>(list.size()), -1);
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const auto known = first_.find(list.at(i));
            if (known == first_.end()) {
                first_.insert(list.at(i), i);
            } else {
                next_[static_cast<std::size_t>(i)] = known.value();
                known.value() = i;
            }
        }
    }
    const auto found = oldPath == newPath ? first_.end() : first_.find(oldPath);
    if (found != first_.end()) {
        const qsizetype head = found.value();
        first_.erase(found);
        qsizetype tail = head;
        for (qsizetype i = head; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
            list[i] = newPath;
            tail = i;
        }
        const auto joined = first_.find(newPath);
        if (joined == first_.end()) {
            first_.insert(newPath, head);
        } else {
            next_[static_cast<std::size_t>(tail)] = joined.value();
            joined.value() = head;
        }
    }
    // Writing may have detached the list; remember the data it now lives in.
    data_ = list.constData();
    size_ = list.size();
}

}  // namespace runs

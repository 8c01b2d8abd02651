// The run window's lines as a list model: each line is held once, as the text the run made,
// with no item object around it, since a run of tens of thousands of items shows as many lines.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

namespace runs {

class LogLines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text, as display and edit role; nothing else.
    QVariant data(const QModelIndex& index, int role) const override;
    // Those of a plain list item, so that a screen reader meets the lines as it always did.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends the lines in one insertion.
    void append(const QStringList& lines);
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

}  // namespace runs

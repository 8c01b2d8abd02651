// The run window's lines as a list model: each line is held once, as the text the run made,
// with no item object around it, since a run of tens of thousands of items shows as many lines.
// The texts lie one after another in blocks of a fixed size (a block that doubled as it grew
// would hold up to twice the text), a line of Latin-1 characters alone (names of plain letters,
// the usual case) at one byte a character, any other at two; the text of a line is made again
// when the view asks for it. A line is stored as it comes and joins the rows when the lines
// stored so far are announced, all in one insertion: a run stores a line per item and announces
// them once per yield, so no line's text is kept twice meanwhile.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace runs {

class LogLines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text on one line as the run log writes it (engine::oneLine), as display and edit
    // role; nothing else.
    QVariant data(const QModelIndex& index, int role) const override;
    // Those of a plain list item, so that a screen reader meets the lines as it always did.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Stores a line after those stored before, made of the parts joined; it is no row until
    // announced.
    void add(std::initializer_list<QStringView> parts);
    // The same for a line given as its Latin-1 bytes.
    void addLatin1(std::string_view bytes);
    // The lines stored since the last announcement become rows, in one insertion.
    void announce();
    // The line at `row` (0 <= row < rowCount()), exactly as it was stored.
    QString line(int row) const;
    // The rows' lines.
    QStringList lines() const;

private:
    // The last block, or a new one where `size` more bytes would not fit in it.
    QByteArray& blockWithRoom(qsizetype size);
    struct Place {
        quint32 block;
        quint32 offset;
        quint32 size;  // bytes
        bool wide;     // two bytes a character
    };
    std::vector<QByteArray> blocks_;
    QList<Place> places_;
    qsizetype rows_ = 0;  // the lines announced, the first of places_
};

}  // namespace runs

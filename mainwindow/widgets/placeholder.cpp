#include "mainwindow/widgets/placeholder.h"

#include <QEvent>
#include <QFont>

#include "platform/widgets/listview/listview.h"

namespace mainwindow {

namespace {

QFont placeholderFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setItalic(true);
    font.setBold(true);
    return font;
}

bool holdsOnlyPlaceholderRow(const platform::ListView* list) {
    return list->rowCount() == 1 && list->row(0).placeholder;
}

constexpr char kFontAtShowName[] = "placeholderFontAtShow";

// A list nobody sees (the Free Select list behind the Directory tab, or any list while the
// window is being built) takes the placeholder font only as it is shown: giving it earlier
// loads a face of its own and measures the list's header again at every start, for a list
// most starts never show. Until then the placeholder row itself says what the list shows.
class PlaceholderFontAtShow : public QObject {
public:
    explicit PlaceholderFontAtShow(platform::ListView* list) : QObject(list), list_(list) {
        setObjectName(QString::fromLatin1(kFontAtShowName));
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_ && event->type() == QEvent::Show) {
            list_->removeEventFilter(this);
            setParent(nullptr);
            deleteLater();
            // A list that left its placeholder meanwhile keeps the font it was given then.
            if (holdsOnlyPlaceholderRow(list_)) {
                list_->setFont(placeholderFont());
            }
        }
        return false;
    }

private:
    platform::ListView* list_;
};

bool fontAwaitsShow(const platform::ListView* list) {
    return list->findChild<QObject*>(QString::fromLatin1(kFontAtShowName),
                                     Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace

void showPlaceholder(platform::ListView* list, const QString& text) {
    list->setView(platform::ListView::View::SmallIcon);
    if (list->isVisible()) {
        list->setFont(placeholderFont());
    } else if (!fontAwaitsShow(list)) {
        new PlaceholderFontAtShow(list);
    }
    list->setLabelEdit(platform::ListView::LabelEdit::Manual);
    list->clear();
    platform::ListRow row;
    row.texts = QStringList{text};
    row.placeholder = true;
    list->addRow(row);
    list->clearSelection();
}

bool showsPlaceholder(const platform::ListView* list) {
    return list->font().bold() || (fontAwaitsShow(list) && holdsOnlyPlaceholderRow(list));
}

}  // namespace mainwindow

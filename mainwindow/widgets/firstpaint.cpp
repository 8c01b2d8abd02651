#include "mainwindow/widgets/firstpaint.h"

#include <QEvent>
#include <QLabel>

#include <utility>

namespace mainwindow {

namespace {

// Sets the picture just before the label's first paint event reaches it, so that this very
// paint draws it, and then goes.
class PixmapAtFirstPaint : public QObject {
public:
    PixmapAtFirstPaint(QLabel* label, std::function<QPixmap()> make)
        : QObject(label), label_(label), make_(std::move(make)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint && make_) {
            label_->removeEventFilter(this);
            label_->setPixmap(std::exchange(make_, nullptr)());
            deleteLater();
        }
        return false;
    }

private:
    QLabel* label_;
    std::function<QPixmap()> make_;
};

}  // namespace

void setPixmapAtFirstPaint(QLabel* label, std::function<QPixmap()> make) {
    new PixmapAtFirstPaint(label, std::move(make));
}

}  // namespace mainwindow

#include "platform/widgets/lazyicon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <utility>

namespace platform {

namespace {

// What the copies of one lazy icon share: the maker until the icon is made, then the icon;
// for an icon of one picture, that picture's size.
struct Made {
    std::function<QIcon()> make;
    QIcon icon;
    QSize pictureSize;

    const QIcon& get() {
        if (make) {
            icon = make();
            make = nullptr;
        }
        return icon;
    }
};

// Passes every question on to the icon it stands for. QIcon has already turned a size into
// device pixels before it asks an engine, so the made icon is asked as at a ratio of one.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::shared_ptr<Made> made) : made_(std::move(made)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rectangle is already the icon's own size, aligned: centring keeps it.
        made_->get().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const bool higherRatio = qApp && qApp->devicePixelRatio() > 1.0;
        if (made_->pictureSize.isValid() && !higherRatio) {
            // An icon of one picture, in every mode and state: that picture's size, scaled
            // down to fit where it does not.
            QSize actual = made_->pictureSize;
            if (actual.width() > size.width() || actual.height() > size.height()) {
                actual.scale(size, Qt::KeepAspectRatio);
            }
            return actual;
        }
        const QIcon& icon = made_->get();
        if (!higherRatio) {
            return icon.actualSize(size, mode, state);
        }
        // At a higher ratio QIcon scales the answer; the picture for the size is the engine's.
        return icon.pixmap(size, 1.0, mode, state).size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return made_->get().pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return made_->get().availableSizes(mode, state);
    }

    QString iconName() override { return made_->get().name(); }

    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("platform.lazy"); }

    QIconEngine* clone() const override { return new LazyIconEngine(made_); }

private:
    std::shared_ptr<Made> made_;
};

}  // namespace

QIcon lazyIcon(std::function<QIcon()> make) {
    return QIcon(
        new LazyIconEngine(std::make_shared<Made>(Made{std::move(make), QIcon(), QSize()})));
}

QIcon lazyPicture(std::function<QPixmap()> draw, QSize size) {
    return QIcon(new LazyIconEngine(std::make_shared<Made>(
        Made{[draw = std::move(draw)] { return QIcon(draw()); }, QIcon(), size})));
}

}  // namespace platform

/*
 * Keeps chosen palette roles of a widget tied either to the desktop's palette or to fixed colours.
 * Each call from drawRoleAs or drawRoleIn finds or creates the widget's one RoleKeeper child,
 * records the role in its map and sets the widget's palette at once. The keeper's event filter
 * repeats that work whenever the widget's or the application's palette changes, so colours taken
 * from the desktop follow a theme switch.
 */
#include "mainwindow/widgets/rolecolour.h"

#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QWidget>

#include <variant>

namespace mainwindow {

namespace {

using RoleSource = std::variant<QPalette::ColorRole, QColor>;

// Keeps the roles of one widget (its child, gone with it) and draws them again whenever the
// palette the widget inherits changes.
class RoleKeeper : public QObject {
public:
    explicit RoleKeeper(QWidget* widget) : QObject(widget), widget_(widget) {
        widget->installEventFilter(this);
    }

    // Searches only the widget's direct children, so repeated calls reuse one keeper and its map;
    // a new keeper is a child of the widget and is deleted with it.
    static RoleKeeper* of(QWidget* widget) {
        // Not a Q_OBJECT class, so not findChild: that would take any child for one.
        for (QObject* child : widget->children()) {
            if (auto* keeper = dynamic_cast<RoleKeeper*>(child)) {
                return keeper;
            }
        }
        return new RoleKeeper(widget);
    }

    void set(QPalette::ColorRole role, const RoleSource& source) {
        // A role set twice keeps only its latest source.
        roles_.insert(role, source);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && !applying_ &&
            (event->type() == QEvent::PaletteChange ||
             event->type() == QEvent::ApplicationPaletteChange)) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        // setPalette below sends the widget a PaletteChange, which the filter would otherwise
        // answer with another apply.
        applying_ = true;
        const QPalette desktop = QApplication::palette();
        // Starts from the widget's current palette, so roles this keeper does not hold stay as
        // they are.
        QPalette palette = widget_->palette();
        for (auto role = roles_.cbegin(); role != roles_.cend(); ++role) {
            const RoleSource& source = role.value();
            palette.setColor(role.key(),
                             std::holds_alternative<QColor>(source)
                                 ? std::get<QColor>(source)
                                 : desktop.color(std::get<QPalette::ColorRole>(source)));
        }
        widget_->setPalette(palette);
        applying_ = false;
    }

    QWidget* widget_;
    QMap<QPalette::ColorRole, RoleSource> roles_;
    bool applying_ = false;
};

}  // namespace

void drawRoleAs(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole source) {
    RoleKeeper::of(widget)->set(role, source);
}

void drawRoleIn(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    RoleKeeper::of(widget)->set(role, colour);
}

}  // namespace mainwindow

/*
 * An object parented to the button group recomputes every button's focus policy whenever the
 * choice toggles or a button is enabled, disabled, shown or hidden. Only the chosen button keeps
 * Tab focus while it can take it.
 */
#include "platform/widgets/optiongroups.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>

namespace platform {

namespace {

// Follows the choice and the buttons' reach; owned by the group.
class ChosenTabStop : public QObject {
public:
    explicit ChosenTabStop(QButtonGroup* group) : QObject(group), group_(group) {
        connect(group, &QButtonGroup::buttonToggled, this, [this] { update(); });
        for (QAbstractButton* button : group->buttons()) {
            button->installEventFilter(this);
        }
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ShowToParent ||
            event->type() == QEvent::HideToParent) {
            update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update() {
        const QAbstractButton* chosen = group_->checkedButton();
        // With nothing checked, or the checked button disabled or hidden, every button gets
        // StrongFocus so Tab can still reach the group.
        const bool reachable = chosen && chosen->isEnabled() && !chosen->isHidden();
        for (QAbstractButton* button : group_->buttons()) {
            // A click still gives any button the focus.
            button->setFocusPolicy(!reachable || button == chosen ? Qt::StrongFocus
                                                                  : Qt::ClickFocus);
        }
    }

    QButtonGroup* group_;
};

}  // namespace

void stopTabAtChosenOption(QButtonGroup* group) {
    // Parented to the group, so Qt deletes it with the group and the pointer need not be kept.
    new ChosenTabStop(group);
}

}  // namespace platform

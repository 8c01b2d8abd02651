/*
 * Tells assistive technology where TabStrip draws its tabs. tabStripAccessible, installed as a
 * factory, answers for a QTabBar that also implements TabPlaces with a TabStripAccessible. That
 * object creates one TabAccessible per tab on demand, registers it and keeps its id, so the same
 * interface comes back on every request. Each tab asks the strip's TabPlaces for its drawn
 * rectangle and maps it to the screen, and hit-testing goes the other way through tabAtPoint.
 */
#include "mainwindow/widgets/tabstripaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>

#include <vector>

#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/leafaccessible.h"

namespace mainwindow {

namespace {

// The places of a tab bar that knows them, or null.
const TabPlaces* placesOf(const QTabBar* strip) {
    return dynamic_cast<const TabPlaces*>(strip);
}

// One tab: its caption, its drawn rectangle, and pressing it selects it.
class TabAccessible : public platform::LeafAccessible<QTabBar>, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* strip, int index) : LeafAccessible(strip), index_(index) {}

    // A tab whose index is past the strip's count, after tabs were removed, answers with empty
    // text and rect and an invalid state.
    bool isValid() const override {
        return owner() && placesOf(owner()) && index_ < owner()->count();
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
            case QAccessible::Name:
                // The stored caption carries "&" mnemonic markers; labelCaption gives the text as
                // shown, so "&Files" is read as "Files".
                return labelCaption(owner()->tabText(index_));
            case QAccessible::Description:
                return owner()->tabToolTip(index_);
            default:
                return {};
        }
    }
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect area = placesOf(owner())->tabArea(index_);
        // tabArea is in strip coordinates; only the corner needs mapping, as the size is the same
        // on screen.
        return QRect(owner()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = owner()->currentIndex() == index_;
        state.disabled = !owner()->isTabEnabled(index_);
        state.invisible = !owner()->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (isValid() && action == pressAction()) {
            // Goes through setCurrentIndex as a click does, so the strip's currentChanged signal
            // fires as for the mouse.
            owner()->setCurrentIndex(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int index_;
};

// The strip: a page tab list whose children are the tabs where they are drawn.
class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(QTabBar* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList) {}
    ~TabStripAccessible() override {
        for (const QAccessible::Id id : tabs_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return strip()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= strip()->count()) {
            return nullptr;
        }
        // Interfaces are created for every index up to the one asked, in order, so a position in
        // tabs_ is always that tab's index: asking for child 3 first creates tabs 0 to 3.
        while (static_cast<int>(tabs_.size()) <= index) {
            auto* tab = new TabAccessible(strip(), static_cast<int>(tabs_.size()));
            tabs_.push_back(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(tabs_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < tabs_.size(); ++i) {
            if (QAccessible::accessibleInterface(tabs_[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Screen coordinates come in; a point on the pane gives -1 and so no child.
        const int index = placesOf(strip())->tabAtPoint(strip()->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }
    QAccessibleInterface* focusChild() const override {
        // With no current tab, currentIndex is -1 and child gives null.
        return strip()->hasFocus() ? child(strip()->currentIndex()) : nullptr;
    }

private:
    QTabBar* strip() const { return static_cast<QTabBar*>(object()); }

    // Mutable because the const child() fills it; the destructor deletes each registered
    // interface.
    mutable std::vector<QAccessible::Id> tabs_;
};

}  // namespace

QAccessibleInterface* tabStripAccessible(const QString&, QObject* object) {
    // Null for any other object leaves it to the other installed factories and Qt's own
    // descriptions.
    if (auto* strip = qobject_cast<QTabBar*>(object); strip && placesOf(strip)) {
        return new TabStripAccessible(strip);
    }
    return nullptr;
}

}  // namespace mainwindow

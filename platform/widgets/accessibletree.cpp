#include "platform/widgets/accessibletree.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSizeGrip>
#include <QStatusBar>

#include <vector>

#include "platform/widgets/leafaccessible.h"

namespace platform {

namespace {

constexpr char kDecoration[] = "quenzaDecoration";
constexpr char kLink[] = "quenzaLink";

// A caption as it is drawn: "&&" shows one "&", a single "&" only marks the mnemonic.
QString withoutMnemonic(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        shown.append(caption.at(i));
    }
    return shown;
}

// A container that lists only the children a person sees in it.
class ShownChildrenAccessible : public QAccessibleWidget {
public:
    ShownChildrenAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        if (widget()->accessibleName().isEmpty()) {
            // Qt would name a frame after the frame around it, and a status bar after its
            // passing message.
            if (const auto* frame = qobject_cast<const QGroupBox*>(widget())) {
                return withoutMnemonic(frame->title()).trimmed();
            }
            if (const auto* bar = qobject_cast<const QStatusBar*>(widget())) {
                return bar->currentMessage().trimmed();
            }
        }
        // A window's title or a frame's caption may begin with blanks that make room for
        // something drawn there; the name is the text as the eye reads it.
        return QAccessibleWidget::text(kind).trimmed();
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        // A captioned frame labels what it holds, as Qt's own frame description says.
        if (role() == QAccessible::Grouping && (match & QAccessible::Labelled) &&
            !text(QAccessible::Name).isEmpty()) {
            for (QWidget* child : shownChildren()) {
                related.append(
                    {QAccessible::queryAccessibleInterface(child), QAccessible::Labelled});
            }
        }
        return related;
    }

private:
    QWidgetList shownChildren() const {
        QWidgetList shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && shownToAssistiveTechnology(child)) {
                shown.append(child);
            }
        }
        return shown;
    }
};

// One entry of a closed drop-down's list: what a screen reader offers to choose from without
// opening it, the chosen one selected. Shown where the box is, which shows the chosen one.
class DropDownEntryAccessible : public LeafAccessible<QComboBox> {
public:
    DropDownEntryAccessible(QComboBox* box, int row) : LeafAccessible(box), row_(row) {}

    bool isValid() const override { return owner() && row_ < owner()->count(); }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Value)) {
            return {};
        }
        const QString read = owner()->itemData(row_, Qt::AccessibleTextRole).toString();
        return read.isEmpty() ? owner()->itemText(row_) : read;
    }
    QRect rect() const override {
        return owner() ? QRect(owner()->mapToGlobal(QPoint(0, 0)), owner()->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = isValid() && row_ == owner()->currentIndex();
        state.offscreen = !state.selected;
        state.disabled = !owner() || !owner()->isEnabled();
        return state;
    }

private:
    int row_;
};

// A drop-down list: named after its label, its chosen entry is its value, and its entries are
// its children - while it is open, in the list that shows them.
class DropDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DropDownAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    ~DropDownAccessible() override {
        for (const QAccessible::Id id : entries_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    DropDownAccessible(const DropDownAccessible&) = delete;
    DropDownAccessible& operator=(const DropDownAccessible&) = delete;

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return text(QAccessible::Value); }
    void setCurrentValue(const QVariant& value) override {
        const int row = box()->findText(value.toString());
        if (row >= 0) {
            box()->setCurrentIndex(row);
        }
    }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

    int childCount() const override {
        return static_cast<int>(parts().size()) + (open() ? 0 : box()->count());
    }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList shown = parts();
        if (index >= 0 && index < shown.size()) {
            return QAccessible::queryAccessibleInterface(shown.at(index));
        }
        const int row = index - static_cast<int>(shown.size());
        return !open() && row >= 0 && row < box()->count() ? entry(row) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        const QWidgetList shown = parts();
        if (child->object()) {
            return static_cast<int>(shown.indexOf(qobject_cast<QWidget*>(child->object())));
        }
        for (int row = 0; !open() && row < box()->count(); ++row) {
            if (entry(row) == child) {
                return static_cast<int>(shown.size()) + row;
            }
        }
        return -1;
    }
    // A point on the closed box is the box's own, not one of the entries drawn nowhere.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < static_cast<int>(parts().size()); ++i) {
            QAccessibleInterface* part = child(i);
            if (part && part->rect().contains(x, y)) {
                return part;
            }
        }
        return nullptr;
    }
    // The box keeps the keyboard focus for its text field, which is what the caret is in.
    QAccessibleInterface* focusChild() const override {
        return box()->isEditable() ? QAccessible::queryAccessibleInterface(box()->lineEdit())
                                   : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: {
                const QString named = QAccessibleWidget::text(kind).trimmed();
                return named.isEmpty() ? labelBeside() : named;
            }
            case QAccessible::Value:
                if (box()->isEditable()) {
                    return box()->lineEdit()->text();
                }
                // The entry as its list reads it, where the entry says so.
                if (const QString read = box()->currentData(Qt::AccessibleTextRole).toString();
                    !read.isEmpty()) {
                    return read;
                }
                return box()->currentText();
            default:
                return QAccessibleWidget::text(kind);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = open();
        state.collapsed = !open();
        state.editable = box()->isEditable();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (open()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(object()); }
    // The description of an entry of the closed list, made once per row.
    QAccessibleInterface* entry(int row) const {
        while (static_cast<int>(entries_.size()) <= row) {
            entries_.push_back(QAccessible::registerAccessibleInterface(
                new DropDownEntryAccessible(box(), static_cast<int>(entries_.size()))));
        }
        return QAccessible::accessibleInterface(entries_[static_cast<std::size_t>(row)]);
    }
    // The label left of a box that no label names as its buddy, as Qt's own dialogs place
    // theirs ("Look in:", "Files of type:").
    QString labelBeside() const {
        const auto* grid = box()->parentWidget()
                               ? qobject_cast<QGridLayout*>(box()->parentWidget()->layout())
                               : nullptr;
        if (!grid) {
            return {};
        }
        // The box, or a row of the grid's cell that holds it.
        const auto holds = [this](QLayoutItem* item, const auto& self) -> bool {
            if (item->widget() == box()) {
                return true;
            }
            QLayout* inner = item->layout();
            for (int i = 0; inner && i < inner->count(); ++i) {
                if (self(inner->itemAt(i), self)) {
                    return true;
                }
            }
            return false;
        };
        int at = -1;
        for (int i = 0; i < grid->count() && at < 0; ++i) {
            if (holds(grid->itemAt(i), holds)) {
                at = i;
            }
        }
        if (at < 0) {
            return {};
        }
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        const auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
        return label ? withoutMnemonic(label->text()).simplified() : QString();
    }
    bool open() const { return box()->view() && box()->view()->isVisible(); }
    // The text field first, so that it keeps its place whether the list is open or not.
    QWidgetList parts() const {
        QWidgetList shown;
        if (box()->isEditable() && box()->lineEdit()) {
            shown.append(box()->lineEdit());
        }
        if (open()) {
            shown.append(box()->view());
        }
        return shown;
    }

    mutable std::vector<QAccessible::Id> entries_;
};

// A label that opens an address when clicked.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return label()->text().trimmed();
        }
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!label()->isEnabled()) {
            return;
        }
        const QPointF middle = QRectF(label()->rect()).center();
        const QPointF global = label()->mapToGlobal(middle);
        QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(label(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label(), &release);
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(object()); }
};

// An entry of a menu. Qt reads an entry's caption as its name; captions pad the key they
// name with runs of blanks ("Manual Rename   (F2)"), which the name reads as one.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return !menu_.isNull() && !action_.isNull(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data())->window() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return withoutMnemonic(action_->text()).simplified();
            case QAccessible::Accelerator:
                return action_->shortcut().toString(QKeySequence::NativeText);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QRect place = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !action_->isVisible() || !menu_->isVisible();
        state.disabled = !action_->isEnabled();
        state.focusable = !action_->isSeparator();
        state.focused = state.hotTracked = menu_->activeAction() == action_;
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = action_->menu() != nullptr;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        if (action_->isSeparator() || !action_->isEnabled()) {
            return {};
        }
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled() || !actionNames().contains(name)) {
            return;
        }
        if (action_->menu()) {
            menu_->setActiveAction(action_);
            action_->menu()->popup(menu_->mapToGlobal(menu_->actionGeometry(action_).topRight()));
        } else {
            menu_->setActiveAction(action_);
            action_->trigger();
            menu_->hide();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// Asked for each class of an object from the most derived one up, before Qt's own
// descriptions; a class left to Qt answers null.
QAccessibleInterface* shownTreeFactory(const QString& className, QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object);
        action && className == QLatin1String("QAction")) {
        for (QObject* holder : action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(holder)) {
                return new MenuItemAccessible(menu, action);
            }
        }
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    if (className == QLatin1String("QWidget")) {
        // A plain widget: a window when it stands alone, else an area that holds controls.
        return new ShownChildrenAccessible(
            widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client);
    }
    if (className == QLatin1String("QDialog")) {
        return new ShownChildrenAccessible(widget, QAccessible::Dialog);
    }
    if (className == QLatin1String("QStackedWidget")) {
        return new ShownChildrenAccessible(widget, QAccessible::LayeredPane);
    }
    if (className == QLatin1String("QSplitter")) {
        // Its first handle is always hidden.
        return new ShownChildrenAccessible(widget, QAccessible::Splitter);
    }
    if (className == QLatin1String("QStatusBar")) {
        return new ShownChildrenAccessible(widget, QAccessible::StatusBar);
    }
    if (className == QLatin1String("QGroupBox")) {
        // A frame with a check box of its own keeps Qt's description, which offers the box.
        return static_cast<QGroupBox*>(widget)->isCheckable()
                   ? nullptr
                   : new ShownChildrenAccessible(widget, QAccessible::Grouping);
    }
    if (className == QLatin1String("QComboBox")) {
        return new DropDownAccessible(static_cast<QComboBox*>(widget));
    }
    if (className == QLatin1String("QLabel") && widget->property(kLink).toBool()) {
        return new LinkAccessible(static_cast<QLabel*>(widget));
    }
    return nullptr;
}

}  // namespace

void describeWidgetsAsShown() {
    static const bool installed = [] {
        QAccessible::installFactory(shownTreeFactory);
        return true;
    }();
    (void)installed;
}

void hideFromAssistiveTechnology(QWidget* widget) {
    widget->setProperty(kDecoration, true);
}

bool shownToAssistiveTechnology(const QWidget* child) {
    // Windows of their own, menus and the focus frame are no children of a container, as in
    // Qt's own descriptions; a size grip only decorates a corner.
    if (child->isWindow() || child->isHidden() || child->property(kDecoration).toBool() ||
        qobject_cast<const QMenu*>(child) || qobject_cast<const QFocusFrame*>(child) ||
        qobject_cast<const QSizeGrip*>(child) ||
        child->objectName() == QLatin1String("qt_rubberband")) {
        return false;
    }
    const QRect place = child->geometry();
    const QWidget* container = child->parentWidget();
    return !place.isEmpty() && (!container || place.intersects(container->rect()));
}

void describeAsLink(QLabel* label) {
    describeWidgetsAsShown();
    label->setProperty(kLink, true);
    // With assistive technology listening, setting the label's text already described it as
    // a text; that description gives way.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && made->role() != QAccessible::Link) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace platform

// The description of a part of a widget that is no object of its own and holds nothing (a tab
// of a tab bar, an entry of a closed drop-down): it lives while its widget does, belongs to
// the widget's window and has the widget as its parent.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

template <class Owner>
class LeafAccessible : public QAccessibleInterface {
public:
    explicit LeafAccessible(Owner* owner) : owner_(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    Owner* owner() const { return owner_.data(); }

private:
    QPointer<Owner> owner_;
};

}  // namespace platform

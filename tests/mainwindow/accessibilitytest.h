// What the accessibility tests share: their fixture and the walk of a window's accessibility
// tree as a screen reader makes it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <iostream>

#include "mainwindow/controls/controltable.h"
#include "mainwindow/dialogs/about.h"
#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/folderdialog.h"
#include "mainwindow/dialogs/getposition.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/dialogs/documents.h"
#include "platform/widgets/listview/listview.h"
#include "runs/driver/runwindow.h"
#include "runs/runstate.h"
#include "settings/programsettings.h"
#include "tests/mainwindow/windowsandbox.h"

namespace accessibilitytests {

using testsupport::TempDir;
using testsupport::WindowTest;

class AccessibilityTest : public WindowTest {};

// Walks a window's accessibility tree as a screen reader does (the window's interface, then
// child(i) of every node, whichever widget holds what) and notes every node a person would
// find wrong:
// - a node without a name, but for an area that only holds controls (Client), a text that is
//   its own content (StaticText, empty or not) and the entries of a list, which hold what
//   the list holds;
// - a name with blanks around it or a run of blanks in it;
// - two interactive controls of one role and one name inside the same named group (the
//   nearest named node above them);
// - a node a person cannot see: hidden, of no size or outside its window. The exceptions are
//   a list's rows and cells that Qt marks invisible and its column headers outside the
//   window: those scrolled out of the list's view, which the list holds and a screen reader
//   reaches by scrolling;
// - a child whose parent or place among its siblings the tree reports otherwise.
class ScreenReaderWalk {
public:
    explicit ScreenReaderWalk(QWidget* window) {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        if (!root) {
            faults_.append(QStringLiteral("the window has no interface"));
            return;
        }
        window_ = root->rect();
        if (root->role() != QAccessible::Window && root->role() != QAccessible::Dialog) {
            faults_.append(QStringLiteral("the window reads as ") + roleName(root->role()));
        }
        visit(root, label(root), QStringLiteral("0"), QStringLiteral("0"));
        for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
            if (it.value().size() > 1) {
                faults_.append(it.value().join(QStringLiteral(" and ")) +
                               QStringLiteral(": one role, one name, one group"));
            }
        }
    }

    const QStringList& faults() const { return faults_; }
    // Every "path: role" the walk met, to look a node up in a failure message.
    const QStringList& nodes() const { return nodes_; }
    // The first node of `role` named `name`, or null.
    QAccessibleInterface* find(QAccessible::Role role, const QString& name) const {
        for (QAccessibleInterface* node : met_) {
            if (node->role() == role && node->text(QAccessible::Name) == name) {
                return node;
            }
        }
        return nullptr;
    }

private:
    static QString roleName(QAccessible::Role role) {
        return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
    }
    static QString label(QAccessibleInterface* node) {
        const QString name = node->text(QAccessible::Name);
        QString shown = name.isEmpty() ? QStringLiteral("(") + roleName(node->role()) + u')'
                                       : u'"' + name + u'"';
        if (node->object() && !node->object()->objectName().isEmpty()) {
            shown += u'[' + node->object()->objectName() + u']';
        }
        return shown;
    }
    static bool isItem(QAccessibleInterface* node) {
        const QAccessibleInterface* holder = node->parent();
        return node->object() == nullptr && holder &&
               (holder->role() == QAccessible::List || holder->role() == QAccessible::Tree ||
                holder->role() == QAccessible::Table);
    }
    static bool isInteractive(QAccessible::Role role) {
        switch (role) {
            case QAccessible::PushButton:
            case QAccessible::CheckBox:
            case QAccessible::RadioButton:
            case QAccessible::ComboBox:
            case QAccessible::EditableText:
            case QAccessible::SpinBox:
            case QAccessible::Slider:
            case QAccessible::PageTab:
            case QAccessible::Link:
            case QAccessible::List:
            case QAccessible::Tree:
            case QAccessible::Table:
            case QAccessible::ButtonMenu:
            case QAccessible::ButtonDropDown:
            case QAccessible::MenuItem:
                return true;
            default:
                return false;
        }
    }

    void fault(const QString& where, const char* what) {
        faults_.append(where + QStringLiteral(": ") + QString::fromUtf8(what));
    }

    void visit(QAccessibleInterface* node, const QString& where, const QString& id,
               const QString& group) {
        met_.append(node);
        nodes_.append(where + QStringLiteral(": ") + roleName(node->role()));
        const QString name = node->text(QAccessible::Name);
        const QAccessible::Role role = node->role();
        const bool item = isItem(node);
        const QAccessible::State state = node->state();

        if (!item || !state.invisible) {
            if (state.invisible) {
                fault(where, "announced although hidden");
            }
            if (const auto* widget = qobject_cast<const QWidget*>(node->object());
                widget && !widget->isVisible()) {
                fault(where, "a hidden widget in the tree");
            }
            // Qt places a column header where it would stand unscrolled and never marks it out
            // of view: one scrolled away sideways is the table's content, as its cells are.
            const QRect place = node->rect();
            if (place.isEmpty()) {
                fault(where, "announced with no size");
            } else if (!place.intersects(window_) && role != QAccessible::ColumnHeader) {
                fault(where, "announced outside its window");
            }
        }
        if (!item) {
            if (name.isEmpty() && role != QAccessible::Client && role != QAccessible::StaticText) {
                fault(where, "no name");
            }
            if (name != name.trimmed() || name.contains(QStringLiteral("  "))) {
                fault(where, "a name padded with blanks");
            }
            if (isInteractive(role) && !name.isEmpty()) {
                controls_[group + u'|' + QString::number(role) + u'|' + name].append(where);
            }
        }

        const QString inner = name.isEmpty() || item ? group : id;
        const int count = node->childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* child = node->child(i);
            const QString at = where + QStringLiteral(" > ");
            if (!child) {
                fault(at + QString::number(i), "a child that is not there");
                continue;
            }
            if (child->parent() != node) {
                fault(at + label(child), "reports another parent");
            }
            if (node->indexOfChild(child) != i) {
                fault(at + label(child), "reports another place among its siblings");
            }
            visit(child, at + label(child), id + u'/' + QString::number(i), inner);
        }
    }

    QRect window_;
    QStringList faults_;
    QStringList nodes_;
    QList<QAccessibleInterface*> met_;
    QMap<QString, QStringList> controls_;
};

}  // namespace accessibilitytests

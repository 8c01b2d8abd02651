// Typed access to the main window's controls: one pointer per row of controllist.def and per
// mode option box (QUENZA_OPTION of settings/keys/keys.def), named like the control, one per entry
// of the pop-up menus (menulist.def), and the preview timer. Filled once when the window is built;
// every member is set from then on (the window checks it), so code uses them freely.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <array>

#include "mainwindow/controls/controltable.h"
#include "mainwindow/widgets/tabstrip.h"
#include "platform/widgets/listview/listview.h"

namespace mainwindow {

// The widget class the window builds for each kind of control.
template <Kind>
struct KindWidget;
// clang-format off
template <> struct KindWidget<Kind::Frame> { using type = QGroupBox; };
template <> struct KindWidget<Kind::Panel> { using type = QWidget; };
template <> struct KindWidget<Kind::ModeStack> { using type = QStackedWidget; };
template <> struct KindWidget<Kind::Label> { using type = QLabel; };
template <> struct KindWidget<Kind::Picture> { using type = QLabel; };
template <> struct KindWidget<Kind::CheckBox> { using type = QCheckBox; };
template <> struct KindWidget<Kind::Option> { using type = QRadioButton; };
template <> struct KindWidget<Kind::TextBox> { using type = QLineEdit; };
template <> struct KindWidget<Kind::PathBox> { using type = QComboBox; };
template <> struct KindWidget<Kind::DropDownList> { using type = QComboBox; };
template <> struct KindWidget<Kind::DatePicker> { using type = QDateEdit; };
template <> struct KindWidget<Kind::TimePicker> { using type = QTimeEdit; };
template <> struct KindWidget<Kind::PictureButton> { using type = QToolButton; };
template <> struct KindWidget<Kind::Button> { using type = QPushButton; };
template <> struct KindWidget<Kind::TabStrip> { using type = TabStrip; };
template <> struct KindWidget<Kind::ListView> { using type = platform::ListView; };
template <> struct KindWidget<Kind::TreeView> { using type = QTreeWidget; };
template <> struct KindWidget<Kind::StatusBar> { using type = QStatusBar; };
// clang-format on

struct Controls {
#define QUENZA_CONTROL(name, kind, ...) KindWidget<Kind::kind>::type* name = nullptr;
#include "mainwindow/controls/controllist.def"
#undef QUENZA_CONTROL
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, ...) \
    QCheckBox* control = nullptr;
#include "settings/keys/keys.def"
#define QUENZA_MENU_ENTRY(depth, type, name, ...) type* name = nullptr;
#include "mainwindow/controls/menulist.def"
#undef QUENZA_MENU_ENTRY
    QTimer* tmrPreview = nullptr;

    // The option groups the settings keep, by the name of their key (Case1(): the buttons
    // Case1_0 .. Case1_6), the buttons in index order.
#define QUENZA_GROUP(key, kind, fallback, stretch, position, ...) \
    auto key() const {                                            \
        return std::array{__VA_ARGS__};                           \
    }
#include "settings/keys/keys.def"

    // Takes every member from the window's controls by name. Returns the names of members that
    // found no control of their type (empty when the tables agree).
    QStringList fill(const QHash<QString, QObject*>& byName);
};

}  // namespace mainwindow

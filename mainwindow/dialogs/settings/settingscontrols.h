// Typed access to the settings dialog's controls: one pointer per row of settingscontrols.def,
// named like the control, so a misspelt name fails to compile; and the inputs "Ok" reads, one
// per check box row and the two thumbnail sizes.
#pragma once

#include <QList>
#include <QStringList>

#include "engine/lists.h"

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class ListView;
}

namespace mainwindow {

// The kinds of control of the settings dialog.
enum class SettingsInput { Frame, CheckBox, Label, TextBox, Button, PictureButton, List, ListView };

// What a check box row's new value does beyond being kept (settingscontrols.def).
enum class SettingEffect { Stored, Reread };

// The widget class the dialog builds for each kind of control.
template <SettingsInput>
struct SettingsWidget;
// clang-format off
template <> struct SettingsWidget<SettingsInput::Frame> { using type = QGroupBox; };
template <> struct SettingsWidget<SettingsInput::CheckBox> { using type = QCheckBox; };
template <> struct SettingsWidget<SettingsInput::Label> { using type = QLabel; };
template <> struct SettingsWidget<SettingsInput::TextBox> { using type = QLineEdit; };
template <> struct SettingsWidget<SettingsInput::Button> { using type = QPushButton; };
template <> struct SettingsWidget<SettingsInput::PictureButton> { using type = QPushButton; };
template <> struct SettingsWidget<SettingsInput::List> { using type = QListWidget; };
template <> struct SettingsWidget<SettingsInput::ListView> { using type = platform::ListView; };
// clang-format on

// Set once when the dialog is built; every member is set from then on.
struct SettingsControls {
    // The dialog itself: the frame of the tabs' frames and of "Ok" and "Cancel".
    QDialog* frmSettings = nullptr;
#define QUENZA_SETTINGS_CONTROL(name, kind, ...) \
    SettingsWidget<SettingsInput::kind>::type* name = nullptr;
#include "mainwindow/dialogs/settings/settingscontrols.def"
};

// The dialog's inputs as "Ok" reads them; check boxes hold 0 or 1, each named after its box.
struct SettingsInputs {
#define QUENZA_SETTINGS_BOX(name, ...) int name = 0;
#include "mainwindow/dialogs/settings/settingscontrols.def"
    // The thumbnail size in pixels, 16 to 256.
    int thumbWidth = 64;
    int thumbHeight = 64;
    // The exceptions editor's items and the batch editor's rows, in display order.
    QStringList exceptions;
    QList<engine::BatchReplaceItem> batchReplace;
};

}  // namespace mainwindow

// The window-wide keys F1 and F12 (F5 is the run controller's), the refusal to close while
// the program is busy, the geometry the window remembers as it is resized, and what closing
// does: keep the working folder and save every setting, the folder history and the lists.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <utility>

#include "engine/lists.h"
#include "settings/keys/controlsource.h"
#include "settings/keys/saver.h"

class QCloseEvent;
class QWidget;

namespace settings {
struct ProgramSettings;
}

namespace mainwindow {

struct Controls;
struct WindowState;
class FolderSource;

class WindowKeys {
public:
    // `window` is the main window, whose geometry `settings` remembers; `settings` (the
    // lifetime totals the runs keep there too) and `lists` are saved; `inputs` reads the
    // window's inputs for saving; `folders` reads the folder again on F12.
    WindowKeys(QWidget& window, Controls& ui, WindowState& state,
               settings::ProgramSettings& settings, engine::TextLists& lists,
               const settings::ControlSource& inputs, FolderSource& folders)
        : window_(window),
          ui_(ui),
          state_(state),
          settings_(settings),
          lists_(lists),
          inputs_(inputs),
          folders_(folders) {}

    // Connects the Help button.
    void connectHandlers();

    // F1: the help page beside the program. F12: the folder is read again.
    void formKeyF1();
    void formKeyF12();

    // Whether the window may close now: not while a folder read, a list build or a run shows
    // the hourglass.
    bool queryUnload() const;
    // The window closes for good: the path box's folder becomes the start folder, then
    // everything is saved; log lines that could not be written are said.
    void formUnload();
    // Saves every setting, the folder history and the lists (also the settings dialog's Ok);
    // a settings file that could not be written is said.
    void saveSettings();
    // The lifetime totals were read from the settings file: a save adds what the runs count
    // from now on to what the file holds then.
    void totalsLoaded(qint32 files, qint32 dirs) { savedTotals_ = {files, dirs}; }
    // The window's size or state changed: the normal geometry and the maximized state are
    // remembered from the first activation on.
    void formResize();
    // The client size `inner` was given for the outer size `outer`: while the window keeps
    // that client size in its normal state, `outer` is the size remembered, whatever frame the
    // window manager reports at that moment (after a maximized start it may report the frame
    // before it has framed the normal window).
    void sizeStandsFor(QSize inner, QSize outer) { givenSize_ = {inner, outer}; }

private:
    void rememberGeometry();

    QWidget& window_;
    std::optional<std::pair<QSize, QSize>> givenSize_;
    Controls& ui_;
    WindowState& state_;
    settings::ProgramSettings& settings_;
    engine::TextLists& lists_;
    const settings::ControlSource& inputs_;
    FolderSource& folders_;
    bool geometryPending_ = false;
    settings::SavedTotals savedTotals_;
};

}  // namespace mainwindow

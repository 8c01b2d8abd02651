// The mode panels: the mode tab handler, the validation that enables "Rename!", the options
// snapshot the transforms read, the Instant Preview box, the preview timer and the preview
// pass it starts. What differs per tab is read from the mode table (modetable.h).
#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

#include "engine/lists.h"
#include "engine/options.h"
#include "filelists/pictures/thumbnails.h"
#include "mainwindow/modes/modeinputs.h"
#include "runs/naming/executors.h"

class QObject;
class QTimer;
class QWidget;

namespace platform {
class ListView;
}
namespace runs {
class PreviewPass;
struct PreviewJob;
}  // namespace runs

namespace orvane {
struct _cMP3File;
}
namespace settings {
struct ProgramSettings;
}

namespace mainwindow {

struct Controls;
struct WindowState;
class SourceSwitch;

class ModePanels {
public:
    // `window` is the main window (its controls keep the focus only while it is enabled);
    // `source` counts the selection; `status` writes the "main" and "preview" panels;
    // `mp3Library` gives the tag library's object (or null) when the options are taken;
    // `rememberPosition` runs on every tick of the preview timer.
    ModePanels(QWidget& window, Controls& ui, WindowState& state,
               const settings::ProgramSettings& settings, const engine::TextLists& lists,
               SourceSwitch& source, filelists::StatusPanels status,
               std::function<orvane::_cMP3File*()> mp3Library,
               std::function<void()> rememberPosition);
    ~ModePanels();
    ModePanels(const ModePanels&) = delete;
    ModePanels& operator=(const ModePanels&) = delete;

    // Connects the controls this controller handles; the window calls it once, before the
    // settings are loaded, so the loader's writes run the handlers as a user's changes would.
    void connectHandlers();
    // Every other input of the include/process options and of the mode frames (found among
    // `controls`, the window's controls by name) revalidates when its value changes, whoever
    // changed it. Connected after every other handler, so that the validation reads the values
    // those handlers left.
    void connectRevalidation(const QHash<QString, QObject*>& controls);

    // The mode tab handler: shows the option frame of the selected tab and derives its flags.
    void tabStripClick();
    // Brings the option frame of the selected tab forward (start-up, before the handler runs).
    void showSelectedFrame();
    // Called after every change of an option or a list (nothing before the window is ready):
    // stops the preview timer, shows the counts of listed files and folders in the status bar,
    // enables "Rename!" when nothing blocks a rename (renameBlock), lets queued events run,
    // marks a preview as due when "Instant Preview" is ticked and starts the timer again, so a
    // burst of changes ends in one preview.
    void optionsChanged();
    // What keeps "Rename!" disabled with the current inputs and work lists, in the order the
    // validation asks: nothing to rename, no selected row while "Only Rename Selected" is in
    // force, options the tab's rule refuses.
    enum class RenameBlock { None, NothingListed, NothingSelected, OptionsNotValid };
    RenameBlock renameBlock() const;
    // The options the transforms read, taken from the inputs now.
    engine::Options optionsSnapshot() const;
    // The options snapshot with the lists and settings the transforms read besides.
    runs::NamingOptions namingOptions() const;
    // The mode tabs' inputs as they stand.
    ModeInputs modeInputs() const;
    // The naming mode the selected tab and its options pick: the preview and the run both
    // take their names from it.
    runs::NamingMode namingMode() const;
    void chkPreviewClick();
    void chkOnlyRenameSelectedClick();
    // One tick of the preview timer: a pending label edit, the selection recount once the
    // mouse button is up, a pending preview, and the remembered window position. The preview
    // computes the rows in view and a first slice at once; the rest follows in slices from the
    // event loop, and the count is shown once the whole list is done.
    void tmrPreviewTimer();
    // One whole preview pass over the current source's rows, in one call.
    void generatePreview();
    // A preview pass is under way in slices.
    bool previewRunning() const { return pass_ != nullptr; }
    // The preview column and its count show the inputs as they stand, whole: the last pass
    // finished and nothing asked for a newer one since.
    bool previewShown() const;
    // Makes a preview that is due or under way whole at once, before something acts on it or
    // counts it (a run, the commands that read the preview column). False when a newer change
    // came in meanwhile, so the column is not whole.
    bool finishPreview();
    // How many validations have run (each optionsChanged once the window is ready).
    int validations() const { return validations_; }

private:
    // The key of the selected mode tab ("Replace", "Case", ...).
    QString modeTabKey() const;
    // The list whose rows the preview fills (the shown source's), or null.
    platform::ListView* previewList() const;
    runs::PreviewJob previewJob(platform::ListView* list);
    // Shows that a pass is under way, drops the one before, and gives the list to fill.
    platform::ListView* beginPreview();
    // Starts a pass in slices, goes on with it, and ends it (its count, or nothing shown).
    void startPreview();
    void previewSlice();
    void previewEnded(bool finished);

    QWidget& window_;
    Controls& ui_;
    WindowState& state_;
    const settings::ProgramSettings& settings_;
    const engine::TextLists& lists_;
    SourceSwitch& source_;
    filelists::StatusPanels status_;
    std::function<orvane::_cMP3File*()> mp3Library_;
    std::function<void()> rememberPosition_;
    std::shared_ptr<runs::PreviewPass> pass_;
    std::unique_ptr<QTimer> sliceTimer_;
    // Slices running now: more than none only while a long name lets the event loop run.
    int slicesOnStack_ = 0;
    // The run token of the last pass that finished; -1 for none.
    int finishedToken_ = -1;
    int validations_ = 0;
};

}  // namespace mainwindow

// The preview column: for every row of the current source's list, the name a run with the
// current options would give the item, and nothing where the item keeps its name. A pass walks
// the rows in display order and stops as soon as a newer pass is asked for or another operation
// cancels it, so the newest request wins. The window's live pass (PreviewPass) computes the rows
// in view first and the rest in slices between which the event loop runs at its own level, so
// a key never waits for the whole list; generatePreview makes a whole pass in one call.
//
// The pass knows nothing of the main window: the window hands it the list, the state it
// shares with the rest of the program and how one row's new name is computed (the executors'
// computation, so preview and run never differ).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class ListView;
}

namespace runs {

// The preview's share of the program-wide state. The window owns the values; a pass reads and
// writes them through these pointers, so a nested pass (started during a yield) and the
// handlers that run then see the same values.
struct PreviewShared {
    // A pass is due. Set by the validation and the list handlers, cleared by the preview
    // timer; a running pass stops when it finds it set.
    bool* pending = nullptr;
    // Identity of the running pass: a pass draws a new value (0..9999, never the value it
    // replaces) and stops when it changes. Writing -1 stops a running pass.
    int* runToken = nullptr;
    // Rows the pass has given a non-empty preview so far; 0 when a pass starts.
    int* changeCount = nullptr;
};

struct PreviewJob {
    // The rows of the current source: column 0 the name, column 2 the folder ending in "/".
    platform::ListView* list = nullptr;
    // Rows showing the ghost folder picture are directories shown although they are not
    // processed (the Directory list with "always show directories"); they get no preview.
    bool skipGhostRows = false;
    PreviewShared shared;
    // The pass yields after this many rows.
    int doEventsEvery = 5;

    // "Rename!" is enabled: the options are valid and something can be renamed. Read for
    // every row; while false every row's preview is emptied.
    std::function<bool()> renameEnabled;
    // "Only Rename Selected" is in force: unselected rows get no preview.
    std::function<bool()> onlySelectedInForce;
    // The new name of one item, before the forbidden-character map; empty keeps the name.
    // Null: the selected tab and option give no names (every row's preview is emptied).
    std::function<QString(const QString& folder, const QString& name)> newName;
    // Lets the event loop run. Null: QCoreApplication::processEvents().
    std::function<void()> yield;
    // Modes that number the rows: restarts the numbering, and gives a row that takes part its
    // number without making its name. A pass that computes the rows in view out of order
    // numbers every row as the walk in display order would. Null for a mode that numbers
    // nothing.
    std::function<void()> restartNumbering;
    std::function<void(const QString& folder)> numberRow;
    // A pass in slices: called before every slice after the first, as the event loop ran
    // meanwhile (re-reads what the names depend on). May be null.
    std::function<void()> resume;
    // For the error line of a failed pass: the caption of the selected mode tab and the step
    // number of the transform newName runs.
    std::function<QString()> modeCaption;
    std::function<int()> transformStep;
};

// One preview pass over job.list. Writes the preview column of every row it reaches (also
// when the new text is empty), the change count and the run token. A pass that is overtaken
// leaves the rows after the point where it stopped as an earlier pass wrote them. Never fails
// its caller: a failure is logged ("generatePreview: ERR=<step> TAB=<caption>") and ends the
// pass, and the row whose name failed, the rows after it and the rows it did not reach show
// no name (a run stops at that item, so an earlier pass's names there would be false).
void generatePreview(const PreviewJob& job);

// Rows of a list, first and last in display order; first < 0 for none.
struct RowRange {
    int first = -1;
    int last = -1;
    bool contains(int row) const { return first >= 0 && row >= first && row <= last; }
};

// The rows of `list` its shown view (report or icons) shows now, wholly or in part; none while
// the list is hidden or empty.
RowRange rowsInView(const platform::ListView& list);

// One preview pass taken in steps: start() computes the rows in view at once, then each
// runSlice() goes on in display order and returns, so the caller's event loop runs between
// slices. It writes the same cells, count and token as generatePreview, writes the rows in
// view once, and counts only in the walk in display order, so the change count is the whole
// list's once the pass is Finished. A newer request or a stop (the shared pending flag and run
// token) ends it as Stopped, as does a failure, logged and shown as generatePreview does.
class PreviewPass {
public:
    enum class State { Running, Finished, Stopped };
    explicit PreviewPass(PreviewJob job);
    ~PreviewPass();
    PreviewPass(const PreviewPass&) = delete;
    PreviewPass& operator=(const PreviewPass&) = delete;

    // Draws the pass's token, zeroes the change count and computes the rows of `inView`.
    State start(RowRange inView = {});
    // At least `minRows` more rows in display order, and more until `budgetMs` have passed
    // since the slice began (or the list ends).
    State runSlice(int minRows, int budgetMs);
    // The rest of the list in one call, yielding through the job every doEventsEvery rows.
    State runToEnd();
    State state() const { return state_; }

private:
    class Walk;
    std::unique_ptr<Walk> walk_;
    State state_ = State::Running;
};

// The text the preview shows for a new name: the name exactly as a run would use it (the
// sub-folder markers "<\>" as "/", every part through the forbidden-character map, empty
// levels dropped), or empty when the run would refuse the name (see TargetName::valid, and a
// level or name past the file system's limit) and so leave the item alone.
// `oldName` is the item's name now (its control characters may stay in the new one).
QString previewText(const QString& newName, const QString& oldName = QString());

}  // namespace runs

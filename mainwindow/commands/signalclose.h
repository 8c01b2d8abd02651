// A signal that asks the program to end (platform/process/stopsignals.h), answered as a person
// would answer it with the window's own buttons: the run window's Cancel, then closing. What is
// under way ends at its next step (a run after the item or block it is changing, which still gets
// its log lines; a folder read or a list build at its next poll for Escape; a box or dialog as if
// cancelled), an undo is waited for, since stopping it midway would leave the last run half put
// back, and then the run window and the main window close, which saves everything as a close
// by hand does. Nothing new starts meanwhile, and no box waits for an answer.
#pragma once

#include <QTimer>

namespace runs {
struct RunState;
}

class QWidget;

namespace mainwindow {

struct WindowState;
class RunController;

class SignalClose {
public:
    // `window` is the main window; `runs` closes it together with the run window.
    SignalClose(QWidget& window, WindowState& state, runs::RunState& runState, RunController& runs);
    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

    // The program was asked to end by `signal`; the first request counts. Returns at once: the
    // closing follows from the event loop as soon as nothing is busy.
    void request(int signal);

private:
    // Cancels what can be cancelled, and closes once nothing is busy any more.
    void step();

    QWidget& window_;
    WindowState& state_;
    runs::RunState& runState_;
    RunController& runs_;
    QTimer steps_;
};

}  // namespace mainwindow

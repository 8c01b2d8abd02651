#include "mainwindow/commands/signalclose.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QWidget>

#include "mainwindow/commands/runcontroller.h"
#include "mainwindow/controls/windowstate.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/dialogs/unattended.h"
#include "runs/runstate.h"

namespace mainwindow {

namespace {

// How often the closing looks again while something is busy: short beside what a person would
// notice, long beside the yields of a run.
constexpr int kStepMs = 20;

// The popup menu, or the modal box or dialog, on top: answered as its Cancel or Escape would.
// One a step, since each returns to its own caller first. False when none is open.
bool cancelTopmost() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        return true;
    }
    // A dialog that the desktop shows for Qt (a native file dialog) is not on Qt's list of
    // modal windows, but its own widget still waits in exec().
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->windowModality() != Qt::NonModal) {
            dialog->reject();
            return true;
        }
    }
    return false;
}

}  // namespace

SignalClose::SignalClose(QWidget& window, WindowState& state, runs::RunState& runState,
                         RunController& runs)
    : window_(window), state_(state), runState_(runState), runs_(runs) {
    steps_.setInterval(kStepMs);
    QObject::connect(&steps_, &QTimer::timeout, &window_, [this] { step(); });
}

void SignalClose::request(int signal) {
    if (state_.stopSignal != 0) {
        return;
    }
    state_.stopSignal = signal;
    platform::stopAsking();
    platform::EscapeWatch::keepPressed();
    state_.stopPreview();
    steps_.start();
    step();
}

void SignalClose::step() {
    if (state_.closed) {
        steps_.stop();
        return;
    }
    // Again at every step: a run clears the flag as it starts.
    if (runState_.operationRunning && !runState_.undoInProgress) {
        runState_.cancelRequested = true;
    }
    if (cancelTopmost()) {
        return;
    }
    // Busy: a run, an undo, a read or a list build is on its way and yields to the loop from
    // inside. A box or dialog cancelled in a step before returns to its caller only after that
    // step; the closing waits until nothing is left on the way back. Before the first
    // activation the start-up has not finished.
    if (platform::isBusy() || runState_.operationRunning || !state_.windowReady ||
        QThread::currentThread()->loopLevel() > 1) {
        return;
    }
    runs_.closeWindows();
}

}  // namespace mainwindow

#include "mainwindow/ownfiles.h"

#include <QString>

#include "engine/log.h"
#include "mainwindow/windowstate.h"
#include "platform/messages.h"

namespace mainwindow {

namespace {

void countProblem(WindowState& state) {
    if (state.exitStatus == kExitClean) {
        state.exitStatus = kExitWithProblems;
    }
}

void tell(WindowState& state, const QString& text) {
    platform::messages().showMessage(text, state.appName, platform::MessageIcon::Exclamation,
                                     platform::MessageButtons::Ok);
    countProblem(state);
}

}  // namespace

void tellLostLogLines(WindowState& state) {
    for (const QString& failure : engine::takeWriteFailures()) {
        // A log that failed during the run fails again for the saving's own error line at the
        // close, the same way: said once.
        if (state.toldLogFailures.contains(failure)) {
            continue;
        }
        state.toldLogFailures.append(failure);
        tell(state, QStringLiteral("Lines of the log could not be written: ") + failure);
    }
}

void tellUnsavedSettings(WindowState& state, const platform::Status& saved) {
    if (!saved) {
        tell(state, QStringLiteral("The settings could not be saved: ") +
                        QString::fromStdString(saved.reason()));
    }
}

void countUnwrittenShellEntries(WindowState& state, const platform::Status& written) {
    if (!written) {
        countProblem(state);
    }
}

}  // namespace mainwindow

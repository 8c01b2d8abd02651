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

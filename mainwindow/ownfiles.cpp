#include "mainwindow/ownfiles.h"

#include <QString>

#include "engine/log.h"
#include "mainwindow/windowstate.h"
#include "platform/messages.h"

namespace mainwindow {

namespace {

void tell(WindowState& state, const QString& text) {
    platform::messages().showMessage(text, state.appName, platform::MessageIcon::Exclamation,
                                     platform::MessageButtons::Ok);
    if (state.exitStatus == kExitClean) {
        state.exitStatus = kExitWithProblems;
    }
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

}  // namespace mainwindow

#include "mainwindow/commands/ownfiles.h"

#include <QString>

#include "engine/log.h"
#include "mainwindow/controls/windowstate.h"
#include "platform/process/messages.h"
#include "platform/text/nativepath.h"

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

QString lostLines(const engine::WriteFailure& failure) {
    return QStringLiteral("%1 line%2 of the log could not be written: %3")
        .arg(failure.lines)
        .arg(failure.lines == 1 ? "" : "s", failure.reason);
}

}  // namespace

void tellLostLogLines(WindowState& state) {
    for (const engine::WriteFailure& failure : engine::takeWriteFailures()) {
        // A log that failed during the run fails again for the saving's own error line at the
        // close, the same way: said once.
        if (state.toldLogFailures.contains(failure.reason)) {
            continue;
        }
        state.toldLogFailures.append(failure.reason);
        tell(state, lostLines(failure));
    }
}

void tellUnsavedSettings(WindowState& state, const platform::Status& saved) {
    if (!saved) {
        // The saving logs its failure too; where that line is lost as well, it is the same
        // failure, said in the same line.
        QString text = QStringLiteral("The settings could not be saved: ") +
                       platform::fromNativePath(saved.reason());
        for (const engine::WriteFailure& failure : engine::takeWriteFailures()) {
            text += QStringLiteral("; ") + lostLines(failure);
        }
        tell(state, text);
    }
}

void tellUnsavedLists(WindowState& state, const QStringList& unsaved, bool closing) {
    if (unsaved.isEmpty()) {
        return;
    }
    const QString text =
        QStringLiteral("Your changes to these lists could not be saved:\n\n") + unsaved.join(u'\n');
    if (closing) {
        tell(state, text + QStringLiteral("\n\nThey are lost as the program closes."));
        return;
    }
    // Not yet lost: the close tries again, and counts what it cannot save.
    platform::messages().showMessage(
        text + QStringLiteral("\n\nThey are used until the program "
                              "closes, which tries to save them again."),
        state.appName, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

void countUnwrittenShellEntries(WindowState& state, const platform::Status& written) {
    if (!written) {
        countProblem(state);
    }
}

}  // namespace mainwindow

// The program's own files that could not be written (lines of errors.txt and log.txt, the
// settings file) are said, never passed over as success: in a message at the window, or on
// standard error where nobody can answer; a start that ends by itself then ends with status 1
// rather than 0.
#pragma once

#include <QStringList>

#include "platform/result.h"

namespace mainwindow {

struct WindowState;

// For each log that could not take some line since the last call: how many lines it lacks and
// why the first could not be written, unless that same failure was said since the last run or
// undo began.
void tellLostLogLines(WindowState& state);
// The settings file could not be written, when `saved` failed; with the log lines the saving
// lost, in the same line.
void tellUnsavedSettings(WindowState& state, const platform::Status& saved);
// Changes to the lists beside the program could not be written (`unsaved`, one line per list,
// as settings::saveLists gives them), when any: at the settings dialog's "Ok" they stay in use
// and the close tries again; at the close they are lost, and that is said too.
void tellUnsavedLists(WindowState& state, const QStringList& unsaved, bool closing);
// The file-manager entries could not be written or removed, when `written` failed: said where
// it happened (settings/external/shellentries.h), and counted here like the files above.
void countUnwrittenShellEntries(WindowState& state, const platform::Status& written);

}  // namespace mainwindow

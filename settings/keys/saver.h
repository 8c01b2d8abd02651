// Saving the whole state: every settings key from the program-wide settings or from the main
// window's inputs, the file-manager entries, the folder history and the two editable lists.
// Runs when the main window closes and when the settings dialog is confirmed.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "engine/lists.h"
#include "settings/keys/controlsource.h"
#include "settings/programsettings.h"
#include "settings/store/store.h"

namespace settings {

struct SavedTotals {
    qint32 files = 0;
    qint32 dirs = 0;
};

struct SaveInput {
    // Geometry, column widths, totals and the dialog's options, as the window keeps them up
    // to date; tabStripFilemode holds the selected file-source tab (1-based).
    const ProgramSettings& settings;
    // The start folder (the path box's text when the window closes).
    QString startPath;
    // The path box's drop-down entries, newest first.
    QStringList historyEntries;
    // The lists beside the program: exceptions.txt and replace.txt are rewritten when changed
    // (settings::saveLists, which notes what it wrote).
    engine::TextLists& lists;
    QString programFolder;  // ending with "/"
    // Brings the file-manager entries in line with shellShowQuenza
    // (settings/external/shellentries.h when empty).
    std::function<void(bool show)> shellEntries;
    // The lifetime totals as this program last read or saved them. With them, a save adds
    // what was counted since to what the file holds by then (another program closing on the
    // same file may have added its own), rather than writing the totals.
    std::optional<SavedTotals> totalsBefore = std::nullopt;
};

// Goes on past failures: a key whose value cannot be read is skipped (the store keeps its old
// text) and the save goes on; at most one line "Error N (text) Error saving settings!" reports
// the last failure of the keys, a store that cannot be written included. The lists are written
// after the keys, each whole or not at all ("Error saving settings lists!"). Fails, with the
// file and the system's reason, when the settings file could not be written, so that the
// caller can tell the user: a line in the error log alone may not be written either.
platform::Status saveSettings(SettingsStore& store, const ControlSource& controls,
                              const SaveInput& input);

}  // namespace settings

/*
 * Writes every settings key to the store by name. The order comes from two fixed name tables, with
 * the file-manager entries brought in line between them, followed by the history size, the history
 * entries and exceptionsEnabled. Each name is looked up in the key table, its target turned into
 * text from the program-wide settings or a main-window control, and written. A name or value that
 * cannot be resolved is skipped and remembered in an error memory armed at the start. The store is
 * then synced, one log line reports the last failure of the two tables or of the sync, the text
 * lists are written, and the sync's status is returned.
 */
#include "settings/saver.h"

#include <variant>

#include "engine/log.h"
#include "settings/conversions.h"
#include "settings/errormemory.h"
#include "settings/keys.h"
#include "settings/shellentries.h"
#include "settings/textlists.h"

namespace settings {

namespace {

// The keys in the order they are written: the first stretch, then the file-manager entries,
// then the second stretch. The column widths 4 to 8 are written only with all columns shown.
// clang-format off
const char* const kFirstKeys[] = {
    "Main_Top", "Main_Left", "Main_Height", "Main_Width", "Main_Maximized",
    "txtPath", "txtPattern",
    "usePatternForFiles", "usePatternForDirs", "Execute_Top", "Execute_Left", "Execute_Width",
    "Execute_Height", "frmexecute_maximized", "frmSettings_Top", "frmSettings_Left",
    "chkShowTreeview", "chkOnlyRenameSelected", "enableRenameAllIfNoneSelected",
    "chkRealtimePreview", "txtMp3Format",
    "chkMp3AddExtension", "chkMp3OnlyFilledTags", "chkMp3OnlyMp3Files", "chkMp3UseID3v2",
    "chkFiles", "chkDirs", "chkSimulation", "chkSub",
    "tabStrip", "chkProcessFilename", "chkProcessFileExt", "showAllColumns",
    "txtFind", "txtReplace", "chkCaseSensitive", "txtReplaceCount", "txtReplaceStart",
    "optReplace", "Case1", "Case2",
    "chkR", "chkH", "chkS", "chkA", "chkDateCreated", "chkDateAccessed", "chkDateModified",
    "dtDateChk", "dtTimeChk", "dtDate", "dtTime", "chkDateDate", "chkDateTime",
    "optAttrib", "optAddCrop", "optAddBegEnd", "optCropBegEnd",
    "txtAdd", "txtCropNumber", "txtAddPos", "txtCropPos",
    "totNumberOfFilesRenamedNew", "totNumberOfDirsRenamedNew",
    "processHidden", "processSystem", "processWriteProtected", "showFullPath", "alwaysShowDirs",
    "shellShowQuenza", "shellShowAuto", "startupInLastDir", "uncheckSubsdirsAtStartup",
    "hideSystemFolders", "useSysIcons", "enableTreeview",
};
// Written after the file-manager entries; failures here still count for the report, which is fixed
// only once this table is done.
const char* const kSecondKeys[] = {
    "lwShowGuidelines", "lwFullRowSelect", "cacheIcons", "alwaysKeepOrder", "thumbsBorder",
    "thumbsAspect", "thumbsWidth", "thumbsHeight",
    "chkFormatTab", "txtFormat", "txtFormatParts", "chkFormatAllMustBeAvailable",
    "chkFileDetect_TryMp3", "chkFileDetect_TryText", "chkFileDetect_KeepExt",
    "chkEnumTab", "txtNormalize", "txtEnumFormat", "txtEnumZeros", "txtEnumStart", "txtEnumStep",
    "chkEnumAutoZeros", "chkEnumResetBetweenDirs", "chkSpaceBeginning", "chkSpaceEnd",
    "chkSpaceShrink", "getHtmlTitle_ReadSize",
    "dirColWidth1", "dirColWidth2", "dirColWidth3", "dirColWidth4", "dirColWidth5",
    "dirColWidth6", "dirColWidth7", "dirColWidth8",
    "dragColWidth1", "dragColWidth2", "dragColWidth3", "dragColWidth4", "dragColWidth5",
    "dragColWidth6", "dragColWidth7", "dragColWidth8",
    "mpegBytesToRead", "mpegFakeBitrate", "dragDropAddPath", "tabStripFilemode",
};
// clang-format on

class Saver {
public:
    // References only: the store, the controls and the input must outlive run().
    Saver(SettingsStore& store, const ControlSource& controls, const SaveInput& input)
        : store_(store), controls_(controls), input_(input) {}

    // The settings file's write.
    platform::Status run() {
        errors_.arm();
        // Each Latin-1 name is turned into a QString on every call before the key-table lookup.
        for (const char* name : kFirstKeys) {
            save(QString::fromLatin1(name));
        }
        // Only 1 shows the entries; 0, 2 or any other value removes them. A callback given in the
        // input, when set, does the work instead of the create and the delete here.
        const bool show = input_.settings.shellShowQuenza == 1;
        if (input_.shellEntries) {
            input_.shellEntries(show);
        } else if (show) {
            createShellKeys();
        } else {
            deleteShellKeys();
        }
        for (const char* name : kSecondKeys) {
            save(QString::fromLatin1(name));
        }
        // The report is fixed here: the keys below still remember failures in the same memory, but
        // it is not read again.
        const std::optional<engine::ErrorInfo> keyFailure = errors_.last();

        // The history's size and entries and the exceptions box: failures of their own are
        // not reported.
        save(QStringLiteral("pathHistorySize"));
        // As many entries as the history had room for at start-up (the last of its texts is
        // the spare empty one); entries beyond the box's list are written empty.
        const qsizetype count = input_.settings.pathHistory.size() - 1;
        // pathHistory holds size + 1 texts, so with 11 texts keys 0 to 9 are written, and with 3
        // box entries keys 3 to 9 are written empty; an empty pathHistory gives a count of -1 and
        // writes nothing. These writes bypass save(), so they never remember a failure.
        for (qsizetype i = 0; i < count; ++i) {
            store_.write(pathHistoryKey(static_cast<int>(i)), i < input_.historyEntries.size()
                                                                  ? input_.historyEntries.at(i)
                                                                  : QString());
        }
        // Saved through save() like the tables, so an unresolved name or value is remembered but,
        // coming after the report was fixed, not logged.
        save(QStringLiteral("exceptionsEnabled"));

        // The keys reach the disk in one write; a store that cannot be written is a failure
        // of the keys like any other.
        std::optional<engine::ErrorInfo> failure = keyFailure;
        // Nothing is on disk before this call; a failed sync replaces any key failure as the one
        // logged, with its reason appended to the access error's text.
        const platform::Status synced = store_.sync();
        if (!synced) {
            failure =
                engine::ErrorInfo{engine::kPathFileAccessError.number,
                                  engine::kPathFileAccessError.description + QStringLiteral(": ") +
                                      QString::fromStdString(synced.reason())};
        }
        if (failure) {
            engine::logFailure(*failure, QStringLiteral("Error saving settings!"));
        }
        // Runs after the keys' log line and whether or not the sync succeeded.
        saveLists(input_.programFolder, input_.lists);
        // Only the sync's status reaches the caller; key failures and list failures leave it
        // unchanged.
        return synced;
    }

private:
    void save(const QString& name) {
        // A name missing from the key table writes nothing and is remembered as an invalid
        // argument.
        const KeyDef* key = findKey(name);
        if (!key) {
            errors_.remember(engine::kInvalidArgument);
            return;
        }
        // The column index is 0-based, so index 3 is the fourth column: when showAllColumns is not
        // 1, the widths of columns 4 to 8 are not written and the store keeps their earlier text.
        if (const auto* column = std::get_if<ColumnWidth>(&key->target);
            column && column->index >= 3 && input_.settings.showAllColumns != 1) {
            return;  // the extra columns are not there to measure
        }
        // Written under the name that findKey matched; a target without text, such as an option
        // group with no chosen button, leaves the stored text as it was and counts as an invalid
        // property value.
        if (const std::optional<QString> text = textOf(*key)) {
            store_.write(name, *text);
        } else {
            errors_.remember(engine::kInvalidPropertyValue);
        }
    }

    std::optional<QString> textOf(const KeyDef& key) const {
        const ProgramSettings& settings = input_.settings;
        // Checked by name before the target, so the txtPath control itself is never read.
        if (key.name == QLatin1String("txtPath")) {
            return input_.startPath;  // the start folder, not what the box shows
        }
        // The target's kind picks the source at compile time; whole numbers are written in
        // decimal, so a width of 1440 is stored as "1440".
        return std::visit(
            [&](const auto& target) -> std::optional<QString> {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, Control>) {
                    return controlText(key.kind, target.name);
                } else if constexpr (std::is_same_v<T, OptionGroup>) {
                    const auto index = controls_.chosenOption(target.buttons);
                    return index ? std::optional(QString::number(*index)) : std::nullopt;
                } else if constexpr (std::is_same_v<T, ModeTabs>) {
                    // The tab's position as the control source reports it; no position yields no
                    // text.
                    const auto position = controls_.modeTabPosition();
                    return position ? std::optional(QString::number(*position)) : std::nullopt;
                } else if constexpr (std::is_same_v<T, qint16 ProgramSettings::*> ||
                                     std::is_same_v<T, qint32 ProgramSettings::*>) {
                    return QString::number(settings.*target);
                } else if constexpr (std::is_same_v<T, bool ProgramSettings::*>) {
                    return booleanText(settings.*target);
                } else if constexpr (std::is_same_v<T, QString ProgramSettings::*>) {
                    return settings.*target;
                } else if constexpr (std::is_same_v<T, ColumnWidth>) {
                    return QString::number((settings.*target.widths)[target.index]);
                } else {
                    return std::nullopt;  // the history is written apart
                }
            },
            key.target);
    }

    std::optional<QString> controlText(KeyKind kind, const QString& name) const {
        switch (kind) {
            case KeyKind::Check01:
            case KeyKind::Check012: {
                // A check box is stored as its numeric state.
                const auto value = controls_.checkValue(name);
                return value ? std::optional(QString::number(*value)) : std::nullopt;
            }
            case KeyKind::Boolean: {
                // For a Boolean kind the control's text is not read: whether it shows its check
                // box is stored, in booleanText's form.
                const auto shown = controls_.showsCheckBox(name);
                return shown ? std::optional(booleanText(*shown)) : std::nullopt;
            }
            case KeyKind::Date: {
                const auto date = controls_.dateValue(name);
                return date ? std::optional(storedDateText(*date)) : std::nullopt;
            }
            case KeyKind::Time: {
                const auto time = controls_.timeValue(name);
                return time ? std::optional(storedTimeText(*time)) : std::nullopt;
            }
            default:
                // Text and any other kind take the control's text as the source gives it, or no
                // text when it gives none.
                return controls_.textValue(name);
        }
    }

    SettingsStore& store_;
    const ControlSource& controls_;
    const SaveInput& input_;
    ErrorMemory errors_;
};

}  // namespace

// A new Saver, and with it a new error memory, for each call.
platform::Status saveSettings(SettingsStore& store, const ControlSource& controls,
                              const SaveInput& input) {
    return Saver(store, controls, input).run();
}

}  // namespace settings

/*
 * Writes every settings key to the store when the state is saved. A Saver walks the key table in
 * three stretches and turns each key's target into stored text, taken from the program-wide
 * settings or from a main-window control. The file-manager entries are brought in line between the
 * first and second stretches. Failures go into an error memory armed at the start; only those of
 * the first two stretches and of the store's sync reach the log, as one line for the last of them.
 * The text lists are written after that line whatever the sync returned, and the sync's status is
 * what saveSettings hands back.
 */
#include "settings/keys/saver.h"

#include <variant>

#include "engine/log.h"
#include "platform/process/programfolder.h"
#include "platform/text/nativepath.h"
#include "settings/conversions.h"
#include "settings/errormemory.h"
#include "settings/external/shellentries.h"
#include "settings/external/textlists.h"
#include "settings/keys/keys.h"

namespace settings {

namespace {

// Lives for one save and holds references only, so the store, the controls and the input must
// outlive run().
class Saver {
public:
    Saver(SettingsStore& store, const ControlSource& controls, const SaveInput& input)
        : store_(store), controls_(controls), input_(input) {}

    // The settings file's write.
    platform::Status run() {
        errors_.arm();
        // Arming first lets any failure remembered from here on be the one reported; the first
        // stretch is written before the file-manager entries are touched.
        saveStretch(SaveStretch::First);
        // Only the value 1 shows the entries; 0, 2 or any other value removes them. A callback
        // given in the input does the work instead of the create and the delete here.
        const bool show = input_.settings.shellShowQuenza == 1;
        if (input_.shellEntries) {
            input_.shellEntries(show);
        } else if (show) {
            createShellKeys();
        } else {
            deleteShellKeys();
        }
        saveStretch(SaveStretch::Second);
        // The report is fixed here: the last stretch still remembers failures in the same memory,
        // but nothing reads it again.
        const std::optional<engine::ErrorInfo> keyFailure = errors_.last();

        // The history's size and entries and the exceptions box: failures of their own are
        // not reported.
        saveStretch(SaveStretch::Last);

        // The keys reach the disk in one write; a store that cannot be written is a failure
        // of the keys like any other.
        std::optional<engine::ErrorInfo> failure = keyFailure;
        // Nothing has reached the disk before this call; a failed sync replaces any key failure as
        // the one logged, with the system's reason appended to the access error's text.
        const platform::Status synced = store_.sync();
        if (!synced) {
            failure =
                engine::ErrorInfo{engine::kPathFileAccessError.number,
                                  engine::kPathFileAccessError.description + QStringLiteral(": ") +
                                      platform::fromNativePath(synced.reason())};
        }
        if (failure) {
            engine::logFailure(*failure, QStringLiteral("Error saving settings!"));
        }
        // Runs after the keys' log line and even when the sync failed.
        saveLists(input_.programFolder, input_.lists);
        // Only the sync's status reaches the caller; key failures and list failures leave it
        // unchanged.
        return synced;
    }

private:
    void saveStretch(SaveStretch stretch) {
        // keysSavedIn sets which keys each stretch holds and their order; the path-history key
        // stands for the whole block of history entries rather than one stored name.
        for (const KeyDef* key : keysSavedIn(stretch)) {
            if (std::holds_alternative<PathHistory>(key->target)) {
                saveHistory();
            } else {
                save(*key);
            }
        }
    }

    void save(const KeyDef& key) {
        // The column index is 0-based, so index 3 is the fourth column: with showAllColumns other
        // than 1, the widths of columns 4 to 8 are not written and the store keeps their earlier
        // text.
        if (const auto* column = std::get_if<ColumnWidth>(&key.target);
            column && column->index >= 3 && input_.settings.showAllColumns != 1) {
            return;  // the extra columns are not there to measure
        }
        // A lifetime total written as an addition is finished here; every other key falls through
        // to the plain write.
        if (saveCount(key)) {
            return;
        }
        // A target that yields no text, such as an option group with no chosen button, is skipped,
        // leaving the stored text as it was, and counts as an invalid property value.
        if (const std::optional<QString> text = textOf(key)) {
            store_.write(key.name, *text);
        } else {
            errors_.remember(engine::kInvalidPropertyValue);
        }
    }

    // A lifetime total: what was counted since the totals were last read or saved is added to
    // what the file holds by then, which another program may have raised meanwhile.
    bool saveCount(const KeyDef& key) {
        const auto* member = std::get_if<qint32 ProgramSettings::*>(&key.target);
        // Without the totals from start-up, or for a key whose target is no 32-bit member, the
        // value is written as plain text like any key.
        if (!input_.totalsBefore || member == nullptr) {
            return false;
        }
        qint32 before = 0;
        // Only the two renamed totals are added; any other 32-bit member takes the plain write.
        if (*member == &ProgramSettings::totNumberOfFilesRenamedNew) {
            before = input_.totalsBefore->files;
        } else if (*member == &ProgramSettings::totNumberOfDirsRenamedNew) {
            before = input_.totalsBefore->dirs;
        } else {
            return false;
        }
        // Widened to 64 bits so the difference cannot overflow: with 120 in the settings and 100
        // read at start-up, 20 is added to what the file holds now; a total below its start value
        // adds a negative amount.
        store_.add(key.name, qint64{input_.settings.*(*member)} - before);
        return true;
    }

    // As many entries as the history had room for at start-up (the last of its texts is the
    // spare empty one); entries beyond the box's list are written empty.
    void saveHistory() {
        // A history of size 10 has 11 texts, so keys 0 to 9 are written; with 3 entries in the
        // box, keys 3 to 9 are written empty. An empty pathHistory gives -1 and writes nothing.
        const qsizetype count = input_.settings.pathHistory.size() - 1;
        for (qsizetype i = 0; i < count; ++i) {
            store_.write(pathHistoryKey(static_cast<int>(i)), i < input_.historyEntries.size()
                                                                  ? input_.historyEntries.at(i)
                                                                  : QString());
        }
    }

    std::optional<QString> textOf(const KeyDef& key) const {
        const ProgramSettings& settings = input_.settings;
        // Matched by name before the target is looked at, so the txtPath control itself is never
        // read.
        if (key.name == QLatin1String("txtPath")) {
            return input_.startPath;  // the start folder, not what the box shows
        }
        // The target's kind picks the source at compile time; whole numbers are written in plain
        // decimal.
        return std::visit(
            [&](const auto& target) -> std::optional<QString> {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, Control>) {
                    return controlText(key.kind, target.name);
                } else if constexpr (std::is_same_v<T, OptionGroup>) {
                    // The chosen button's index within the group; a group with no chosen button
                    // yields no text.
                    const auto index = controls_.chosenOption(target.buttons);
                    return index ? std::optional(QString::number(*index)) : std::nullopt;
                } else if constexpr (std::is_same_v<T, ModeTabs>) {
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
            // Text and every other kind store the control's text as the source gives it, or no
            // text when it gives none.
            default:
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

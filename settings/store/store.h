// The per-user settings store: one text value per key, in an INI file at
// $XDG_CONFIG_HOME/Tessaly/Quenza Renamer.ini (organisation "Tessaly", application
// "Quenza Renamer"; ~/.config when XDG_CONFIG_HOME is unset or not absolute), keys at the top
// level. Values are written as text exactly as given.
//
// The file is reached by the exact bytes of its path, whatever they hold. Only a regular file
// is ever opened: the file is read once when the store is made and written
// by sync(), each time after a look at what the path holds, so a FIFO or a folder in its place
// can neither hang the program nor be replaced. A save changes only the lines of the keys it
// writes (settings/store/inifile.h): what a person wrote around them stays.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "platform/result.h"

namespace settings {

class SettingsStore {
public:
    // The user's store.
    SettingsStore();
    // A store in the given INI file (tests, tools).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();

    // The stored text, or nothing when the key is missing. Changes not yet synced count.
    std::optional<QString> read(const QString& key) const;
    void write(const QString& key, const QString& value);
    void remove(const QString& key);
    // Adds to a count (a decimal number, kept within 32 bits): at sync, to what the file holds
    // by then, so that what two programs counted on one file both arrive.
    void add(const QString& key, qint64 delta);
    // Writes pending changes to disk, merged into what the file holds by then; fails with a
    // reason when the file cannot be written, or could not be read when the store was made
    // (the values are then no reading of it). Changes that fail stay pending. Changes the file
    // holds already need no write, and succeed where the file or its folder is read-only.
    platform::Status sync();
    QString fileName() const;
    // Whether the file could be read when the store was made. A missing file is an empty store;
    // a file that is there but is no regular file, or cannot be read, fails, and the store then
    // starts empty.
    platform::Status readStatus() const { return readStatus_; }

private:
    QString path_;
    QMap<QString, QString> values_;
    // Keys changed since the last sync: the new text, or nothing for a removed key.
    QMap<QString, std::optional<QString>> pending_;
    // Counts to add at the next sync.
    QMap<QString, qint64> added_;
    platform::Status readStatus_ = platform::Status::success();

    // What a save makes of the file as it is by now: its bytes, the bytes to write, and the
    // counts as they are then stored.
    struct Merged {
        std::string bytes;
        std::string newBytes;
        QMap<QString, QString> counts;
        // The file is reached through a link and holds more than this program's settings: it
        // is not written.
        bool foreign = false;
    };
    platform::Status merge(const std::string& target, bool throughLink, Merged& merged) const;
    void settle(const QMap<QString, QString>& counts);
    // The save once its lock is held: `target` is the file the settings file is or leads to.
    platform::Status replaceLocked(const std::string& target, bool throughLink);
    platform::Status failed(const std::string& why) const;
    platform::Status notIni() const;
};

}  // namespace settings

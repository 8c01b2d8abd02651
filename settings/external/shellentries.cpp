#include "settings/external/shellentries.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "platform/com/registry.h"
#include "platform/errortext.h"
#include "platform/files/filesystem.h"
#include "platform/files/wholefile.h"
#include "platform/process/messages.h"
#include "platform/process/programfolder.h"
#include "platform/result.h"
#include "platform/text/nativepath.h"
#include "platform/text/textfile.h"

namespace settings {

namespace {

using platform::Status;

// In the order in which they are written; each command key lies below its entry key.
constexpr const char* kDirectoryEntryKey = "HKEY_CLASSES_ROOT\\Directory\\shell\\Quenza Renamer";
constexpr const char* kDriveEntryKey = "HKEY_CLASSES_ROOT\\Drive\\shell\\Quenza Renamer";
constexpr const char* kCommandSubKey = "\\command";

constexpr const char* kEntryText = "Start Quenza Renamer...";
constexpr const char* kProgramFileName = "QuenzaRen";

// Below the user's data folder; the names are ours alone, so removing them removes nothing of
// anybody else's.
constexpr const char* kServiceMenuFolder = "/kio/servicemenus";
constexpr const char* kServiceMenuFile = "/kio/servicemenus/quenza-renamer.desktop";
constexpr const char* kNemoActionFolder = "/nemo/actions";
constexpr const char* kNemoActionFile = "/nemo/actions/quenza-renamer.nemo_action";

// Recent KDE versions show a service menu from the user's own folder only when its file is
// executable, so that a file dropped there by a download cannot run commands unasked.
constexpr unsigned kServiceMenuMode = 0755;

// The running executable itself: the program folder may lie elsewhere (QUENZA_PROGRAM_DIR),
// and the executable may carry another name.
QString programPath() {
    const QString executable = platform::executablePath();
    return executable.isEmpty() ? platform::programFolder() + QLatin1String(kProgramFileName)
                                : executable;
}

// The first failure of a save or removal, kept while every further step is still tried.
class FirstFailure {
public:
    // False when `status` failed.
    bool note(Status status) {
        if (!status && first_.ok()) {
            first_ = std::move(status);
        }
        return first_.ok();
    }
    const Status& status() const { return first_; }

private:
    Status first_ = Status::success();
};

// One line in the error log and one box, each with the file and the system's reason: where
// nobody can answer, the box is the line on standard error that names what was not written.
Status reportFailure(const Status& failure, const char* text) {
    if (failure) {
        return failure;
    }
    const QString reason = QString::fromStdString(failure.reason());
    engine::logFailure(
        engine::ErrorInfo{engine::kPathFileAccessError.number,
                          engine::kPathFileAccessError.description + QStringLiteral(": ") + reason},
        QString::fromLatin1(text));
    platform::messages().showMessage(QString::fromLatin1(text) + QStringLiteral("\n\n") + reason,
                                     QStringLiteral("Quenza Renamer"),
                                     platform::MessageIcon::Critical, platform::MessageButtons::Ok);
    return failure;
}

// The registry keys -----------------------------------------------------------------------

// The program in quotes, then the switch with the placeholder for the clicked folder in quotes
// of its own, as the system's shell expects it.
std::string commandText(const QString& program) {
    return "\"" + platform::nativePath(program) + "\" \"/p %1\"";
}

// Creates the key when it is missing and sets its default value: both at once here.
Status writeKey(const std::string& key, const std::string& text) {
    return com::registry::setValue(key, "", text);
}

// Deletes the command key, then the entry key, of an entry that is present; the second delete
// is tried even when the first failed.
Status deleteEntry(const std::string& entryKey) {
    if (!com::registry::keyExists(entryKey)) {
        return Status::success();
    }
    FirstFailure failure;
    failure.note(com::registry::deleteEmptyKey(entryKey + kCommandSubKey));
    failure.note(com::registry::deleteEmptyKey(entryKey));
    return failure.status();
}

// The file-manager entries ----------------------------------------------------------------

// One argument of a desktop entry's Exec line: in double quotes, with the four characters that
// stay special inside them (" ` $ \) escaped by a backslash. A "%" would start a field code,
// so it is doubled.
QString execArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : argument) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\') {
            quoted += u'\\';
        } else if (ch == u'%') {
            quoted += u'%';
        }
        quoted += ch;
    }
    quoted += u'"';
    return quoted;
}

// A value as a key file stores it: the reader turns "\\", "\n", "\t", "\r" and a leading "\s"
// back into the characters, and would end the value at a line break. So every backslash of the
// quoted Exec line is written twice, as the desktop entry rules ask.
QString keyFileValue(const QString& text) {
    QString value;
    value.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\\') {
            value += QStringLiteral("\\\\");
        } else if (ch == u'\n') {
            value += QStringLiteral("\\n");
        } else if (ch == u'\t') {
            value += QStringLiteral("\\t");
        } else if (ch == u'\r') {
            value += QStringLiteral("\\r");
        } else if (ch == u' ' && i == 0) {
            value += QStringLiteral("\\s");
        } else {
            value += ch;
        }
    }
    return value;
}

// The program with "/p" and the clicked folder, which `fieldCode` stands for.
QString execLine(const QString& program, const QString& fieldCode) {
    return keyFileValue(execArgument(program) + QStringLiteral(" /p ") + fieldCode);
}

// The first line of every entry file this program writes: a file under our name that does not
// begin with it was written by a person or another program, and is not ours to replace or remove.
constexpr const char* kMarkLine =
    "# Written by Quenza Renamer for its context-menu entry; removed when the";

QStringList serviceMenuLines(const QString& program) {
    return {
        QLatin1String(kMarkLine),
        QStringLiteral("# entry is switched off in its settings."),
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Service"),
        // Every desktop entry has a name; the menu shows the action's own.
        QStringLiteral("Name=") + QLatin1String(kEntryText),
        QStringLiteral("MimeType=inode/directory;"),
        QStringLiteral("Actions=startQuenzaRenamer;"),
        // In the menu itself, as the entry stands in the system's own context menu, rather
        // than in the file manager's "Actions" submenu.
        QStringLiteral("X-KDE-Priority=TopLevel"),
        QString(),
        QStringLiteral("[Desktop Action startQuenzaRenamer]"),
        QStringLiteral("Name=") + QLatin1String(kEntryText),
        // %f: the clicked folder's local path.
        QStringLiteral("Exec=") + execLine(program, QStringLiteral("%f")),
    };
}

QStringList nemoActionLines(const QString& program) {
    return {
        QLatin1String(kMarkLine),
        QStringLiteral("# entry is switched off in its settings."),
        QStringLiteral("[Nemo Action]"),
        QStringLiteral("Name=") + QLatin1String(kEntryText),
        // %F: the selected path, put in double quotes with its special characters escaped.
        QStringLiteral("Exec=") + execLine(program, QStringLiteral("%F")),
        QStringLiteral("Quote=double"),
        QStringLiteral("Selection=s"),
        QStringLiteral("Extensions=dir;"),
    };
}

// A failure about the entry file at `path`, named whole whatever step failed.
Status entryFailure(const std::string& path, const char* what, const std::string& reason) {
    return Status::failure(std::string(what) + " " + platform::quoted(path) + ": " + reason);
}

// Whether our regular file at `path` holds exactly these lines (LF after each) and, when one is
// asked for, `mode`: every close of the window saves the entries, and a file nobody changed is
// not written again.
bool holdsAlready(const std::string& path, const QStringList& lines, unsigned mode) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (mode != 0 && (st.st_mode & 07777) != mode)) {
        return false;
    }
    std::string wanted;
    for (const QString& line : lines) {
        wanted += platform::nativePath(line);
        wanted += '\n';
    }
    if (static_cast<std::uint64_t>(st.st_size) != wanted.size()) {
        return false;
    }
    const auto held = platform::fs::readWholeFile(path);
    return held && *held == wanted;
}

// Whether the file at `path` may be replaced or removed as ours: nothing is there, or a regular
// file that can be read and begins with our mark line. Links, folders and the rest are judged by
// the write and the removal themselves.
bool isOursOrAbsent(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return true;
    }
    // The mark and the end of its line, LF or CR LF as an editor may have left it.
    const std::string mark = kMarkLine;
    const auto opened = platform::fs::ReadFile::open(path);
    if (!opened) {
        return false;  // what cannot be read cannot be told ours
    }
    std::string head(mark.size() + 1, '\0');
    std::size_t done = 0;
    while (done < head.size()) {
        const auto got = opened.value().readAt(done, head.data() + done, head.size() - done);
        if (!got || got.value() == 0) {
            break;
        }
        done += got.value();
    }
    return done == head.size() && head.starts_with(mark) &&
           (head.back() == '\n' || head.back() == '\r');
}

// Writes the file in full (a new file renamed into place, never through a link), so that a
// moved program gets its new path, then gives it `mode` when one is asked for.
Status writeEntryFile(const QString& dataFolder, const char* folder, const char* file,
                      const QStringList& lines, unsigned mode = 0) {
    const QString path = dataFolder + QLatin1String(file);
    const std::string native = platform::nativePath(path);
    // Key files hold UTF-8 alone: their readers refuse other bytes or read them as replacement
    // characters, and an entry with a program path they cannot read starts nothing.
    for (const QString& line : lines) {
        const std::string bytes = platform::nativePath(line);
        if (!QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()) {
            return entryFailure(native, "Cannot write",
                                "the program's path is not UTF-8, which a file manager's entry "
                                "cannot hold");
        }
    }
    // Each folder made here is private to the user, as the XDG rules ask of a missing data folder.
    if (Status made =
            platform::makeFolders(platform::nativePath(dataFolder + QLatin1String(folder)), 0700);
        !made) {
        return entryFailure(native, "Cannot write", made.reason());
    }
    if (holdsAlready(native, lines, mode)) {
        return Status::success();
    }
    if (!isOursOrAbsent(native)) {
        return entryFailure(native, "Cannot replace", "it is not this program's file");
    }
    // LF alone, as the desktop entry rules ask; a CR would end up inside every value.
    if (Status written =
            platform::writeLines(path, lines, platform::TextEncoding::Utf8, platform::LineEnd::Lf);
        !written) {
        return written;  // names the file
    }
    if (mode == 0) {
        return Status::success();
    }
    if (Status set = platform::fs::setPermissions(native, mode); !set) {
        return entryFailure(native, "Cannot make executable", set.reason());
    }
    return Status::success();
}

// Removes our file when it is there. Whatever else has taken its name (a link, a folder) is not
// ours to remove: it is left alone, and the entry may still show, so that counts as a failure.
Status removeEntryFile(const QString& dataFolder, const char* file) {
    const std::string path = platform::nativePath(dataFolder + QLatin1String(file));
    if (platform::fs::isSymbolicLink(path)) {
        return entryFailure(path, "Cannot remove",
                            "it is a symbolic link, not this program's file");
    }
    switch (platform::fs::kindOf(path)) {
        case platform::fs::Kind::Missing:
            return Status::success();
        case platform::fs::Kind::File:
            if (!isOursOrAbsent(path)) {
                return entryFailure(path, "Cannot remove", "it is not this program's file");
            }
            if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
                return Status::success();
            }
            return entryFailure(path, "Cannot remove", platform::systemErrorText(errno));
        case platform::fs::Kind::Directory:
            return entryFailure(path, "Cannot remove", "it is a folder, not this program's file");
        default:
            return entryFailure(path, "Cannot remove", "it is not a regular file");
    }
}

}  // namespace

Status createShellKeys() {
    return createShellKeys(programPath());
}

Status createShellKeys(const QString& program) {
    FirstFailure failure;
    const std::string command = commandText(program);
    for (const char* entryKey : {kDirectoryEntryKey, kDriveEntryKey}) {
        failure.note(writeKey(entryKey, kEntryText));
        failure.note(writeKey(std::string(entryKey) + kCommandSubKey, command));
    }

    const QString dataFolder = platform::dataFolder();
    failure.note(writeEntryFile(dataFolder, kServiceMenuFolder, kServiceMenuFile,
                                serviceMenuLines(program), kServiceMenuMode));
    failure.note(
        writeEntryFile(dataFolder, kNemoActionFolder, kNemoActionFile, nemoActionLines(program)));

    return reportFailure(failure.status(), "Error creating keys in registry!");
}

Status deleteShellKeys() {
    FirstFailure failure;
    for (const char* entryKey : {kDirectoryEntryKey, kDriveEntryKey}) {
        failure.note(deleteEntry(entryKey));
    }

    const QString dataFolder = platform::dataFolder();
    for (const char* file : {kServiceMenuFile, kNemoActionFile}) {
        failure.note(removeEntryFile(dataFolder, file));
    }

    return reportFailure(failure.status(), "Error deleting keys from registry!");
}

}  // namespace settings

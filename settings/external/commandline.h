// The command line: a folder or file to open, a mode to run at once, and whether to close
// afterwards; and the start folder when the command line names none.
#pragma once

#include <QString>
#include <QStringList>

namespace settings {

struct CommandLine {
    QString cmdExecMode;       // the word after "/e", trimmed of blanks, case kept
    bool cmdAutoExit = false;  // "/x" given (acts only together with "/e")
    QString startPath;         // folder with a trailing "/", or empty
    QString pattern;           // file-name pattern from a given file or wildcard, or empty
    // `pattern` is the name of an entry the path named as it stands: on Linux "a.txt" and
    // "A.TXT" are two files, and a name may hold "*", "?" or ";", so read as a wildcard it
    // would also list files nobody named.
    bool patternIsName = false;
    // "/x" stood as a switch of its own, also where it is not recognised (without "/p" or
    // "/e"): the caller asked for the program to end by itself.
    bool exitSwitchGiven = false;
    // "/e" stood as a switch, with a word after it or none.
    bool modeSwitchGiven = false;
    // The folder the command line named, with a trailing "/", also when it cannot be listed
    // (startPath is then empty); empty when it named none.
    QString givenFolder;
};

// `arguments` are the program's arguments without its own path. An argument that is exactly
// "/p", "/e" or "/x" is a switch, and the arguments after it, joined with blanks, are its
// text; an argument that begins with "/p " or "/e " is the switch followed by its text. A
// switch argument in one pair of double quotes ("/p F" with the quotes) counts without them.
// Switches are recognised in lower case only. When there is no "/p" or "/e", the whole text
// is a path. `savedPath` is the folder saved at the last close (key txtPath), used when the
// command line gives no path and `startupInLastDir` is not 0, but never for a run ("/e") whose
// "/p" came out as no path.
CommandLine parseCommandLine(const QStringList& arguments, const QString& savedPath,
                             int startupInLastDir);

// A path as the user typed it in a shell: relative to the current folder, with "." and ".."
// resolved, so the path box shows a real folder and Parent Directory can go up from it. An
// absolute path comes back as it is; so does any path when the current folder is gone.
QString absolutePath(const QString& path);

// Whether `arguments` hold "/x" as a switch of its own (CommandLine::exitSwitchGiven), read
// before anything else of the program exists.
bool givesExitSwitch(const QStringList& arguments);
// Whether `arguments` hold "/e" as a switch (CommandLine::modeSwitchGiven), read likewise.
bool givesModeSwitch(const QStringList& arguments);

}  // namespace settings

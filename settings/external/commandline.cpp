#include "settings/external/commandline.h"

#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/blanks.h"
#include "platform/files/filesystem.h"
#include "platform/files/folderlist.h"
#include "platform/text/nativepath.h"

namespace settings {

namespace {

enum class Switch { None, Path, Mode, Exit };

struct Token {
    Switch kind = Switch::None;  // None: a piece of text
    QString text;
};

// The file manager's command puts the switch and the folder in one pair of double quotes
// ("/p %1"); passed on as one argument, the quotes belong to neither: the opening one stands
// before the switch and the closing one ends its text.
QString withoutSwitchQuotes(const QString& argument) {
    if (!argument.startsWith(u'"')) {
        return argument;
    }
    const QStringView inner = QStringView(argument).mid(1);
    for (const QLatin1String name :
         {QLatin1String("/p"), QLatin1String("/e"), QLatin1String("/x")}) {
        if (inner.startsWith(name) && (inner.size() == 2 || inner[2] == u' ' || inner[2] == u'"')) {
            QString unquoted = inner.toString();
            if (unquoted.endsWith(u'"')) {
                unquoted.chop(1);
            }
            return unquoted;
        }
    }
    return argument;
}

// Every absolute path begins with "/", so a switch cannot be searched for inside the text
// ("/home/pete" holds "/p"): only whole arguments, or an argument that starts with the switch
// and a blank, are switches.
QList<Token> tokenize(const QStringList& quotedArguments) {
    QList<Token> tokens;
    for (const QString& quoted : quotedArguments) {
        const QString argument = withoutSwitchQuotes(quoted);
        if (argument == QLatin1String("/p")) {
            tokens.append({Switch::Path, {}});
        } else if (argument == QLatin1String("/e")) {
            tokens.append({Switch::Mode, {}});
        } else if (argument == QLatin1String("/x")) {
            tokens.append({Switch::Exit, {}});
        } else if (argument.startsWith(QLatin1String("/p "))) {
            tokens.append({Switch::Path, {}});
            tokens.append({Switch::None, argument.mid(3)});
        } else if (argument.startsWith(QLatin1String("/e "))) {
            tokens.append({Switch::Mode, {}});
            tokens.append({Switch::None, argument.mid(3)});
        } else {
            tokens.append({Switch::None, argument});
        }
    }
    return tokens;
}

bool hasExitSwitch(const QList<Token>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const Token& t) { return t.kind == Switch::Exit; });
}

bool hasModeSwitch(const QList<Token>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const Token& t) { return t.kind == Switch::Mode; });
}

// The current folder, as the shell that started the program sees it; empty when it is gone.
QString currentFolder() {
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return QString();
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return platform::fromNativePath(buffer);
}

}  // namespace

QString absolutePath(const QString& path) {
    if (path.startsWith(u'/')) {
        return path;
    }
    const QString current = currentFolder();
    if (current.isEmpty()) {
        return path;
    }
    QString absolute = QDir::cleanPath(current + u'/' + path);
    // cleanPath drops the trailing slash that marks a folder; the caller looks at it.
    if (path.endsWith(u'/') && !absolute.endsWith(u'/')) {
        absolute += u'/';
    }
    return absolute;
}

bool givesExitSwitch(const QStringList& arguments) {
    return hasExitSwitch(tokenize(arguments));
}

bool givesModeSwitch(const QStringList& arguments) {
    return hasModeSwitch(tokenize(arguments));
}

CommandLine parseCommandLine(const QStringList& arguments, const QString& savedPath,
                             int startupInLastDir) {
    CommandLine result;
    const QList<Token> tokens = tokenize(arguments);
    result.exitSwitchGiven = hasExitSwitch(tokens);
    result.modeSwitchGiven = hasModeSwitch(tokens);

    const bool hasPathOrMode = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return t.kind == Switch::Path || t.kind == Switch::Mode;
    });
    const bool pathSwitchGiven = std::any_of(tokens.begin(), tokens.end(),
                                             [](const Token& t) { return t.kind == Switch::Path; });

    QString path;
    if (hasPathOrMode) {
        // Text before the first switch and after "/x" is dropped; a later "/p" or "/e"
        // starts its text anew.
        Switch current = Switch::None;
        QStringList pathParts;
        QStringList modeParts;
        for (const Token& token : tokens) {
            switch (token.kind) {
                case Switch::Path:
                    current = Switch::Path;
                    pathParts.clear();
                    break;
                case Switch::Mode:
                    current = Switch::Mode;
                    modeParts.clear();
                    break;
                case Switch::Exit:
                    current = Switch::Exit;
                    result.cmdAutoExit = true;
                    break;
                case Switch::None:
                    if (current == Switch::Path) {
                        pathParts.append(token.text);
                    } else if (current == Switch::Mode) {
                        modeParts.append(token.text);
                    }
                    break;
            }
        }
        path = pathParts.join(u' ');
        result.cmdExecMode = engine::trimBlanks(modeParts.join(u' '));
    } else {
        // Without "/p" or "/e" the whole text is a path, and a "/x" in it is part of it.
        path = arguments.join(u' ');
    }

    if (!path.isEmpty()) {
        // A name may hold double quotes and begin or end with a blank, and the file manager's
        // entry passes it as it is: a path that names an entry as it stands is taken whole.
        // Only one that does not is trimmed and rid of its quotes.
        if (const QString asGiven = absolutePath(path);
            platform::fs::exists(platform::nativePath(asGiven))) {
            path = asGiven;
        } else {
            path = engine::trimBlanks(path);
            path.remove(u'"');
            if (!path.isEmpty()) {
                path = absolutePath(path);
            }
        }
        if (!path.isEmpty() && !path.endsWith(u'/')) {
            const platform::fs::Kind kind = platform::fs::kindOf(platform::nativePath(path));
            if (kind == platform::fs::Kind::Directory) {
                path += u'/';
            } else {
                result.patternIsName = kind != platform::fs::Kind::Missing;
                const qsizetype slash = path.lastIndexOf(u'/');
                result.pattern = path.mid(slash + 1);
                path = path.left(slash + 1);
            }
        }
        // The root stands where a lone backslash stood: no folder to open. But a name in the
        // root given after "/p" names the root as its folder, as a name anywhere else names its
        // own: read as no folder given, it would open the last session's folder, and a run
        // would act there on files nobody named.
        if (path == QLatin1String("/") && !(hasPathOrMode && !result.pattern.isEmpty())) {
            path.clear();
        }
        result.givenFolder = path;
        if (!path.isEmpty() && platform::canListFolder(path)) {
            result.startPath = path;
        }
    }

    // A path that was given but does not list starts without a folder; only when none was
    // given does the folder of the last session apply. A run asked for with "/p" whose path
    // came out as none (a script's empty variable, or the root alone) is no such case: the
    // run starts at once, and the last session's folder is not the one the caller named.
    const bool onlyANamedFolder = pathSwitchGiven && result.modeSwitchGiven;
    if (path.isEmpty()) {
        QString candidate = startupInLastDir != 0 && !onlyANamedFolder ? savedPath : QString();
        if (!candidate.isEmpty()) {
            candidate = platform::withTrailingSlash(candidate);
        }
        result.startPath =
            !candidate.isEmpty() && platform::canListFolder(candidate) ? candidate : QString();
        result.pattern.clear();
        result.patternIsName = false;
    }
    return result;
}

}  // namespace settings

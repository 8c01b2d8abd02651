#include "platform/widgets/dialogs/unattended.h"

#include <QGuiApplication>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/controlescape.h"
#include "platform/text/nativepath.h"

namespace platform {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

const char* answerName(MessageResult answer) {
    switch (answer) {
        case MessageResult::Ok:
            return "Ok";
        case MessageResult::Cancel:
            return "Cancel";
        case MessageResult::Yes:
            return "Yes";
        case MessageResult::No:
            return "No";
        case MessageResult::Retry:
            return "Retry";
    }
    return "";
}

// Whether a Wayland compositor listens where a client would connect: WAYLAND_DISPLAY (or the
// session's default socket) under XDG_RUNTIME_DIR, or a path of its own. The Wayland platform
// aborts on a socket left behind by a closed session instead of giving way to the next one.
bool waylandAnswers() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display)) {
        const char* session = std::getenv("XDG_SESSION_TYPE");
        if (!session || std::strcmp(session, "wayland") != 0) {
            return false;
        }
        display = "wayland-0";
    }
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!(runtime && *runtime)) {
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    struct sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool answers =
        ::connect(socket, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return answers;
}

}  // namespace

bool chooseOffscreenWithoutDisplay() {
    if (isSet("QT_QPA_PLATFORM")) {
        return false;
    }
    // Qt tries the platforms of the list in turn: a desktop platform gives up on a display
    // that does not answer, and the next one takes over.
    std::string platforms;
    if (waylandAnswers()) {
        platforms += "wayland;";
    }
    if (isSet("DISPLAY")) {
        platforms += "xcb;";
    }
    platforms += "offscreen";
    ::setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
    return true;
}

namespace {

bool g_unattendedStart = false;
QtMessageHandler g_qtHandler = nullptr;
// The status to end with when the application cannot start; -1 once it has started.
int g_startFailureStatus = -1;

// What the start had to choose a platform by, for the line that says it could not.
QString platformFailureLine() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value
                   ? QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), fromNativePath(value))
                   : QStringLiteral("%1 not set").arg(QLatin1String(name));
    };
    return QStringLiteral("cannot start: no window platform could be started (%1, %2, %3)")
        .arg(variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"));
}

bool offscreenChosen() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && (std::strncmp(platform, "offscreen", 9) == 0 ||
                        std::strncmp(platform, "minimal", 7) == 0);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && g_startFailureStatus >= 0) {
        tellStandardError(platformFailureLine());
        std::_Exit(g_startFailureStatus);
    }
    if (type != QtFatalMsg && g_unattendedStart) {
        return;
    }
    g_qtHandler(type, context, message);
}

}  // namespace

void keepStandardErrorForOwnLines(bool unattended) {
    g_unattendedStart = unattended || offscreenChosen();
    // The handler Qt had, to pass the messages on to: the one that writes standard error.
    g_qtHandler = qInstallMessageHandler(onQtMessage);
}

void applicationStarting(int status) {
    g_startFailureStatus = status;
}

void applicationStarted() {
    g_startFailureStatus = -1;
}

namespace {
bool g_stopAsking = false;
bool g_endsByItself = false;
}  // namespace

void startEndsByItself() {
    g_endsByItself = true;
}

bool boxesGoUnanswered() {
    return g_endsByItself || nobodyCanAnswer();
}

void stopAsking() {
    g_stopAsking = true;
}

bool nobodyCanAnswer() {
    if (g_stopAsking) {
        return true;
    }
    // -1: not decided yet (asked before the application object existed).
    static int decided = -1;
    if (decided < 0) {
        const QString name = QGuiApplication::platformName();
        if (name.isEmpty()) {
            return true;
        }
        const bool offscreen = name == QLatin1String("offscreen") ||
                               name == QLatin1String("minimal") ||
                               name == QLatin1String("minimalegl");
        // The desktop platforms show nothing without their display.
        const bool desktop =
            name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
        decided = offscreen || (desktop && !hasDisplay()) ? 1 : 0;
    }
    return decided == 1;
}

std::string standardErrorLine(const QString& line) {
    // The text as the path codec decoded it: a name's bytes that are not UTF-8 are stand-ins
    // here, written back as those bytes, and escaped where a terminal would act on them.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(line.utf16()),
                                   static_cast<std::size_t>(line.size()));
    QString shown;
    shown.reserve(line.size());
    bool breakPending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Runs of line breaks become one blank, none at either end.
        if (unit == u'\r' || unit == u'\n') {
            breakPending = !shown.isEmpty();
            continue;
        }
        if (breakPending) {
            shown += u' ';
            breakPending = false;
        }
        if (const std::string_view escape = controlEscape(text, i); !escape.empty()) {
            shown += QLatin1StringView(escape.data(), static_cast<qsizetype>(escape.size()));
        } else {
            shown += QChar(unit);
        }
    }
    return "QuenzaRen: " + nativePath(shown) + '\n';
}

void tellStandardError(const QString& line) {
    const std::string bytes = standardErrorLine(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

MessageResult answerUnattended(const QString& text, const QString& title, MessageButtons buttons) {
    const MessageResult answer = unattendedAnswer(buttons);
    // Every line already begins with the program's name; a box titled with it says no more.
    QString line = title.isEmpty() || title == QCoreApplication::applicationName()
                       ? text
                       : title + QStringLiteral(": ") + text;
    if (buttons != MessageButtons::Ok) {
        line += QStringLiteral(" (answered %1)").arg(QLatin1String(answerName(answer)));
    }
    tellStandardError(line);
    return answer;
}

}  // namespace platform

#include "platform/widgets/unattended.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/programfolder.h"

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

}  // namespace

bool chooseOffscreenWithoutDisplay() {
    if (isSet("QT_QPA_PLATFORM")) {
        return false;
    }
    if (!hasDisplay()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }
    if (isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        // Qt tries the platforms of the list in turn: the X platform gives up on a display
        // that does not answer, and the next one takes over.
        ::setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
        return true;
    }
    return false;
}

namespace {
bool g_stopAsking = false;
}  // namespace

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
    // Worked on the bytes that are written: a name that is not UTF-8 may hold any byte, and
    // only here do its line breaks show as what they are.
    const std::string bytes = nativePath(line);
    std::string text = "QuenzaRen: ";
    const std::size_t start = text.size();
    bool breakPending = false;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Runs of line breaks become one blank, none at either end.
        if (code == '\r' || code == '\n') {
            breakPending = text.size() > start;
            continue;
        }
        if (breakPending) {
            text += ' ';
            breakPending = false;
        }
        if (code == '\t') {
            text += "\\t";
        } else if (code < 0x20 || code == 0x7F) {
            static constexpr char kDigits[] = "0123456789abcdef";
            text += "\\x";
            text += kDigits[code >> 4];
            text += kDigits[code & 0x0F];
        } else {
            text += byte;
        }
    }
    text += '\n';
    return text;
}

void tellStandardError(const QString& line) {
    const std::string bytes = standardErrorLine(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

MessageResult answerUnattended(const QString& text, const QString& title, MessageButtons buttons) {
    const MessageResult answer = unattendedAnswer(buttons);
    QString line = title + QStringLiteral(": ") + text;
    if (buttons != MessageButtons::Ok) {
        line += QStringLiteral(" (answered %1)").arg(QLatin1String(answerName(answer)));
    }
    tellStandardError(line);
    return answer;
}

}  // namespace platform

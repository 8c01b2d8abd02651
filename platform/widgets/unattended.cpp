#include "platform/widgets/unattended.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/controlescape.h"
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
    QString line = title + QStringLiteral(": ") + text;
    if (buttons != MessageButtons::Ok) {
        line += QStringLiteral(" (answered %1)").arg(QLatin1String(answerName(answer)));
    }
    tellStandardError(line);
    return answer;
}

}  // namespace platform

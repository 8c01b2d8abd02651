// Starts where nobody is at the screen: a scheduled job, a script or a file-manager action
// with "/x", or the program under the offscreen platform. A modal box there would wait for
// ever, so the message boxes tell standard error instead and take their default answer.
// Process-wide: set up by main.cpp, decided once, made true by the closing on a signal.
#pragma once

#include <QString>

#include <string>

#include "platform/process/messages.h"

namespace platform {

// Before the application object exists, where the caller chose no platform (QT_QPA_PLATFORM):
// the desktop platforms in Qt's own order (Wayland where its socket answers, then X where
// DISPLAY names a display) followed by the offscreen platform, so that without a display, with
// an X display that does not answer (a closed X session) or a Wayland socket nobody listens on
// (a closed Wayland session) the program runs offscreen, where a desktop platform alone would
// abort. True when it chose the platforms.
bool chooseOffscreenWithoutDisplay();

// Qt's own messages (a plugin's "does not support propagateSizeHints()") say nothing to a
// script reading the program's lines: from here on they are dropped where nobody can answer
// (a start with "/x" when `unattended`, the offscreen or minimal platform), except a fatal one,
// which says why the program ends. Elsewhere they go where Qt sends them.
void keepStandardErrorForOwnLines(bool unattended);

// From here until applicationStarted(), a fatal message of Qt's means that the application
// object could not be made: no platform could start (the one chosen has no display, a plugin
// does not load). Qt would abort and leave a core dump; instead one line on standard error says
// which platform and display the start had, and the program ends with `status`. Needs
// keepStandardErrorForOwnLines first; a fatal message later still ends the program as Qt's does.
void applicationStarting(int status);
void applicationStarted();

// Nobody can see the program's windows or answer its boxes: the offscreen or the minimal
// platform, no display at all, or a program told to end (stopAsking). Decided once, at the
// first call after the application object exists.
bool nobodyCanAnswer();
// From now on nobodyCanAnswer() is true: the program has been told to end, and a box that
// opens on its way out takes its default answer instead of waiting for a person.
void stopAsking();

// A start that ends by itself ("/x" with a mode word: a script, a scheduled job) has nobody
// waiting at the screen for its boxes, even where its windows show on a desktop: from now on
// boxesGoUnanswered() is true. Its windows are drawn as before.
void startEndsByItself();
// Whether a box would wait for nobody: nobodyCanAnswer(), or a start that ends by itself.
// Such a box tells standard error instead (answerUnattended).
bool boxesGoUnanswered();

// Writes `line` to standard error with the program's name before it and a line end after it.
// Line breaks inside become blanks, so that one message is one line of a script's log; names
// keep their bytes (the path codec's conversion), except that what a terminal acts on is shown
// as the logs show it (\t, \xNN, \uNNNN: platform/text/controlescape.h), so that no name can break
// the line or reach the terminal as a command. Every line of the program's own goes through here.
void tellStandardError(const QString& line);
// The bytes tellStandardError writes for `line`.
std::string standardErrorLine(const QString& line);

// A box that nobody can answer: its title and text go to standard error, and the answer is
// the one the box takes by default (unattendedAnswer).
MessageResult answerUnattended(const QString& text, const QString& title, MessageButtons buttons);

}  // namespace platform

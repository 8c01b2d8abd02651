#include "engine/log.h"

#include <time.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QStringBuilder>

#include "platform/process/programfolder.h"
#include "platform/process/stopsignals.h"
#include "platform/text/controlescape.h"
#include "platform/text/localetext.h"
#include "platform/text/nativepath.h"
#include "platform/text/pathcodec.h"
#include "platform/text/textfile.h"

namespace engine {

namespace {

bool errorsLoggedFlag = false;
int g_errorLineCount = 0;

// What became of the lines of one log since the program started, and its first failure since
// the failures were last taken.
struct LogTally {
    int written = 0;
    int unwritten = 0;
    int warningsWritten = 0;
    QString failure;
    int unwrittenSinceTaken = 0;
};
// errors.txt, then log.txt.
LogTally g_tallies[2];

LogTally& tally(bool runLog) {
    return g_tallies[runLog ? 1 : 0];
}

// The outcome of writing `lines` lines (`warnings` of them warnings) with one write: on a
// failure, the first `kept` of them (`keptWarnings` warnings) are on disk all the same, whole.
void noteWrite(bool runLog, const platform::Status& status, int lines, int warnings, int kept = 0,
               int keptWarnings = 0) {
    LogTally& log = tally(runLog);
    if (status.ok()) {
        log.written += lines;
        log.warningsWritten += warnings;
        return;
    }
    log.written += kept;
    log.warningsWritten += keptWarnings;
    log.unwritten += lines - kept;
    log.unwrittenSinceTaken += lines - kept;
    if (log.failure.isEmpty()) {
        // The reason names the file by its bytes, as the run's lines do.
        log.failure = platform::fromNativePath(status.reason());
    }
}

// A run's warning lines are those a reader of the log finds by their first word.
bool isWarning(const QString& message) {
    return message.startsWith(QLatin1String("WARNING"));
}

// The date text changes once a second; a run writes many lines within one.
QString currentDateText() {
    static time_t shownSecond = -1;
    static QString shown;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != shownSecond) {
        shown = platform::dateTimeText(QDateTime::currentDateTime());
        shownSecond = now.tv_sec;
    }
    return shown;
}

int g_runLogSessions = 0;
platform::AppendFile g_runLog;
// The lines (and the warnings among them) counted as written through g_runLog since it was
// opened: the file system may yet lose them at its close.
int g_openLines = 0;
int g_openWarnings = 0;
// A session's changes are made before their lines are written (a block of them at a time): a
// second stop signal meanwhile ends the process only once the session is over.
std::optional<platform::SecondSignalWaits> g_secondSignalWaits;
int g_runLogBatches = 0;

// Made in one piece: a block of a run's lines makes thousands of them.
QString logLine(const QString& message) {
    return QLatin1Char('(') % currentDateText() % QLatin1String(") ") % oneLine(message);
}

// The same head as logLine's, as the bytes a run log line starts with: made once a second,
// not once a line.
std::string_view lineHeadBytes() {
    static QString madeFrom;
    static std::string head;
    const QString date = currentDateText();
    if (head.empty() || !date.isSharedWith(madeFrom)) {
        madeFrom = date;
        head = platform::nativePath(QLatin1Char('(') + date + QLatin1String(") "));
    }
    return head;
}

// A failed write drops the line: the log is for the user, and the caller's own work must go on
// unaffected. The writer refuses anything but a regular file of that name, so a link or a FIFO
// put in the log's place drops the line too. The failure is kept for the end of the run.
void appendLogLine(const QString& fileName, const QString& message) {
    const bool runLog = fileName == QLatin1String("log.txt");
    noteWrite(runLog, platform::appendLine(platform::programFile(fileName), logLine(message)), 1,
              runLog && isWarning(message) ? 1 : 0);
}

}  // namespace

// A name may hold line breaks; written as they are, they would end the entry and start another
// that the name's owner wrote. Viewers differ in what ends a line, and `cat` or `tail -f` hand
// a terminal's commands (ESC, BEL, C1) straight to it. So every control character, separator
// and direction mark shows as an escape (\r, \n, \t, \xNN, \uNNNN; a name's lone byte 0x80..0x9F
// as \xNN, platform/text/controlescape.h): one entry is always one line, and shows as written. A
// backslash is doubled only where it would otherwise read as the start of an escape (before r,
// n, t, x, u, a backslash or an escaped character): every other line that holds one reads as
// it always has, and each line still tells what the message held, byte for byte.
QString oneLine(const QString& message) {
    const std::u16string_view text = platform::unitsOf(message);
    // Nearly every line needs no escape: it is kept as it is, without a copy.
    if (message.indexOf(u'\\') < 0 && !platform::hasControlEscape(text)) {
        return message;
    }
    const auto startsEscape = [&](std::size_t i) {
        switch (text[i]) {
            case u'\\':
            case u'r':
            case u'n':
            case u't':
            case u'x':
            case u'u':
                return true;
            default:
                return !platform::controlEscape(text, i).empty();
        }
    };
    QString line;
    line.reserve(message.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::string_view escape = platform::controlEscape(text, i); !escape.empty()) {
            line += QLatin1StringView(escape.data(), static_cast<qsizetype>(escape.size()));
            continue;
        }
        line += QChar(text[i]);
        if (text[i] == u'\\' && i + 1 < text.size() && startsEscape(i + 1)) {
            line += u'\\';
        }
    }
    return line;
}

void logError(const QString& message) {
    errorsLoggedFlag = true;
    ++g_errorLineCount;
    appendLogLine(QStringLiteral("errors.txt"), message);
}

namespace {

// Closes the session's log.txt. Where the file system says only at the close that what was
// written is lost (NFS, FUSE, a quota), every line written through it since it was opened is a
// line not written: which of them it kept, nothing tells.
void closeRunLogFile() {
    const platform::Status closed = g_runLog.close();
    const int lines = std::exchange(g_openLines, 0);
    const int warnings = std::exchange(g_openWarnings, 0);
    if (!closed && lines > 0) {
        LogTally& log = tally(true);
        log.written -= lines;
        log.warningsWritten -= warnings;
        noteWrite(true, closed, lines, warnings);
    }
}

// Opens the session's log.txt where it is not open yet, or again where the open file is no
// longer log.txt (deleted, moved away, replaced by a link or a folder): lines written to it
// would be in no log, yet counted as written. False (the lines counted as unwritten) when it
// cannot be opened.
bool runLogOpen(int lines, int warnings) {
    if (g_runLog.isOpen() && g_runLog.stillAtPath()) {
        return true;
    }
    closeRunLogFile();
    const platform::Status opened = g_runLog.open(platform::programFile(QStringLiteral("log.txt")));
    if (!opened) {
        noteWrite(true, opened, lines, warnings);
        return false;
    }
    return true;
}

bool noteRunLogWrite(const platform::Status& written, int lines, int warnings) {
    noteWrite(true, written, lines, warnings);
    if (!written) {
        closeRunLogFile();  // the next line tries a fresh open
        return false;
    }
    g_openLines += lines;
    g_openWarnings += warnings;
    return true;
}

// One line, without a whole line's text made for it.
bool writeLineToRunLog(const QString& message) {
    const int warnings = isWarning(message) ? 1 : 0;
    return runLogOpen(1, warnings) &&
           noteRunLogWrite(g_runLog.append(lineHeadBytes(), oneLine(message)), 1, warnings);
}

// A line's bytes, head and message, in one buffer that keeps its room from line to line.
struct LineBytes {
    std::string bytes;
    std::size_t head = 0;
};
LineBytes g_line;

// Nearly every line needs no escape and is ASCII: its bytes are made in the one pass that finds
// so, here after the line's head, from `line.bytes[at]` on, and written as they are. False for
// any other line, with `line.bytes` as long as `at` again.
bool plainLineBytes(LineBytes& line, std::size_t at, std::initializer_list<QStringView> parts) {
    const std::string_view head = lineHeadBytes();
    qsizetype size = 0;
    for (const QStringView part : parts) {
        size += part.size();
    }
    // The buffer keeps its room, and only what it grows by is cleared before it is written.
    line.bytes.resize(at + head.size() + static_cast<std::size_t>(size));
    line.head = at + head.size();
    char* put = line.bytes.data() + at;
    put = std::copy(head.begin(), head.end(), put);
    for (const QStringView part : parts) {
        if (!platform::copyPlainAscii(platform::unitsOf(part), put)) {
            line.bytes.resize(at);
            return false;
        }
        put += part.size();
    }
    return true;
}

bool plainWarning(const LineBytes& line) {
    return std::string_view(line.bytes).substr(line.head).starts_with("WARNING");
}

// The line plainLineBytes made, as writeLineToRunLog writes it.
bool writePlainLine(const LineBytes& line) {
    const int warnings = plainWarning(line) ? 1 : 0;
    return runLogOpen(1, warnings) &&
           noteRunLogWrite(g_runLog.appendBytes(line.bytes), 1, warnings);
}

// A batch's lines as the bytes they are written as, each with its line end, and which of them
// are warnings (by their place in the batch): a write cut short keeps a part of the lines.
struct BatchedLines {
    LineBytes line;
    int lines = 0;
    std::vector<int> warnings;
};
BatchedLines g_batch;

// A line of a batch, in the bytes its own write would give it: nothing is kept as text
// meanwhile. The message's bytes where it is plain (plainLineBytes).
std::optional<std::string_view> batchLine(std::initializer_list<QStringView> parts) {
    LineBytes& line = g_batch.line;
    bool warning = false;
    const bool plain = plainLineBytes(line, line.bytes.size(), parts);
    if (plain) {
        warning = plainWarning(line);
    } else {
        QString message;
        for (const QStringView part : parts) {
            message += part;
        }
        platform::appendPathText(line.bytes, platform::unitsOf(logLine(message)));
        warning = isWarning(message);
    }
    if (warning) {
        g_batch.warnings.push_back(g_batch.lines);
    }
    line.bytes += "\r\n";
    ++g_batch.lines;
    if (!plain) {
        return std::nullopt;
    }
    constexpr std::size_t kLineEnd = 2;
    return std::string_view(line.bytes).substr(line.head, line.bytes.size() - kLineEnd - line.head);
}

// Writes the batch's lines. Where the disk fills part way, the lines that fit stay, whole, and
// only the rest are counted as not written.
void writeBatch() {
    const int lines = std::exchange(g_batch.lines, 0);
    const int warnings = static_cast<int>(g_batch.warnings.size());
    if (runLogOpen(lines, warnings)) {
        std::size_t kept = 0;
        const platform::Status written = g_runLog.appendLineBlock(g_batch.line.bytes, kept);
        const int keptLines = static_cast<int>(kept);
        const int keptWarnings = static_cast<int>(
            std::lower_bound(g_batch.warnings.begin(), g_batch.warnings.end(), keptLines) -
            g_batch.warnings.begin());
        noteWrite(true, written, lines, warnings, keptLines, keptWarnings);
        g_openLines += written ? lines : keptLines;
        g_openWarnings += written ? warnings : keptWarnings;
        if (!written) {
            closeRunLogFile();  // the next line tries a fresh open
        }
    }
    g_batch.line.bytes.clear();
    g_batch.warnings.clear();
}

}  // namespace

void logRun(const QString& message) {
    if (g_runLogSessions == 0) {
        appendLogLine(QStringLiteral("log.txt"), message);
        return;
    }
    if (g_runLogBatches > 0) {
        batchLine({message});
        return;
    }
    if (plainLineBytes(g_line, 0, {message})) {
        (void)writePlainLine(g_line);
    } else {
        (void)writeLineToRunLog(message);
    }
}

std::optional<std::string_view> logRunJoined(std::initializer_list<QStringView> parts) {
    if (g_runLogSessions > 0 && g_runLogBatches > 0) {
        return batchLine(parts);
    }
    if (g_runLogSessions > 0 && plainLineBytes(g_line, 0, parts)) {
        (void)writePlainLine(g_line);
        return std::string_view(g_line.bytes).substr(g_line.head);
    }
    qsizetype size = 0;
    for (const QStringView part : parts) {
        size += part.size();
    }
    QString message;
    message.reserve(size);
    for (const QStringView part : parts) {
        message += part;
    }
    logRun(message);
    return std::nullopt;
}

RunLogBatch::RunLogBatch() {
    ++g_runLogBatches;
}

RunLogBatch::~RunLogBatch() {
    if (--g_runLogBatches == 0 && g_batch.lines > 0) {
        writeBatch();
    }
}

RunLogSession::RunLogSession() {
    if (g_runLogSessions++ == 0) {
        g_secondSignalWaits.emplace();
    }
}

RunLogSession::~RunLogSession() {
    if (--g_runLogSessions == 0) {
        // Usually closed already, for the end of the run to report what the close lost
        // (closeRunLog); lines logged after that are counted here, for the caller to say.
        closeRunLogFile();
        // A second stop signal that came during the session ends the process here, with every
        // line written.
        g_secondSignalWaits.reset();
    }
}

void closeRunLog() {
    if (g_runLogSessions > 0) {
        closeRunLogFile();
    }
}

bool errorsLogged() {
    return errorsLoggedFlag;
}

void setErrorsLogged(bool logged) {
    errorsLoggedFlag = logged;
}

int errorLineCount() {
    return g_errorLineCount;
}

int errorLinesWritten() {
    return tally(false).written;
}

int warningLinesWritten() {
    return tally(true).warningsWritten;
}

int runLinesUnwritten() {
    return tally(true).unwritten;
}

QString runLinesUnwrittenNote(int lines) {
    const QString& reason = tally(true).failure;
    return QStringLiteral("WARNING! %1 line%2 of this run could not be written to the log%3")
        .arg(lines)
        .arg(lines == 1 ? "" : "s")
        .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

QList<WriteFailure> takeWriteFailures() {
    QList<WriteFailure> failures;
    for (LogTally& log : g_tallies) {
        if (!log.failure.isEmpty()) {
            failures.append(
                {std::exchange(log.failure, QString()), std::exchange(log.unwrittenSinceTaken, 0)});
        }
    }
    return failures;
}

QString errorLine(const ErrorInfo& error, const QString& context) {
    return QStringLiteral("Error %1 (%2) %3").arg(error.number).arg(error.description, context);
}

void logFailure(const ErrorInfo& error, const QString& context) {
    logError(errorLine(error, context));
}

}  // namespace engine

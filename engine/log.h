// The error log (errors.txt) and the run log (log.txt) in the program folder. Each call appends
// one line "(date time) message" and closes the file again, so every line is on disk when the
// call returns. Every control character, line or paragraph separator and direction mark, and a
// name's lone byte 0x80..0x9F, is shown as an escape (\r, \n, \t, \x1b, \u0085, \u202e, \x9b
// ...), so that one entry is one line whatever the names in it hold, and no name acts on the
// terminal that shows the log. A line is written whole or not at all: one that cannot be written
// (the log is a link, a FIFO, a folder, or the disk is full) leaves no part of itself in the log
// and does not disturb the caller; it is counted, and the first such failure of each log is kept
// (takeWriteFailures) for the end of the run to report.
// Process-wide (tallies, the errors flag, a run's open log.txt): written from the window's thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace engine {

// Sets errorsLogged() first, then appends the message to errors.txt.
void logError(const QString& message);
// Appends the message to log.txt; leaves errorsLogged() alone.
void logRun(const QString& message);
// logRun of the parts joined into one message, without that message made where the line is
// written at once: a run writes a line of its parts for every item. Where the message is
// printable ASCII and went to an open session's log, its bytes as logged (its head and line end
// left out), valid until the next line is logged: the run window keeps the same text, and need
// not narrow it a second time.
std::optional<std::string_view> logRunJoined(std::initializer_list<QStringView> parts);

// While a session lives, log.txt stays open between lines: a run writes a line per item, and
// opening and closing the file for each would cost more than the renames themselves. Every
// line is still written as it happens, with one write, to the file that is log.txt then: one
// that lost the name meanwhile is left for the new log.txt. Sessions nest; the outermost
// closes. While one lives, a second stop signal ends the process only when the outermost ends
// (platform::SecondSignalWaits): the changes made meanwhile get their lines first.
class RunLogSession {
public:
    RunLogSession();
    ~RunLogSession();
    RunLogSession(const RunLogSession&) = delete;
    RunLogSession& operator=(const RunLogSession&) = delete;
};

// Closes the session's log.txt now (where one is open), so that lines the file system loses only
// at the close (NFS, FUSE, a quota) are counted as not written (runLinesUnwritten,
// takeWriteFailures) before the end of a run reports them. A line logged afterwards opens the
// file again; the session's end closes it, and counts such a loss, all the same.
void closeRunLog();

// While a batch lives inside a session, the lines for log.txt wait and are written together,
// with one write, when it ends: a run that changes its items in blocks writes each block's
// lines right after the block's changes. Where the disk fills part way through that write, the
// lines that fit stay whole and only the others count as not written. Batches nest; the
// outermost writes.
class RunLogBatch {
public:
    RunLogBatch();
    ~RunLogBatch();
    RunLogBatch(const RunLogBatch&) = delete;
    RunLogBatch& operator=(const RunLogBatch&) = delete;
};

// Whether an error line was written since the current run started: true even when the line
// itself could not be written. The run driver clears it at the start of a run and reports it at
// the end. One flag for the program.
bool errorsLogged();
void setErrorsLogged(bool logged);
// How many error lines were logged since the program started, written or not.
int errorLineCount();

// Lines written to errors.txt since the program started; the difference over a run is what
// the run wrote there.
int errorLinesWritten();
// Warning lines (those that start with "WARNING") written to log.txt since the program started.
int warningLinesWritten();
// Lines of log.txt that could not be written since the program started.
int runLinesUnwritten();
// The run window's line for `lines` lines of a run that log.txt lacks, with the reason.
QString runLinesUnwrittenNote(int lines);

// For errors.txt and for log.txt, when some line could not be written to it since the last
// call: the reason the writer gave for the first (the file and the system's reason) and how
// many lines were not written. Failures are kept again from here on.
struct WriteFailure {
    QString reason;
    int lines = 0;
};
QList<WriteFailure> takeWriteFailures();

// Error numbers and texts of the failures the engine traps, in the numbering that the error
// log has always used, so that old and new lines read alike.
struct ErrorInfo {
    int number = 0;
    QString description;
};
inline const ErrorInfo kInvalidArgument{5, QStringLiteral("Invalid procedure call or argument")};
inline const ErrorInfo kOverflow{6, QStringLiteral("Overflow")};
inline const ErrorInfo kOutOfMemory{7, QStringLiteral("Out of memory")};
inline const ErrorInfo kSubscriptOutOfRange{9, QStringLiteral("Subscript out of range")};
inline const ErrorInfo kTypeMismatch{13, QStringLiteral("Type mismatch")};
inline const ErrorInfo kFileNotFound{53, QStringLiteral("File not found")};
inline const ErrorInfo kPermissionDenied{70, QStringLiteral("Permission denied")};
inline const ErrorInfo kPathFileAccessError{75, QStringLiteral("Path/File access error")};
inline const ErrorInfo kInvalidPropertyValue{380, QStringLiteral("Invalid property value")};
inline const ErrorInfo kObjectNotSet{
    91, QStringLiteral("Object variable or With block variable not set")};
inline const ErrorInfo kCannotCreateObject{429,
                                           QStringLiteral("ActiveX component can't create object")};

// A failure that a transform does not absorb: the tag library's object is missing or one of
// its calls failed. The run or preview pass that meets it logs it and ends.
class TransformFailure : public std::runtime_error {
public:
    explicit TransformFailure(ErrorInfo error)
        : std::runtime_error(error.description.toStdString()), error_(std::move(error)) {}
    const ErrorInfo& error() const { return error_; }

private:
    ErrorInfo error_;
};

// "Error <number> (<description>) <context>": the form of every trapped failure's line.
QString errorLine(const ErrorInfo& error, const QString& context);
// A text on one line as the logs write it: CR, LF and tab shown as \r, \n and \t, the other
// characters a terminal acts on as \xNN or \uNNNN.
QString oneLine(const QString& message);
// logError(errorLine(error, context)).
void logFailure(const ErrorInfo& error, const QString& context);

}  // namespace engine

// One start of the program as a process of its own, offscreen, in a sandbox with a home,
// settings and program folder of its own: what the tests of its starts share.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tempdir.h"

namespace programtest {

using testsupport::TempDir;

// A start may take a few seconds under a loaded machine; a start that waits for a person
// never ends, and is killed here so that it fails instead of blocking the suite.
constexpr int kStartTimeoutMs = 20000;

// One start of the program in a sandbox of its own.
class Start {
public:
    Start() {
        for (const char* folder : {"home", "config", "data", "cache", "program", "work"}) {
            root_.mkdir(folder);
        }
        root_.mkdir("config/Tessaly");
    }

    // The working folder, with a trailing "/".
    std::string work() const { return root_.file("work") + "/"; }
    bool exists(const std::string& name) const {
        return ::access((work() + name).c_str(), F_OK) == 0;
    }
    void put(const std::string& name, const std::string& bytes = "x") const {
        root_.write("work/" + name, bytes);
    }
    std::string read(const std::string& name) const { return testsupport::readAll(work() + name); }

    // The settings a previous session left: the Replace tab turning "file" into "item", the
    // working folder as the last folder, plus `more` (later keys win).
    void saveSettings(const std::vector<std::pair<std::string, std::string>>& more) const {
        std::vector<std::pair<std::string, std::string>> keys = {
            {"txtPath", work()},       {"tabStrip", "1"},      {"optReplace", "0"},
            {"txtFind", "file"},       {"txtReplace", "item"}, {"chkOnlyRenameSelected", "0"},
            {"startupInLastDir", "1"},
        };
        keys.insert(keys.end(), more.begin(), more.end());
        std::string ini = "[General]\n";
        for (const auto& [key, value] : keys) {
            ini += key + "=" + value + "\n";
        }
        root_.write("config/Tessaly/Quenza Renamer.ini", ini);
    }
    std::string savedSettings() const { return testsupport::readAll(settingsFile()); }

    // How a start differs from a plain offscreen one.
    struct Setting {
        // What is started, when not the program itself.
        QString program;
        // QT_QPA_PLATFORM; empty: none chosen, and neither DISPLAY nor WAYLAND_DISPLAY is set
        // unless `display` names one.
        QString platform = QStringLiteral("offscreen");
        QString display;
        // Bytes a file may grow to (RLIMIT_FSIZE: writes past it fail with EFBIG, for root too).
        std::optional<rlim_t> fileSizeLimit;
        // Called once the process has started, while it runs (to send it signals).
        std::function<void(QProcess&)> meanwhile;
        // Variables set (or removed, where the value is empty) after the rest.
        std::vector<std::pair<QString, QString>> environment;
        // Standard error is a pipe whose reader has gone (nothing of it is kept).
        bool standardErrorClosed = false;
        // Variables set in the started process by their exact bytes (QProcessEnvironment
        // takes text only).
        std::vector<std::pair<std::string, std::string>> rawEnvironment;
    };

    // Runs the program to its end; false when it had to be killed.
    bool run(const QStringList& arguments, bool withDisplayVariables = true) {
        Setting setting;
        if (!withDisplayVariables) {
            setting.platform.clear();
        }
        return run(arguments, setting);
    }
    bool run(const QStringList& arguments, const Setting& setting) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const struct {
            const char* variable;
            const char* folder;
        } redirects[] = {{"HOME", "home"},
                         {"XDG_CONFIG_HOME", "config"},
                         {"XDG_DATA_HOME", "data"},
                         {"XDG_CACHE_HOME", "cache"},
                         {"QUENZA_PROGRAM_DIR", "program"}};
        for (const auto& redirect : redirects) {
            environment.insert(QString::fromUtf8(redirect.variable),
                               QString::fromStdString(root_.file(redirect.folder)));
        }
        if (!setting.platform.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), setting.platform);
        } else {
            for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QString::fromUtf8(variable));
            }
            if (!setting.display.isEmpty()) {
                environment.insert(QStringLiteral("DISPLAY"), setting.display);
            }
        }
        for (const auto& [variable, value] : setting.environment) {
            if (value.isEmpty()) {
                environment.remove(variable);
            } else {
                environment.insert(variable, value);
            }
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(root_.path()));
        int closedPipe[2] = {-1, -1};
        if (setting.standardErrorClosed && ::pipe(closedPipe) == 0) {
            ::close(closedPipe[0]);
        }
        // A variable that is not UTF-8 cannot go through QProcess, which takes text: the child
        // then starts the program itself with the whole environment as bytes.
        const QString program =
            setting.program.isEmpty() ? QStringLiteral(QUENZA_TEST_PROGRAM) : setting.program;
        std::vector<std::string> rawStrings;
        for (const QString& variable : environment.toStringList()) {
            const std::string text = variable.toStdString();
            if (std::none_of(setting.rawEnvironment.begin(), setting.rawEnvironment.end(),
                             [&](const auto& raw) { return text.starts_with(raw.first + "="); })) {
                rawStrings.push_back(text);
            }
        }
        for (const auto& [name, value] : setting.rawEnvironment) {
            rawStrings.push_back(name + "=" + value);
        }
        const std::size_t environmentSize = rawStrings.size();
        rawStrings.push_back(program.toStdString());
        for (const QString& argument : arguments) {
            rawStrings.push_back(argument.toStdString());
        }
        std::vector<char*> rawEnvironment;
        std::vector<char*> rawArguments;
        for (std::size_t i = 0; i < rawStrings.size(); ++i) {
            (i < environmentSize ? rawEnvironment : rawArguments).push_back(rawStrings[i].data());
        }
        rawEnvironment.push_back(nullptr);
        rawArguments.push_back(nullptr);
        process.setChildProcessModifier([limit = setting.fileSizeLimit, writeEnd = closedPipe[1],
                                         raw = !setting.rawEnvironment.empty(), &rawEnvironment,
                                         &rawArguments] {
            if (limit) {
                const struct rlimit size { *limit, *limit };
                ::setrlimit(RLIMIT_FSIZE, &size);
                ::signal(SIGXFSZ, SIG_IGN);
            }
            if (writeEnd >= 0) {
                ::dup2(writeEnd, STDERR_FILENO);
                // As a shell starts it: a write to the pipe would end it.
                ::signal(SIGPIPE, SIG_DFL);
            }
            if (raw) {
                ::execve(rawArguments[0], rawArguments.data(), rawEnvironment.data());
                ::_exit(127);
            }
        });
        process.start(program, arguments);
        const bool started = process.waitForStarted(kStartTimeoutMs);
        if (closedPipe[1] >= 0) {
            ::close(closedPipe[1]);
        }
        if (!started) {
            return false;
        }
        if (setting.meanwhile) {
            setting.meanwhile(process);
        }
        const bool ended = process.waitForFinished(kStartTimeoutMs);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        status_ = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        stderrBytes_ = process.readAllStandardError();
        stderr_ = QString::fromUtf8(stderrBytes_);
        return ended;
    }
    int status() const { return status_; }
    const QString& standardError() const { return stderr_; }
    const QByteArray& standardErrorBytes() const { return stderrBytes_; }
    // The lines of standard error that the program wrote itself (not those of Qt's plugins).
    QList<QByteArray> ownLines() const {
        QList<QByteArray> lines;
        for (const QByteArray& line : stderrBytes_.split('\n')) {
            if (line.startsWith("QuenzaRen: ")) {
                lines.append(line);
            }
        }
        return lines;
    }
    std::string programFile(const std::string& name) const { return root_.file("program/" + name); }
    std::string settingsFile() const { return root_.file("config/Tessaly/Quenza Renamer.ini"); }
    const TempDir& root() const { return root_; }

private:
    TempDir root_;
    int status_ = -1;
    QByteArray stderrBytes_;
    QString stderr_;
};

inline QString arg(const std::string& text) {
    return QString::fromStdString(text);
}

inline QStringList replaceRun(const Start& start) {
    return {QStringLiteral("/p"), arg(start.work()), QStringLiteral("/e"),
            QStringLiteral("modereplace"), QStringLiteral("/x")};
}

}  // namespace programtest

// What the tests of loading the settings share: readable failure output, a stand-in for the main
// window's controls, and a program folder and INI file of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "settings/conversions.h"
#include "settings/keys/keys.h"
#include "settings/keys/loader.h"
#include "settings/store/store.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

// Readable failure output; static, so that printers of other test files do not collide.
static inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
static inline void PrintTo(const QDate& date, std::ostream* os) {
    *os << date.toString(Qt::ISODate).toStdString();
}
static inline void PrintTo(const QTime& time, std::ostream* os) {
    *os << time.toString(Qt::ISODate).toStdString();
}
namespace loadertests {

using settings::KeyKind;
using settings::ProgramSettings;

// Stands in for the main window: keeps what each control was set to, records every call in
// order, and refuses the names it is told to refuse.
class FakeSink : public settings::ControlSink {
public:
    QSet<QString> refused;

    QStringList calls;
    QMap<QString, int> checks;
    QMap<QString, QString> texts;
    QStringList chosenOptions;  // every selectOption, in order
    QList<int> tabs;            // every selected mode tab, in order
    QMap<QString, QDate> dates;
    QMap<QString, QTime> times;
    QMap<QString, bool> enabled;
    QMap<QString, QString> captions;

    bool setCheck(const QString& name, int value) override {
        calls << QStringLiteral("check %1=%2").arg(name).arg(value);
        return store(name, checks, value);
    }
    bool setText(const QString& name, const QString& text) override {
        calls << QStringLiteral("text %1=%2").arg(name, text);
        return store(name, texts, text);
    }
    bool selectOption(const QString& name) override {
        calls << QStringLiteral("option %1").arg(name);
        if (refused.contains(name)) {
            return false;
        }
        chosenOptions << name;
        return true;
    }
    bool selectModeTab(int position) override {
        calls << QStringLiteral("tab %1").arg(position);
        if (refused.contains(QStringLiteral("TabStrip"))) {
            return false;
        }
        tabs << position;
        return true;
    }
    bool setDate(const QString& name, const QDate& date) override {
        calls << QStringLiteral("date %1=%2").arg(name, date.toString(Qt::ISODate));
        return store(name, dates, date);
    }
    bool setTime(const QString& name, const QTime& time) override {
        calls << QStringLiteral("time %1=%2").arg(name, time.toString(Qt::ISODate));
        return store(name, times, time);
    }
    void setEnabled(const QString& name, bool on) override {
        calls << QStringLiteral("enable %1=%2").arg(name).arg(on);
        enabled[name] = on;
    }
    void setCaption(const QString& name, const QString& caption) override {
        calls << QStringLiteral("caption %1=%2").arg(name, caption);
        captions[name] = caption;
    }

    // The option of `group` chosen last, or "" when none of them was chosen.
    QString chosenOf(const QStringList& group) const {
        for (auto it = chosenOptions.crbegin(); it != chosenOptions.crend(); ++it) {
            if (group.contains(*it)) {
                return *it;
            }
        }
        return {};
    }
    // Position in `calls` of the first call that starts with `prefix`, or -1.
    qsizetype indexOf(const QString& prefix) const {
        for (qsizetype i = 0; i < calls.size(); ++i) {
            if (calls[i].startsWith(prefix)) {
                return i;
            }
        }
        return -1;
    }

private:
    template <class T>
    bool store(const QString& name, QMap<QString, T>& values, const T& value) {
        if (refused.contains(name)) {
            return false;
        }
        values[name] = value;
        return true;
    }
};

inline QStringList groupOf(const char* key) {
    const settings::KeyDef* row = settings::findKey(QString::fromLatin1(key));
    return row ? std::get<settings::OptionGroup>(row->target).buttons : QStringList();
}

// Each test has its own program folder (text lists and error log) and its own INI file.
class LoaderTest : public testing::Test {
protected:
    void SetUp() override {
        input_.screenTwips = QSize(19200, 14400);
        input_.today = QDate(2024, 3, 15);
        input_.now = QTime(13, 45, 30);
        input_.programFolder = QString::fromStdString(program_.path()) + u'/';
    }

    QString iniPath() const { return QString::fromStdString(config_.file("settings.ini")); }

    void put(const QString& key, const QString& value) { store_.write(key, value); }
    // A filetypes.txt of its own, so the loader writes no default file and does not arm again.
    void withFileTypes() const { program_.write("filetypes.txt", "1,PK,zip\r\n"); }

    settings::LoadedState load() { return settings::loadSettings(store_, sink_, input_); }

    // The messages of errors.txt, without their date-time prefix.
    QStringList errorMessages() const {
        QString content = QString::fromStdString(testsupport::readAll(program_.file("errors.txt")));
        if (content.isEmpty()) {
            return {};
        }
        if (content.endsWith(QStringLiteral("\r\n"))) {
            content.chop(2);
        }
        QStringList lines = content.split(QStringLiteral("\r\n"));
        static const QRegularExpression prefix(QStringLiteral(R"(^\([^)]*\) )"));
        for (QString& line : lines) {
            line.remove(prefix);
        }
        return lines;
    }

    testsupport::TempDir program_;
    testsupport::TempDir config_;
    settings::SettingsStore store_{iniPath()};
    FakeSink sink_;
    settings::LoadInput input_;
    testsupport::ProgramFolderOverride programFolder_{program_.path()};
};

}  // namespace loadertests

// The settings that fail to load: which failures are reported, and how often.
#include <gtest/gtest.h>

#include "tests/settings/loadertest.h"

namespace loadertests {
namespace {

TEST_F(LoaderTest, OnlyFailuresAfterTheLastArmingAreReportedOnce) {
    const struct {
        const char* name;
        QList<std::pair<const char*, const char*>> stored;
        QStringList refused;
        bool fileTypesPresent;
        // The expected log holds at most one line, because only the last failure after the arming
        // is written.
        QStringList lines;
    } cases[] = {
        {"bad chkFiles, filetypes.txt present",
         {{"chkFiles", "x"}},
         {},
         true,
         {"Error 13 (Type mismatch) Error loading settings!"}},
        {"bad chkFiles, default filetypes.txt written", {{"chkFiles", "x"}}, {}, false, {}},
        {"bad Main_Height comes before the command line",
         {{"Main_Height", "x"}, {"startupInLastDir", "x"}},
         {},
         true,
         {}},
        {"a number outside an option group is no failure", {{"Case1", "7"}}, {}, true, {}},
        {"a letter in Case1",
         {{"Case1", "x"}},
         {},
         true,
         {"Error 13 (Type mismatch) Error loading settings!"}},
        {"the last of several failures",
         {{"chkFiles", "x"}, {"tabStrip", "0"}},
         {},
         true,
         {"Error 9 (Subscript out of range) Error loading settings!"}},
        {"out of range",
         {{"processHidden", "40000"}},
         {},
         true,
         {"Error 6 (Overflow) Error loading settings!"}},
        {"a control refuses its value",
         {},
         {"chkDirs"},
         true,
         {"Error 380 (Invalid property value) Error loading settings!"}},
        {"a failure after the default filetypes.txt",
         {{"chkSpaceEnd", "x"}},
         {},
         false,
         {"Error 13 (Type mismatch) Error loading settings!"}},
        {"a bad date",
         {{"dtDate", "someday"}},
         {},
         true,
         {"Error 13 (Type mismatch) Error loading settings!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir program;
        // The environment variable and the input both point at this case's own folder, so each
        // case starts with no errors.txt of its own and decides for itself whether filetypes.txt
        // exists.
        setenv("QUENZA_PROGRAM_DIR", program.path().c_str(), 1);
        input_.programFolder = QString::fromStdString(program.path()) + u'/';
        if (c.fileTypesPresent) {
            program.write("filetypes.txt", "1,PK,zip\r\n");
        }
        settings::SettingsStore store(QString::fromStdString(program.file("settings.ini")));
        for (const auto& [key, value] : c.stored) {
            store.write(key, value);
        }
        FakeSink sink;
        // The fake sink refuses a value for each name listed, and the loader logs that as error
        // 380.
        for (const QString& name : c.refused) {
            sink.refused.insert(name);
        }
        // The result is not needed: this test looks only at the log and at the sink.
        settings::loadSettings(store, sink, input_);
        // The loader goes on past every failure.
        EXPECT_TRUE(sink.captions.contains("lblBatchReplace"));

        // Each log line ends in CRLF and starts with a parenthesised prefix. The last CRLF is
        // chopped and each prefix removed, so that only the error text is compared.
        QString content = QString::fromStdString(testsupport::readAll(program.file("errors.txt")));
        QStringList lines;
        if (!content.isEmpty()) {
            content.chop(2);
            lines = content.split(QStringLiteral("\r\n"));
            for (QString& line : lines) {
                line.remove(QRegularExpression(QStringLiteral(R"(^\([^)]*\) )")));
            }
        }
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
}  // namespace loadertests

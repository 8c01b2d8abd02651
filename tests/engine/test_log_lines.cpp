// The logs against hostile names and links: one entry stays one line, and no log is written
// anywhere but into a regular file of its own name.
#include <gtest/gtest.h>

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/log.h"
#include "platform/text/pathcodec.h"
#include "tests/support/fifoguard.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

class LogLinesTest : public testing::Test {
protected:
    void SetUp() override { engine::setErrorsLogged(false); }

    std::string read(const char* name) const { return testsupport::readAll(folder_.file(name)); }

    // The log's one line, after the date and time prefix and without its CR LF.
    std::string onlyEntry(const char* name) const {
        const std::string content = read(name);
        const std::size_t prefixEnd = content.find(") ");
        EXPECT_NE(prefixEnd, std::string::npos) << content;
        EXPECT_EQ(content.find("\r\n"), content.size() - 2) << "more than one line: " << content;
        EXPECT_EQ(content.find('\n'), content.size() - 1) << content;
        return content.substr(prefixEnd + 2, content.size() - prefixEnd - 4);
    }

    testsupport::TempDir folder_;
    testsupport::ScopedEnv programFolder_{"QUENZA_PROGRAM_DIR", folder_.path().c_str()};
};

TEST_F(LogLinesTest, LineBreaksAndTabsInsideAnEntryAreShownAsEscapes) {
    const struct {
        const char* what;
        QString message;
        std::string written;
    } cases[] = {
        {"CR LF", "one\r\ntwo", R"(one\r\ntwo)"},
        {"LF and CR alone", "a\nb\rc", R"(a\nb\rc)"},
        {"tab", "a\tb", R"(a\tb)"},
        {"a forged entry stays inside the name",
         "File Renamed: /x\r\n(1/2/2024 3:04:05 PM) File Renamed: /etc -> /y",
         R"(File Renamed: /x\r\n(1/2/2024 3:04:05 PM) File Renamed: /etc -> /y)"},
        // A backslash is doubled only where it would otherwise read as an escape, so every other
        // line that holds one reads as it always did.
        {"plain backslashes", "C:\\dir\\file <\\> end\\", "C:\\dir\\file <\\> end\\"},
        {"a backslash and n in the name", "a\\nb", R"(a\\nb)"},
        {"a backslash and t", "x\\t", R"(x\\t)"},
        {"two backslashes", "a\\\\b", R"(a\\\b)"},
        {"a backslash before a line break", "a\\\nb", R"(a\\\nb)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_.file("log.txt"));
        engine::logRun(c.message);
        EXPECT_EQ(onlyEntry("log.txt"), c.written);
    }
    engine::logError("Error 53 (File not found) a\r\nb");
    EXPECT_EQ(onlyEntry("errors.txt"), R"(Error 53 (File not found) a\r\nb)");
}

TEST_F(LogLinesTest, UndecodableNameBytesAreWrittenAsTheOriginalBytes) {
    engine::logRun(QStringLiteral("File Renamed: /caf") + QChar(0xDCE9) + QStringLiteral(" -> /b"));
    EXPECT_EQ(onlyEntry("log.txt"), "File Renamed: /caf\xE9 -> /b");
}

// How many lines a viewer that breaks lines wherever Python's str.splitlines() does sees in
// the bytes: valid UTF-8 decoded as such, and every other byte read as Latin-1 (where 0x85 is
// NEL), CR LF counting once.
std::size_t viewerLineBreaks(const std::string& bytes) {
    const std::u16string text = platform::decodePathBytes(bytes);
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case u'\r':
                if (i + 1 < text.size() && text[i + 1] == u'\n') {
                    ++i;
                }
                ++breaks;
                break;
            case u'\n':
            case 0x0B:
            case 0x0C:
            case 0x1C:
            case 0x1D:
            case 0x1E:
            case 0x85:
            case 0xDC85:  // the byte 0x85 outside UTF-8
            case 0x2028:
            case 0x2029:
                ++breaks;
                break;
            default:
                break;
        }
    }
    return breaks;
}

// Every character some viewer ends a line at is shown as an escape in the style of \r and \n,
// so a log holds exactly as many lines as entries, whichever viewer reads it.
TEST_F(LogLinesTest, EveryCharacterAViewerBreaksLinesAtIsShownAsAnEscape) {
    const QChar rawNel(0xDC85);  // a name's byte 0x85 that is not part of UTF-8
    const struct {
        const char* what;
        QString message;
        std::string written;
    } cases[] = {
        {"vertical tab", "a\vb", R"(a\x0bb)"},
        {"form feed", "a\fb", R"(a\x0cb)"},
        {"file, group and record separators",
         "a\x1C"
         "b\x1D"
         "c\x1E"
         "d",
         R"(a\x1cb\x1dc\x1ed)"},
        {"NEL", QStringLiteral("a\u0085b"), R"(a\u0085b)"},
        {"a raw byte 0x85", QStringLiteral("a") + rawNel + QStringLiteral("b"), R"(a\x85b)"},
        {"line separator", QStringLiteral("a\u2028b"), R"(a\u2028b)"},
        {"paragraph separator", QStringLiteral("a\u2029b"), R"(a\u2029b)"},
        // The backslash before a letter of an escape is doubled, so the line still tells what
        // the message held; before any other letter it stays single.
        {"backslash before x and u", "\\x85\\u2028\\v", R"(\\x85\\u2028\v)"},
        {"backslash before a shown separator", QStringLiteral("a\\\u2028"), R"(a\\\u2028)"},
        // Other bytes of a name keep their bytes, as before.
        {"another raw byte", QStringLiteral("caf") + QChar(0xDCE9), "caf\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_.file("log.txt"));
        engine::logRun(c.message);
        EXPECT_EQ(onlyEntry("log.txt"), c.written);
    }

    // Nine entries, each forging as many lines as it can, read as nine lines by the viewer.
    std::filesystem::remove(folder_.file("log.txt"));
    std::filesystem::remove(folder_.file("errors.txt"));
    QString forger = QStringLiteral("/x\r\n\v\f\x1C\x1D\x1E\u0085\u2028\u2029");
    forger += rawNel;
    for (int i = 0; i < 9; ++i) {
        engine::logRun(QStringLiteral("File Renamed: ") + forger + QString::number(i));
        engine::logError(QStringLiteral("Error 53 (File not found) ") + forger);
    }
    EXPECT_EQ(viewerLineBreaks(read("log.txt")), 9u) << read("log.txt");
    EXPECT_EQ(viewerLineBreaks(read("errors.txt")), 9u) << read("errors.txt");
}

// The bytes a log line stands for, read back from its escapes: \\, \r, \n, \t, \xNN (a byte of
// its own from 0x80 on) and \uNNNN; any other backslash is itself.
std::string unescaped(const std::string& line) {
    std::u16string text;
    const std::u16string decoded = platform::decodePathBytes(line);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const auto hex = [&](std::size_t digits) {
            return std::stoi(std::string(decoded.begin() + static_cast<long>(i) + 2,
                                         decoded.begin() + static_cast<long>(i + 2 + digits)),
                             nullptr, 16);
        };
        const char16_t next = i + 1 < decoded.size() ? decoded[i + 1] : u'\0';
        if (decoded[i] != u'\\' || !(next == u'\\' || next == u'r' || next == u'n' ||
                                     next == u't' || next == u'x' || next == u'u')) {
            text += decoded[i];
            continue;
        }
        switch (next) {
            case u'\\':
                text += u'\\';
                break;
            case u'r':
                text += u'\r';
                break;
            case u'n':
                text += u'\n';
                break;
            case u't':
                text += u'\t';
                break;
            case u'x': {
                const int byte = hex(2);
                text += static_cast<char16_t>(byte < 0x80 ? byte : 0xDC00 + byte);
                i += 2;
                break;
            }
            default:
                text += static_cast<char16_t>(hex(4));
                i += 4;
                break;
        }
        ++i;
    }
    return platform::encodePathText(text);
}

// `cat` or `tail -f` on the log hands its bytes to a terminal: nothing a terminal acts on (ESC,
// BEL, DEL, the C1 controls, as characters or as a name's lone bytes, and the marks that turn
// the text's direction) is written as it is. Every line still reads back as the name's bytes.
TEST_F(LogLinesTest, NothingATerminalActsOnReachesTheLogRaw) {
    const auto raw = [](int byte) { return QChar(0xDC00 + byte); };  // a byte outside UTF-8
    const struct {
        const char* what;
        QString message;
        std::string written;
    } cases[] = {
        {"a title and an erased line", QStringLiteral("x\x1b]0;owned\x07\x1b[2Ky.txt"),
         R"(x\x1b]0;owned\x07\x1b[2Ky.txt)"},
        {"NUL, DEL and the other C0 controls", QStringLiteral("a") + QChar(0) + "\x01\x7f\x1f",
         R"(a\x00\x01\x7f\x1f)"},
        {"C1 as characters", QStringLiteral("a\u009b31m\u0080\u009f"), R"(a\u009b31m\u0080\u009f)"},
        {"C1 as a name's lone bytes", QStringLiteral("c1") + raw(0x9B) + "41m" + raw(0x80),
         R"(c1\x9b41m\x80)"},
        {"direction marks", QStringLiteral("a\u202egnp.exe\u2066\u200f"),
         R"(a\u202egnp.exe\u2066\u200f)"},
        {"a backslash before an escaped control", QStringLiteral("a\\\x1b"), R"(a\\\x1b)"},
        // Not a name's byte: the second half of a character beyond the 16-bit range.
        {"a character whose second half looks like a stand-in", QStringLiteral("\U0001F085"),
         "\xF0\x9F\x82\x85"},
        {"a lone byte 0xA0 and up stays a byte", QStringLiteral("caf") + raw(0xE9) + raw(0xA0),
         "caf\xE9\xA0"},
        {"printable text beyond ASCII", QStringLiteral("Grüße → 東京 \u00a0"),
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x86\x92 \xE6\x9D\xB1\xE4\xBA\xAC \xC2\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_.file("log.txt"));
        engine::logRun(c.message);
        const std::string entry = onlyEntry("log.txt");
        EXPECT_EQ(entry, c.written);
        for (const char byte : entry) {
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_FALSE(code < 0x20 || code == 0x7F) << "a raw control byte " << int(code);
        }
        EXPECT_EQ(unescaped(entry), platform::encodePathText(c.message.toStdU16String()));
    }
}

// A run writes its lines through an open log, most of them made straight from the text in one
// pass, and the naming runs hand a line over in parts: every line must read exactly as the same
// message written on its own, whatever it holds and wherever the parts meet (a backslash at
// the end of one part and an "n" at the start of the next is an escape's look-alike).
TEST_F(LogLinesTest, ARunsLinesReadAsTheSameMessagesWrittenAlone) {
    const auto raw = [](int byte) { return QChar(0xDC00 + byte); };  // a byte outside UTF-8
    const QString messages[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("abc"),
        QStringLiteral("abcd"),
        QStringLiteral("abcdefghi"),
        QStringLiteral(" ~!/0<\\>@[]^_`{|}"),
        QStringLiteral("File Renamed: /d/file00001.txt --> /d/item00001.txt"),
        QStringLiteral("WARNING: Couldn't rename file </d/a> as </d/b> Filename already exists..."),
        QStringLiteral("a\\nb"),
        QStringLiteral("abcdefg\\"),
        QStringLiteral("\\abcdefgh"),
        QStringLiteral("abc\tdefgh\tij"),
        QStringLiteral("abcdefg") + QChar(0x7F) + QStringLiteral("hij"),
        QStringLiteral("abcd") + QChar(0x1F) + QStringLiteral("efgh"),
        QStringLiteral("caf\u00e9 \u20ac"),
        QStringLiteral("abcdefgh") + raw(0xFF) + raw(0x9B) + QStringLiteral("ij"),
        QStringLiteral("abcd\U0001F600 \u2028 \u202e x"),
    };
    const auto entryOf = [&](const auto& write) {
        std::filesystem::remove(folder_.file("log.txt"));
        const engine::RunLogSession session;
        write();
        return onlyEntry("log.txt");
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        std::filesystem::remove(folder_.file("log.txt"));
        const int warningsBefore = engine::warningLinesWritten();
        engine::logRun(message);
        const std::string alone = onlyEntry("log.txt");
        const int warnings = engine::warningLinesWritten() - warningsBefore;

        EXPECT_EQ(entryOf([&] { engine::logRun(message); }), alone);
        EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, 2 * warnings);
        // The bytes handed back for the run window are the message itself, and only a line of
        // printable ASCII with nothing to escape (written as it is) hands them back.
        const bool plain = std::all_of(message.begin(), message.end(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() <= 0x7E && c != u'\\';
        });
        const std::string latin1 = message.toLatin1().toStdString();
        for (qsizetype cut = 0; cut <= message.size(); ++cut) {
            const QStringView whole(message);
            std::optional<std::string> logged;
            std::optional<std::string> batched;
            EXPECT_EQ(
                entryOf([&] {
                    logged = engine::logRunJoined({whole.left(cut), QStringView(), whole.mid(cut)});
                }),
                alone)
                << "cut at " << cut;
            EXPECT_EQ(entryOf([&] {
                          const engine::RunLogBatch batch;
                          batched = engine::logRunJoined({whole.left(cut), whole.mid(cut)});
                      }),
                      alone)
                << "cut at " << cut << " in a batch";
            for (const auto& bytes : {logged, batched}) {
                EXPECT_EQ(bytes.has_value(), plain) << "cut at " << cut;
                EXPECT_EQ(bytes.value_or(latin1), latin1) << "cut at " << cut;
            }
        }
    }

    // One batch of them all, plain lines and escaped ones in turn, is one write of the same
    // entries one after another, every line whole, the warnings among them counted.
    std::string each;
    int warningsAlone = 0;
    for (const QString& message : messages) {
        std::filesystem::remove(folder_.file("log.txt"));
        const int before = engine::warningLinesWritten();
        engine::logRun(message);
        warningsAlone += engine::warningLinesWritten() - before;
        each += onlyEntry("log.txt") + "\r\n";
    }
    std::filesystem::remove(folder_.file("log.txt"));
    const int warningsBefore = engine::warningLinesWritten();
    {
        const engine::RunLogSession session;
        const engine::RunLogBatch batch;
        for (const QString& message : messages) {
            const QStringView whole(message);
            engine::logRunJoined({whole.left(3), whole.mid(3)});
        }
    }
    std::string batched;
    const std::string content = read("log.txt");
    for (std::size_t at = 0; at < content.size();) {
        const std::size_t entry = content.find(") ", at) + 2;
        const std::size_t end = content.find("\r\n", entry) + 2;
        batched += content.substr(entry, end - entry);
        at = end;
    }
    EXPECT_EQ(batched, each);
    EXPECT_EQ(engine::warningLinesWritten() - warningsBefore, warningsAlone);
}

// A link placed in the program folder must not let the logs append to another file, nor create
// the file a dangling link names.
TEST_F(LogLinesTest, NoLogIsWrittenThroughASymbolicLink) {
    const testsupport::TempDir elsewhere;
    const auto victim = elsewhere.write("victim", "mine\n");
    ASSERT_EQ(::symlink(victim.c_str(), folder_.file("log.txt").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.file("created").c_str(), folder_.file("errors.txt").c_str()), 0);

    engine::logRun("File Renamed: /a -> /b");
    engine::logError("Error 53 (File not found) x");

    EXPECT_EQ(testsupport::readAll(victim), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("created")));
    EXPECT_TRUE(engine::errorsLogged()) << "the flag does not depend on the line being written";
}

TEST_F(LogLinesTest, AFifoInPlaceOfALogDropsTheLineWithoutHanging) {
    const std::string fifo = folder_.file("errors.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(testsupport::returnsWithoutHangingOn(fifo, true, [] { engine::logError("x"); }));
    EXPECT_TRUE(engine::errorsLogged());
}

}  // namespace

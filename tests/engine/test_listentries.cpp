// Entries of the user's lists written on Windows, in Windows-1252 bytes: what they say, and how
// case conversion's exceptions and the batch replace find a name by either form of them, the
// bytes a name holds or the text the same entry has here, keeping the name's own encoding.
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "engine/lists.h"
#include "engine/transforms/caseconvert.h"
#include "engine/transforms/findreplace.h"
#include "platform/text/nativepath.h"

namespace {

// A name or entry as the program holds the bytes, and the bytes it goes back as.
QString held(const std::string& bytes) {
    return platform::fromNativePath(bytes);
}
std::string bytesOf(const QString& text) {
    return platform::nativePath(text);
}

TEST(ListEntryText, AnEntryThatIsNotUtf8SaysWhatItsBytesSayInWindows1252) {
    const struct {
        std::string entry;
        QString text;
    } cases[] = {
        {"caf\xe9", QString::fromUtf8("caf\xc3\xa9")},
        {"\x80 \x9f\xff", QString::fromUtf8("\xe2\x82\xac \xc5\xb8\xc3\xbf")},
        // One byte that is not UTF-8 makes the whole entry Windows-1252, as it was written.
        {"na\xefve \xc3\xa9", QString::fromUtf8("na\xc3\xafve \xc3\x83\xc2\xa9")},
        // Valid UTF-8 says itself, a character beyond the first plane included.
        {"caf\xc3\xa9 \xf0\x9f\x8e\xb5", QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xb5")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::listEntryText(held(c.entry)), c.text) << c.entry;
        EXPECT_EQ(engine::holdsRawBytes(held(c.entry)),
                  engine::listEntryText(held(c.entry)) != held(c.entry))
            << c.entry;
    }
}

// Upper-cased names, then the exceptions "caf\xE9" and "M\xFCller" from a Windows list: a name
// in UTF-8 gets the words in UTF-8, a name of Windows bytes gets them in those bytes.
TEST(ListEntryExceptions, AWordInWindows1252SpellsTheNameInEitherForm) {
    const QStringList exceptions{held("caf\xe9"), held("M\xfcller"), QStringLiteral("NASA")};
    engine::CaseOptions upper;
    upper.case1 = 1;
    upper.exceptionsEnabled = true;
    const struct {
        std::string name, expected;
    } cases[] = {
        {"caf\xc3\xa9 au lait.txt", "caf\xc3\xa9 AU LAIT.txt"},
        {"CAF\xc3\x89 cr\xc3\xa8me.txt", "caf\xc3\xa9 CR\xc3\x88ME.txt"},
        {"caf\xe9 noir.txt", "caf\xe9 NOIR.txt"},
        {"herr m\xc3\xbcller.txt", "HERR M\xc3\xbcller.txt"},
        {"herr m\xfcller.txt", "HERR M\xfcller.txt"},
        // Both forms in one name, each spelled in its own.
        {"caf\xe9-caf\xc3\xa9.txt", "caf\xe9-caf\xc3\xa9.txt"},
        {"cafe nasa.txt", "CAFE NASA.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(engine::convertCase(held(c.name), upper, exceptions)), c.expected)
            << c.name;
    }
}

TEST(ListEntryBatchReplace, AnItemInWindows1252FindsTheNameInEitherFormAndKeepsItsEncoding) {
    using Item = engine::BatchReplaceItem;
    const Item toTea{held("caf\xe9"), held("th\xe9"), 0, 0, 0, 0};
    const struct {
        const char* label;
        Item item;
        std::string source, expected;
    } cases[] = {
        {"UTF-8 name", toTea, "caf\xc3\xa9 au lait", "th\xc3\xa9 au lait"},
        {"UTF-8 name, other case", toTea, "CAF\xc3\x89 noir", "th\xc3\xa9 noir"},
        {"Windows bytes", toTea, "caf\xe9 noir", "th\xe9 noir"},
        {"UTF-8 text in a name with a stray byte", toTea, "caf\xc3\xa9 \xff", "th\xc3\xa9 \xff"},
        {"both forms in one name", toTea, "caf\xe9 caf\xc3\xa9", "th\xe9 th\xc3\xa9"},
        {"no match", toTea, "cafe", "cafe"},
        {"count spans both forms",
         {held("caf\xe9"), held("th\xe9"), 0, 0, 1, 0},
         "caf\xc3\xa9 caf\xe9",
         "th\xc3\xa9 caf\xe9"},
        {"case-sensitive",
         {held("caf\xe9"), held("th\xe9"), 1, 0, 0, 0},
         "CAF\xc3\x89",
         "CAF\xc3\x89"},
        {"swap in UTF-8",
         {held("caf\xe9"), "tea", 0, 1, 0, 0},
         "tea or caf\xc3\xa9",
         "caf\xc3\xa9 or tea"},
        // A name of raw bytes takes the entry's bytes where the text gives no other choice.
        {"swap in Windows bytes",
         {held("caf\xe9"), "tea", 0, 1, 0, 0},
         "tea or caf\xe9",
         "caf\xe9 or tea"},
        {"plain item", {"x", "y", 0, 0, 0, 0}, "caf\xe9 x", "caf\xe9 y"},
        // The byte E9 stands for itself as the unit U+DCE9, which is also the second half of
        // the envelope emoji (F0 9F 93 A9): the emoji stays whole.
        {"a byte never takes half an emoji",
         {held("\xe9"), "e", 0, 0, 0, 0},
         "\xf0\x9f\x93\xa9 \xe9.txt",
         "\xf0\x9f\x93\xa9 e.txt"},
        {"a byte never takes half an emoji, case-sensitive",
         {held("\xe9"), "e", 1, 0, 0, 0},
         "\xf0\x9f\x93\xa9\xe9",
         "\xf0\x9f\x93\xa9"
         "e"},
        {"a swap never takes half an emoji",
         {held("\xe9"), "e", 0, 1, 0, 0},
         "\xf0\x9f\x93\xa9 \xe9 e",
         "\xf0\x9f\x93\xa9 e \xe9"},
    };
    for (const auto& c : cases) {
        bool failed = true;
        EXPECT_EQ(bytesOf(engine::findReplace(held(c.source), c.item, &failed)), c.expected)
            << c.label;
        EXPECT_FALSE(failed) << c.label;
    }
}

}  // namespace

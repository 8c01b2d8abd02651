/*
 * Tests that NameScope cuts a file name at its last dot into the part a rename edits and the part
 * it keeps aside, and that it joins an edited part back onto the kept part. Each NameScope is
 * stateful: splitNamePart stores the kept part, and keptPart and joinNamePart then read what that
 * call left, until the next split replaces it. The file also checks how replaceForbiddenChars maps
 * characters and how splitExtension treats a leading dot under each LeadingDot rule.
 */
#include <gtest/gtest.h>

#include <QString>

#include "engine/namescope.h"

namespace {

// Whole edits the full name, NameOnly edits the text before the last dot, and ExtOnly edits the
// text after it.
enum Scope { Whole, NameOnly, ExtOnly };

engine::ScopeOptions options(Scope scope) {
    // The first flag is false only for ExtOnly and the second only for NameOnly, so Whole sets
    // both.
    return {scope != ExtOnly, scope != NameOnly};
}

// One row: the scope, the name to split, the part handed out for editing and the part expected to
// be kept aside.
struct SplitCase {
    Scope scope;
    QString name;
    QString part;
    QString kept;
};

TEST(NameScope, SplitsAtTheLastDot) {
    // clang-format off
    const SplitCase cases[] = {
        {Whole,    "archive.tar.gz", "archive.tar.gz", ""},
        {NameOnly, "archive.tar.gz", "archive.tar",    "gz"},
        {ExtOnly,  "archive.tar.gz", "gz",             "archive.tar"},
        {NameOnly, "a.b.c",          "a.b",            "c"},
        {NameOnly, "README",         "README",         ""},
        {ExtOnly,  "README",         "",               "README"},
        {NameOnly, ".profile",       ".profile",       ""},
        {ExtOnly,  ".profile",       "",               ".profile"},
        {NameOnly, "file.",          "file",           ""},
        {ExtOnly,  "file.",          "",               "file"},
        {NameOnly, "",               "",               ""},
    };
    // clang-format on
    for (const SplitCase& c : cases) {
        // A fresh scope per case, so no kept part from an earlier row leaks in.
        engine::NameScope scope(options(c.scope));
        // Streaming c.scope prints the enum as its number, 0, 1 or 2.
        EXPECT_EQ(scope.splitNamePart(c.name), c.part) << c.name.toStdString() << " " << c.scope;
        // keptPart returns what the split just stored; for "file." under NameOnly both the part
        // and the kept text lose the dot.
        EXPECT_EQ(scope.keptPart(), c.kept) << c.name.toStdString() << " " << c.scope;
    }
}

TEST(NameScope, JoinPutsBackExactlyOneDot) {
    // One row: the name first split, the edited part given back, and the full name join must
    // produce.
    struct JoinCase {
        Scope scope;
        QString name;
        QString newPart;
        QString joined;
    };
    // clang-format off
    const JoinCase cases[] = {
        {Whole,    "a.txt",   "b.doc", "b.doc"},
        {NameOnly, "a.txt",   "b",     "b.txt"},
        {ExtOnly,  "a.txt",   "md",    "a.md"},
        {NameOnly, "name.txt","",      "txt"},     // emptied part leaves the kept part alone
        {ExtOnly,  "a.txt",   "",      "a"},
        {ExtOnly,  "README",  "",      "README"},  // no extension: unchanged
        // A name that ends with its dot keeps it: the part before it is the name.
        {NameOnly, "file.",   "file",  "file."},
        {NameOnly, "file.",   "FILE",  "FILE."},
        {NameOnly, "file..",  "file.", "file.."},
        {NameOnly, "file.",   "",      ""},
        {ExtOnly,  "file.",   "",      "file."},
        {ExtOnly,  "file.",   "md",    "file.md"},
        {NameOnly, "README",  "READ",  "READ"},    // nothing kept: no dot added
    };
    // clang-format on
    for (const JoinCase& c : cases) {
        engine::NameScope scope(options(c.scope));
        // The split must come first because join combines its argument with the kept part stored
        // here; the returned part itself is not needed.
        scope.splitNamePart(c.name);
        EXPECT_EQ(scope.joinNamePart(c.newPart), c.joined) << c.name.toStdString();
    }
}

TEST(NameScope, SplitForgetsThePreviousKeptPart) {
    engine::NameScope scope(options(NameOnly));
    scope.splitNamePart("first.txt");
    // "second" has no dot, so this split leaves an empty kept part in place of "txt", and the join
    // adds neither ".txt" nor a dot.
    scope.splitNamePart("second");
    EXPECT_EQ(scope.joinNamePart("x"), QString("x"));
}

// Per the table, '/', '*', '\\', ':' and '|' become '-', '"' becomes two single quotes, '?' is
// removed, and '<' and '>' become '[' and ']'; tabs, spaces, dots and non-ASCII letters pass
// through.
TEST(ReplaceForbiddenChars, MapsEveryForbiddenCharacter) {
    const struct {
        QString in, out;
    } cases[] = {
        {"a/b*c\"d", "a-b-c''d"},
        {"why?not??", "whynot"},
        {"x<y>z|w", "x[y]z-w"},
        {"c:\\dir", "c--dir"},
        {"plain name.txt", "plain name.txt"},
        {"only the last one|", "only the last one-"},
        {"\"", "''"},
        {QStringLiteral("caf\u00e9 \u2192 ok"), QStringLiteral("caf\u00e9 \u2192 ok")},
        {"tab\tand trailing dot. ", "tab\tand trailing dot. "},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::replaceForbiddenChars(c.in), c.out) << c.in.toStdString();
    }
}

// The three rules of a leading only dot, each the rule of some operation; everything else is
// cut alike at the last dot.
TEST(SplitExtension, CutsAtTheLastDotByTheCallersLeadingDotRule) {
    using engine::LeadingDot;
    // fullName, name and extension are UTF-8 literals, converted to QString only when compared.
    const struct {
        const char* fullName;
        LeadingDot rule;
        const char* name;
        const char* extension;
        bool hasExtension;
    } cases[] = {
        {"photo.jpg", LeadingDot::Separates, "photo", "jpg", true},
        {"a.tar.gz", LeadingDot::IsExtension, "a.tar", "gz", true},
        {"a.tar.gz", LeadingDot::BelongsToName, "a.tar", "gz", true},
        {"readme", LeadingDot::Separates, "readme", "", false},
        {"readme", LeadingDot::IsExtension, "readme", "", false},
        {"name.", LeadingDot::Separates, "name", "", true},
        {"", LeadingDot::Separates, "", "", false},
        {".profile", LeadingDot::Separates, "", "profile", true},
        {".profile", LeadingDot::IsExtension, "", ".profile", true},
        {".profile", LeadingDot::BelongsToName, ".profile", "", false},
        {".a.b", LeadingDot::BelongsToName, ".a", "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullName);
        const engine::NameParts parts =
            engine::splitExtension(QString::fromUtf8(c.fullName), c.rule);
        EXPECT_EQ(parts.name, QString::fromUtf8(c.name));
        EXPECT_EQ(parts.extension, QString::fromUtf8(c.extension));
        // hasExtension is what tells "name." (true, with an empty extension) apart from "readme"
        // (false, also with an empty extension).
        EXPECT_EQ(parts.hasExtension, c.hasExtension);
    }
}

}  // namespace

// The rules that enable "Rename!", the naming mode each tab and option picks and the options
// snapshot, as functions of the mode tabs' inputs: tables of values, no window.
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/patterns/tokens.h"
#include "mainwindow/modes/modeinputs.h"
#include "mainwindow/modes/modetable.h"

namespace {

using mainwindow::ModeInputs;
using mainwindow::NumberInput;
using runs::NamingMode;

// One input named after its control and the value to give it: a text for a text box (a
// number box's repair keeps it), 0/1/2 for a check box, and any value for an option button
// (it is chosen and the others of its group are not).
using Input = std::pair<const char*, const char*>;

using Setter = std::function<void(ModeInputs&, const QString&)>;

// Builds once, on the first call, a table from control name to a setter that writes that control's
// value into a ModeInputs; later calls return the same table. The four helper lambdas turn a
// pointer to a ModeInputs member into such a setter.
const std::map<std::string, Setter>& setters() {
    // A text box keeps the given string exactly, spaces included, so " x" stays " x" and an empty
    // value stays empty.
    const auto text = [](QString ModeInputs::*field) {
        return [field](ModeInputs& in, const QString& value) { in.*field = value; };
    };
    // Fills both values of the NumberInput with the same text, as the rule above says: the number
    // box's repair keeps what was typed, so "00" stays "00" and "x" stays "x".
    const auto number = [](NumberInput ModeInputs::*field) {
        return [field](ModeInputs& in, const QString& value) { in.*field = {value, value}; };
    };
    // QString::toInt gives 0 for text it cannot read, so "1" gives 1, "2" (grey) gives 2, and an
    // empty value gives 0.
    const auto check = [](int ModeInputs::*field) {
        return [field](ModeInputs& in, const QString& value) { in.*field = value.toInt(); };
    };
    // An option button of a group of two: chosen, its partner not.
    const auto option = [](bool ModeInputs::*chosen, bool ModeInputs::*partner) {
        // The value is ignored: naming an option button in a case is enough to choose it.
        return [chosen, partner](ModeInputs& in, const QString&) {
            in.*chosen = true;
            // A null partner is allowed and only sets the chosen flag.
            if (partner) {
                in.*partner = false;
            }
        };
    };
    // The static is filled once by this immediately called lambda. The lambda captures the helper
    // lambdas by reference, which is sound because it runs and returns before they go out of
    // scope.
    static const std::map<std::string, Setter> map = [&] {
        // A case may only name controls that are listed here or added by the loops below; any
        // other name fails the lookup in inputsOf.
        std::map<std::string, Setter> m{
            {"chkProcessFilename", check(&ModeInputs::processFilename)},
            {"chkProcessFileExt", check(&ModeInputs::processFileExt)},
            {"optReplaceSingle", option(&ModeInputs::replaceSingle, &ModeInputs::replaceBatch)},
            {"optReplaceBatch", option(&ModeInputs::replaceBatch, &ModeInputs::replaceSingle)},
            {"txtFind", text(&ModeInputs::find)},
            {"txtReplace", text(&ModeInputs::replace)},
            {"chkCaseSensitive", check(&ModeInputs::caseSensitive)},
            {"chkReplaceMode", check(&ModeInputs::swapMode)},
            {"txtReplaceStart", number(&ModeInputs::replaceStart)},
            {"txtReplaceCount", number(&ModeInputs::replaceCount)},
            {"optAttrib_Attributes",
             option(&ModeInputs::attribAttributes, &ModeInputs::attribDate)},
            {"optAttrib_Date", option(&ModeInputs::attribDate, &ModeInputs::attribAttributes)},
            {"optAdd", option(&ModeInputs::add, &ModeInputs::crop)},
            {"optCrop", option(&ModeInputs::crop, &ModeInputs::add)},
            {"txtAdd", text(&ModeInputs::addText)},
            {"txtAddPos", number(&ModeInputs::addPos)},
            {"optAddBeginning", [](ModeInputs& in, const QString&) { in.addFromEnd = false; }},
            {"optAddEnding", [](ModeInputs& in, const QString&) { in.addFromEnd = true; }},
            {"txtCropPos", number(&ModeInputs::cropPos)},
            {"txtCropNumber", number(&ModeInputs::cropNumber)},
            {"optCropBeginning", [](ModeInputs& in, const QString&) { in.cropFromEnd = false; }},
            {"optCropEnding", [](ModeInputs& in, const QString&) { in.cropFromEnd = true; }},
            {"chkEnumTab_Enum", option(&ModeInputs::enumNumbering, &ModeInputs::enumNormalize)},
            {"chkEnumTab_Normalize",
             option(&ModeInputs::enumNormalize, &ModeInputs::enumNumbering)},
            {"txtEnumFormat", text(&ModeInputs::enumFormat)},
            {"txtEnumStart", number(&ModeInputs::enumStart)},
            {"txtEnumStep", number(&ModeInputs::enumStep)},
            {"txtEnumZeros", number(&ModeInputs::enumZeros)},
            {"txtNormalize", number(&ModeInputs::normalizeWidth)},
            {"chkFormatTab_Format", option(&ModeInputs::formatFormat, &ModeInputs::formatDetect)},
            {"chkFormatTab_Detect", option(&ModeInputs::formatDetect, &ModeInputs::formatFormat)},
            {"txtFormat", text(&ModeInputs::format)},
            {"txtFormatParts", text(&ModeInputs::formatParts)},
            {"txtMp3Format", text(&ModeInputs::mp3Format)},
        };
        // The mode option boxes, each by its row.
        for (const mainwindow::ModeOptionBox& box : mainwindow::modeOptionBoxes()) {
            // The name is copied into a QString here so that each setter keys the boxes map by it;
            // operator[] replaces any setter listed above under the same name.
            const QString name = QString::fromLatin1(box.name);
            // Stores the box's state as a number, so "0", "1" and "2" keep their meaning and
            // unreadable text gives 0.
            m[box.name] = [name](ModeInputs& in, const QString& value) {
                in.boxes[name] = value.toInt();
            };
        }
        // The four attribute boxes fill attributes[0] to attributes[3] in this order: R, H, S,
        // then A.
        const char* attributes[] = {"chkR", "chkH", "chkS", "chkA"};
        for (size_t i = 0; i < 4; ++i) {
            // The index is captured by value, so each setter keeps its own slot after the loop
            // ends.
            m[attributes[i]] = [i](ModeInputs& in, const QString& value) {
                in.attributes[i] = value.toInt();
            };
        }
        // Each of the seven Case1 option buttons chooses its own index, so "Case1_3" sets case1 to
        // 3 whatever value the case gives.
        for (int i = 0; i < 7; ++i) {
            m["Case1_" + std::to_string(i)] = [i](ModeInputs& in, const QString&) { in.case1 = i; };
        }
        // The second group has six buttons, "Case2_0" to "Case2_5"; "Case2_6" has no setter.
        for (int i = 0; i < 6; ++i) {
            m["Case2_" + std::to_string(i)] = [i](ModeInputs& in, const QString&) { in.case2 = i; };
        }
        // The finished map is moved out into the static, so the table is built only once.
        return m;
    }();
    return map;
}

// Applies the inputs in the order given, on a copy of the starting inputs. Later setters overwrite
// earlier ones: {"optAdd"} then {"optCrop"} ends with crop true and add false. Passing earlier
// inputs as the start lets a test change only some of them.
ModeInputs inputsOf(const std::vector<Input>& inputs, ModeInputs in = {}) {
    for (const auto& [name, value] : inputs) {
        const auto setter = setters().find(name);
        // An unknown name is reported together with the name, and the remaining inputs are still
        // applied. The guard below keeps the end iterator from being called.
        EXPECT_NE(setter, setters().end()) << name;
        if (setter != setters().end()) {
            // The values are written as UTF-8 literals and pass to the setter as QString.
            setter->second(in, QString::fromUtf8(value));
        }
    }
    return in;
}

// Looks up the mode tab by its key and asks whether its rule blocks "Rename!". An unknown key
// fails an expectation and counts as not blocking.
bool blocks(const char* tabKey, const ModeInputs& inputs) {
    const mainwindow::ModeTab* tab = mainwindow::modeTab(QString::fromLatin1(tabKey));
    EXPECT_NE(tab, nullptr) << tabKey;
    // The null check stops the call on a tab that was not found.
    return tab && tab->blocks(inputs);
}

// Each case starts from default inputs and sets only the controls it names. So a rule must accept
// or refuse on those controls alone, with the rest at their defaults.
TEST(ModeRulesTest, EachTabsRuleEnablesOrDisablesRename) {
    // The "what" field names the case in the failure output, because several cases share a tab.
    const struct {
        const char* what;
        const char* tab;
        std::vector<Input> inputs;
        bool enabled;
    } cases[] = {
        // Replace, single: an empty find text, or a replace text equal to it.
        {"find differs",
         "Replace",
         {{"optReplaceSingle", ""}, {"txtFind", "a"}, {"txtReplace", "b"}},
         true},
        {"empty find",
         "Replace",
         {{"optReplaceSingle", ""}, {"txtFind", ""}, {"txtReplace", "x"}},
         false},
        {"same text",
         "Replace",
         {{"optReplaceSingle", ""},
          {"txtFind", "abc"},
          {"txtReplace", "abc"},
          {"chkCaseSensitive", "1"}},
         false},
        {"case only, insensitive",
         "Replace",
         {{"optReplaceSingle", ""},
          {"txtFind", "abc"},
          {"txtReplace", "ABC"},
          {"chkCaseSensitive", "0"}},
         false},
        {"case only, sensitive",
         "Replace",
         {{"optReplaceSingle", ""},
          {"txtFind", "abc"},
          {"txtReplace", "ABC"},
          {"chkCaseSensitive", "1"}},
         true},
        {"blank find is text",
         "Replace",
         {{"optReplaceSingle", ""}, {"txtFind", " "}, {"txtReplace", ""}},
         true},
        {"batch ignores the single inputs",
         "Replace",
         {{"optReplaceBatch", ""}, {"txtFind", ""}},
         true},
        // Case: "No Change" twice, unless exceptions are used.
        {"no change twice",
         "Case",
         {{"Case1_0", ""}, {"Case2_0", ""}, {"chkExceptionsEnabled", "0"}},
         false},
        {"no change with exceptions",
         "Case",
         {{"Case1_0", ""}, {"Case2_0", ""}, {"chkExceptionsEnabled", "1"}},
         true},
        {"extension changes",
         "Case",
         {{"Case1_0", ""}, {"Case2_1", ""}, {"chkExceptionsEnabled", "0"}},
         true},
        {"name changes",
         "Case",
         {{"Case1_3", ""}, {"Case2_0", ""}, {"chkExceptionsEnabled", "0"}},
         true},
        // Attributes and dates: something must change.
        {"all attributes grey",
         "Attrib",
         {{"optAttrib_Attributes", ""}, {"chkR", "2"}, {"chkH", "2"}, {"chkS", "2"}, {"chkA", "2"}},
         false},
        {"one attribute cleared",
         "Attrib",
         {{"optAttrib_Attributes", ""}, {"chkR", "0"}, {"chkH", "2"}, {"chkS", "2"}, {"chkA", "2"}},
         true},
        {"one attribute set",
         "Attrib",
         {{"optAttrib_Attributes", ""}, {"chkR", "2"}, {"chkH", "2"}, {"chkS", "2"}, {"chkA", "1"}},
         true},
        {"no time chosen",
         "Attrib",
         {{"optAttrib_Date", ""},
          {"chkR", "0"},
          {"chkDateCreated", "0"},
          {"chkDateAccessed", "0"},
          {"chkDateModified", "0"}},
         false},
        {"modified time",
         "Attrib",
         {{"optAttrib_Date", ""},
          {"chkR", "2"},
          {"chkDateCreated", "0"},
          {"chkDateAccessed", "0"},
          {"chkDateModified", "1"}},
         true},
        // Add: a text and a position not below 0 (the position's leading number counts).
        {"add", "AddCrop", {{"optAdd", ""}, {"txtAdd", "x"}, {"txtAddPos", "0"}}, true},
        {"add nothing", "AddCrop", {{"optAdd", ""}, {"txtAdd", ""}, {"txtAddPos", "0"}}, false},
        {"add without position",
         "AddCrop",
         {{"optAdd", ""}, {"txtAdd", "x"}, {"txtAddPos", ""}},
         false},
        // Crop: a number other than 0 and a position not below 0.
        {"crop", "AddCrop", {{"optCrop", ""}, {"txtCropNumber", "2"}, {"txtCropPos", "0"}}, true},
        {"crop zero",
         "AddCrop",
         {{"optCrop", ""}, {"txtCropNumber", "0"}, {"txtCropPos", "0"}},
         false},
        {"crop zero written long",
         "AddCrop",
         {{"optCrop", ""}, {"txtCropNumber", "00"}, {"txtCropPos", "1"}},
         false},
        {"crop no number",
         "AddCrop",
         {{"optCrop", ""}, {"txtCropNumber", ""}, {"txtCropPos", "0"}},
         false},
        {"crop without position",
         "AddCrop",
         {{"optCrop", ""}, {"txtCropNumber", "1"}, {"txtCropPos", ""}},
         false},
        {"crop ignores the add inputs",
         "AddCrop",
         {{"optCrop", ""}, {"txtAdd", ""}, {"txtCropNumber", "1"}, {"txtCropPos", "3"}},
         true},
        // Mp3: a pattern with at least one tag token, in any letter case.
        {"tag tokens in lower case", "Mp3", {{"txtMp3Format", "<artist> - <title>"}}, true},
        {"one late token", "Mp3", {{"txtMp3Format", "x<bpm>"}}, true},
        {"no pattern", "Mp3", {{"txtMp3Format", ""}}, false},
        {"literal pattern", "Mp3", {{"txtMp3Format", "song"}}, false},
        {"near token", "Mp3", {{"txtMp3Format", "<ARTISTS>"}}, false},
        // Format: a named token, or a part marker both patterns hold; parts defined once only
        // and never "<%0>".
        {"name token, lower case",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<name>"}, {"txtFormatParts", ""}},
         true},
        {"no pattern",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", ""}, {"txtFormatParts", ""}},
         false},
        {"literal only",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "photo"}, {"txtFormatParts", ""}},
         false},
        {"unknown word",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<NAMES>"}, {"txtFormatParts", ""}},
         false},
        {"parts used",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<%1>-<%2>"}, {"txtFormatParts", "<%2> <%1>"}},
         true},
        {"part not defined",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<%3>"}, {"txtFormatParts", "<%1> <%2>"}},
         false},
        {"part defined twice",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<%1>-<%2>"}, {"txtFormatParts", "<%1> <%1>"}},
         false},
        {"unused part defined twice",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<%1>"}, {"txtFormatParts", "<%1> <%2>-<%2>"}},
         false},
        {"token with unused parts defined twice",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<NAME>"}, {"txtFormatParts", "<%2>-<%2>"}},
         true},
        {"part zero",
         "Format",
         {{"chkFormatTab_Format", ""}, {"txtFormat", "<NAME>"}, {"txtFormatParts", "<%0>"}},
         false},
        {"detection needs nothing",
         "Format",
         // The pattern box chooses "Format Filename" when written, so it comes first.
         {{"txtFormat", ""}, {"chkFormatTab_Detect", ""}},
         true},
        // Enumeration: the pattern holds "<ENUM>"; start, step >= 1 and a zero width that
        // is a whole number other than 0.
        {"enumerate",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<enum>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", "3"}},
         true},
        {"no enum token",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "file"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", "3"}},
         false},
        {"no start",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", ""},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", "3"}},
         false},
        {"step 0",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "0"},
          {"txtEnumZeros", "3"}},
         false},
        {"no step",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", ""},
          {"txtEnumZeros", "3"}},
         false},
        {"zero width with auto",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", "0"},
          {"chkEnumAutoZeros", "1"}},
         false},
        {"no width",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", ""}},
         false},
        {"pasted width",
         "Enum",
         {{"chkEnumTab_Enum", ""},
          {"txtEnumFormat", "<ENUM>"},
          {"txtEnumStart", "1"},
          {"txtEnumStep", "1"},
          {"txtEnumZeros", "x"}},
         false},
        {"normalize",
         "Enum",
         // The pattern box chooses numbering when written, so it comes first.
         {{"txtEnumFormat", ""}, {"chkEnumTab_Normalize", ""}, {"txtNormalize", "3"}},
         true},
        {"normalize without width",
         "Enum",
         {{"chkEnumTab_Normalize", ""}, {"txtNormalize", ""}},
         false},
        // Space: at least one trimming.
        {"no trimming",
         "misc",
         {{"chkSpaceBeginning", "0"}, {"chkSpaceEnd", "0"}, {"chkSpaceShrink", "0"}},
         false},
        {"shrink only",
         "misc",
         {{"chkSpaceBeginning", "0"}, {"chkSpaceEnd", "0"}, {"chkSpaceShrink", "1"}},
         true},
    };
    // A tab is enabled exactly when its rule does not block. The case's label goes with any
    // mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(!blocks(c.tab, inputsOf(c.inputs)), c.enabled) << c.what;
    }
}

// The token in lower case, and each spelling with one "s" or "k" written as the long s (U+017F)
// or the Kelvin sign (U+212A), which Unicode case folding takes for those letters but the
// expansions copy as literal text.
std::pair<QString, QStringList> spellings(const char* token) {
    // The lower-cased token is the spelling that must be accepted. Each lookalike swaps exactly
    // one "s" or "k" and leaves every other character alone.
    const QString lower = QString::fromLatin1(token).toLower();
    QStringList lookalikes;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        // Only these two letters have the lookalikes named above. A token without them, such as
        // "<enum>", gives no lookalike at all.
        if (lower[i] == u's' || lower[i] == u'k') {
            QString lookalike = lower;
            // One variant per position: "<artist>" has one "s", so it gives one variant, with
            // U+017F in that place.
            lookalike[i] = lower[i] == u's' ? QChar(0x017F) : QChar(0x212A);
            lookalikes << lookalike;
        }
    }
    // The pair holds the accepted spelling first and the list of spellings that must be refused
    // second.
    return {lower, lookalikes};
}

// For each token that has a value, the lower-case spelling must let the tab run, and each
// lookalike must block it. The other inputs are set once so that only the pattern decides.
TEST(ModeRulesTest, TokensCountOnlyInTheSpellingsTheirExpansionExpands) {
    // Empty parts plus the Format option mean that the pattern alone decides whether the tab
    // blocks.
    ModeInputs format = inputsOf({{"chkFormatTab_Format", ""}, {"txtFormatParts", ""}});
    // The Mp3 tab is checked with default inputs, because its rule shown above looks only at the
    // pattern.
    ModeInputs mp3;
    // A valid start, step and width, so that only the enumeration pattern decides.
    ModeInputs numbering = inputsOf({{"chkEnumTab_Enum", ""},
                                     {"txtEnumStart", "1"},
                                     {"txtEnumStep", "1"},
                                     {"txtEnumZeros", "3"}});
    // Counts the lookalikes tried, so that the final check can tell the loops really ran.
    int lookalikes = 0;
    // Each call overwrites the whole pattern, so a token from an earlier call never stays in the
    // inputs of a later one.
    const auto check = [&](const char* tab, ModeInputs& in, QString ModeInputs::*pattern,
                           const char* token) {
        const auto [lower, others] = spellings(token);
        // The "a " prefix puts literal text before the token, so the token is found inside a
        // longer pattern.
        in.*pattern = QStringLiteral("a ") + lower;
        EXPECT_FALSE(blocks(tab, in)) << tab << " " << token;
        for (const QString& other : others) {
            in.*pattern = QStringLiteral("a ") + other;
            EXPECT_TRUE(blocks(tab, in)) << tab << " " << other.toStdString();
            ++lookalikes;
        }
    };
    // Only tokens in the Value role are checked; tokens in other roles are skipped.
    for (const auto& token : engine::formatTokens()) {
        if (token.role == engine::TokenRole::Value) {
            check("Format", format, &ModeInputs::format, token.token);
        }
    }
    for (const auto& token : engine::mp3Tokens()) {
        if (token.role == engine::TokenRole::Value) {
            check("Mp3", mp3, &ModeInputs::mp3Format, token.token);
        }
    }
    // "<ENUM>" has no "s" or "k", so this call checks only that the lower-case spelling is
    // accepted.
    check("Enum", numbering, &ModeInputs::enumFormat, "<ENUM>");
    // Requires more than 20 lookalikes in all. An empty token table, or a role filter that drops
    // most tokens, then fails here.
    EXPECT_GT(lookalikes, 20);
}

// The tab key and its option pick the naming mode. The mode alone decides whether a run walks into
// directories. With default inputs, the Enum tab gives Normalize and the Format tab gives Format.
TEST(ModeRulesTest, TabAndOptionPickTheMode) {
    const struct {
        const char* tab;
        std::vector<Input> inputs;
        NamingMode mode;
        bool walksDirs;
    } cases[] = {
        {"Replace", {{"optReplaceSingle", ""}}, NamingMode::Replace, true},
        {"Replace", {{"optReplaceBatch", ""}}, NamingMode::BatchReplace, true},
        {"Case", {}, NamingMode::Case, true},
        {"AddCrop", {}, NamingMode::AddCrop, true},
        {"Mp3", {}, NamingMode::Mp3, false},
        {"Enum", {{"chkEnumTab_Enum", ""}}, NamingMode::Enum, true},
        {"Enum", {}, NamingMode::Normalize, true},
        {"Format", {{"chkFormatTab_Detect", ""}}, NamingMode::DetectType, false},
        {"Format", {}, NamingMode::Format, true},
        {"misc", {}, NamingMode::Misc, true},
        {"Attrib", {}, NamingMode::None, true},
        {"replace", {}, NamingMode::None, true},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the tab key to every failure in this pass of the loop.
        SCOPED_TRACE(c.tab);
        const NamingMode mode =
            mainwindow::namingMode(QString::fromLatin1(c.tab), inputsOf(c.inputs));
        EXPECT_EQ(mode, c.mode);
        // Mp3 and DetectType are the only modes here that do not walk directories; even None,
        // given for Attrib and for the lower-case key "replace", walks them.
        EXPECT_EQ(runs::modeWalksDirectories(mode), c.walksDirs);
    }
}

// The options snapshot copies the scope and Replace settings. The numeric boxes become numbers:
// txtReplaceStart "3" gives start 3, and "0" gives count 0.
TEST(ModeRulesTest, SnapshotTakesScopeAndReplaceOptionsFromTheInputs) {
    const ModeInputs inputs = inputsOf({{"chkProcessFilename", "1"},
                                        {"chkProcessFileExt", "0"},
                                        {"txtFind", "a b"},
                                        {"txtReplace", ""},
                                        {"chkCaseSensitive", "1"},
                                        {"chkReplaceMode", "1"},
                                        {"txtReplaceStart", "3"},
                                        {"txtReplaceCount", "0"}});
    // The mode is passed in on its own, next to the inputs, rather than taken from them.
    const engine::Options options = mainwindow::modeOptions(inputs, NamingMode::Replace);
    EXPECT_TRUE(options.scope.processFilename);
    EXPECT_FALSE(options.scope.processFileExt);
    EXPECT_EQ(options.replace.find, QStringLiteral("a b"));
    // An empty replace text comes through as an empty string.
    EXPECT_EQ(options.replace.replace, QString());
    EXPECT_EQ(options.replace.caseSensitive, 1);
    EXPECT_EQ(options.replace.swapMode, 1);
    EXPECT_EQ(options.replace.start, 3);
    EXPECT_EQ(options.replace.count, 0);
}

// The Case, Add/Crop and Space settings are all taken, even though the mode is Case. The Add/Crop
// positions stay as text ("12", "3", "4"), unlike the Replace numbers.
TEST(ModeRulesTest, SnapshotTakesCaseAddCropAndSpaceOptionsFromTheInputs) {
    ModeInputs inputs = inputsOf({{"Case1_6", ""},
                                  {"Case2_5", ""},
                                  {"chkExceptionsEnabled", "1"},
                                  {"txtAdd", " x"},
                                  {"txtAddPos", "12"},
                                  {"optAddEnding", ""},
                                  {"optCrop", ""},
                                  {"txtCropPos", "3"},
                                  {"txtCropNumber", "4"},
                                  {"optCropEnding", ""},
                                  {"chkSpaceBeginning", "1"},
                                  {"chkSpaceEnd", "0"},
                                  {"chkSpaceShrink", "1"}});
    engine::Options options = mainwindow::modeOptions(inputs, NamingMode::Case);
    EXPECT_EQ(options.caseOptions.case1, 6);
    EXPECT_EQ(options.caseOptions.case2, 5);
    EXPECT_TRUE(options.caseOptions.exceptionsEnabled);
    // optCrop came after the txtAdd inputs and chose Crop, so crop is true while the add text is
    // still kept.
    EXPECT_TRUE(options.addCrop.crop);
    EXPECT_EQ(options.addCrop.add, QStringLiteral(" x"));
    EXPECT_EQ(options.addCrop.addPos, QStringLiteral("12"));
    EXPECT_TRUE(options.addCrop.addFromEnd);
    EXPECT_EQ(options.addCrop.cropPos, QStringLiteral("3"));
    EXPECT_EQ(options.addCrop.cropNumber, QStringLiteral("4"));
    EXPECT_TRUE(options.addCrop.cropFromEnd);
    // Each space check box is read as a flag: "1" gives true and "0" gives false.
    EXPECT_TRUE(options.space.removeLeading);
    EXPECT_FALSE(options.space.removeTrailing);
    EXPECT_TRUE(options.space.shrink);

    // Builds on the earlier inputs: optAdd clears crop, and optAddBeginning clears addFromEnd. The
    // case boxes move to 3 and 1, and all other inputs stay as they were.
    inputs = inputsOf({{"Case1_3", ""}, {"Case2_1", ""}, {"optAdd", ""}, {"optAddBeginning", ""}},
                      inputs);
    options = mainwindow::modeOptions(inputs, NamingMode::Case);
    EXPECT_EQ(options.caseOptions.case1, 3);
    EXPECT_EQ(options.caseOptions.case2, 1);
    EXPECT_FALSE(options.addCrop.crop);
    EXPECT_FALSE(options.addCrop.addFromEnd);
}

// The flag is set only when the mode is Format and the Format option of the tab is chosen.
// DetectType, Replace, or Format without the option all leave it false.
TEST(ModeRulesTest, OnlyTheFormatOptionOfTheFormatTabMarksTheFormatSelected) {
    const struct {
        NamingMode mode;
        std::vector<Input> inputs;
        bool selected;
    } cases[] = {
        {NamingMode::Format, {{"chkFormatTab_Format", ""}}, true},
        {NamingMode::Format, {}, false},
        {NamingMode::DetectType, {{"chkFormatTab_Format", ""}}, false},
        {NamingMode::Replace, {{"chkFormatTab_Format", ""}}, false},
    };
    for (const auto& c : cases) {
        // Only the format flag of the snapshot is checked here.
        EXPECT_EQ(mainwindow::modeOptions(inputsOf(c.inputs), c.mode).format.formatFilenameSelected,
                  c.selected);
    }
}

// Tab positions count from 1, and 0 means no tab has that key. So each mode word's tab must sit at
// modeTabs()[position - 1].
TEST(ModeRulesTest, EveryModeWordNamesATabInItsStripPosition) {
    for (const mainwindow::ModeWord& word : mainwindow::modeWords()) {
        const int position = mainwindow::modeTabPosition(QLatin1String(word.tab));
        // An ASSERT, because position - 1 would index out of range when the position is 0.
        ASSERT_GT(position, 0) << word.word;
        EXPECT_STREQ(mainwindow::modeTabs()[static_cast<size_t>(position - 1)].key, word.tab)
            << word.word;
    }
    // "Replace" is first in the strip and "Format" eighth.
    EXPECT_EQ(mainwindow::modeTabPosition(QStringLiteral("Replace")), 1);
    EXPECT_EQ(mainwindow::modeTabPosition(QStringLiteral("Format")), 8);
    // The test expects the lookup to match the case of the key exactly, so "replace" finds no tab.
    EXPECT_EQ(mainwindow::modeTabPosition(QStringLiteral("replace")), 0);
}

}  // namespace

// The table of the settings keys, which the loader and the saver both read.
#include <gtest/gtest.h>

#include "tests/settings/loadertest.h"

namespace loadertests {
namespace {

// The table is data the saver reuses, so its rows must be complete and consistent.
TEST(KeyTableTest, RowsAreUniqueWellFormedAndHaveLoadableDefaults) {
    // The test reads the one table that findKey and keysSavedIn both draw on, so each row can be
    // checked against the two lookups.
    const QList<settings::KeyDef>& keys = settings::settingsKeys();
    // Every row has its place in a save.
    qsizetype saved = 0;
    // The counts of the three stretches must add up to the table size: a row left out of every
    // stretch makes the sum fall short, and a row listed twice makes it too large.
    for (const auto stretch : {settings::SaveStretch::First, settings::SaveStretch::Second,
                               settings::SaveStretch::Last}) {
        saved += settings::keysSavedIn(stretch).size();
    }
    EXPECT_EQ(saved, keys.size());
    QSet<QString> names;
    for (const settings::KeyDef& key : keys) {
        SCOPED_TRACE(key.name.toStdString());
        // A repeated name would leave findKey able to return only one of its rows, so the set
        // reports the second occurrence.
        EXPECT_FALSE(names.contains(key.name));
        names.insert(key.name);
        // Comparing addresses passes only when findKey returns this exact element of the table.
        EXPECT_EQ(settings::findKey(key.name), &key);
        const auto& target = key.target;
        // Only a Fixed default carries text to parse; keys with any other rule are checked against
        // "0".
        const QString text = key.fallback.rule == settings::KeyDefault::Rule::Fixed
                                 ? key.fallback.text
                                 : QStringLiteral("0");
        switch (key.kind) {
            case KeyKind::Check01:
            case KeyKind::Check012:
                EXPECT_TRUE(std::holds_alternative<settings::Control>(target));
                // Both check kinds keep their value as a 16-bit number, so the default has to
                // convert with toInt16.
                EXPECT_TRUE(settings::toInt16(text).has_value());
                break;
            case KeyKind::Integer16:
                EXPECT_TRUE(std::holds_alternative<qint16 ProgramSettings::*>(target) ||
                            std::holds_alternative<settings::ColumnWidth>(target));
                EXPECT_TRUE(settings::toInt16(text).has_value());
                break;
            case KeyKind::Long32:
                EXPECT_TRUE(std::holds_alternative<qint32 ProgramSettings::*>(target));
                EXPECT_TRUE(settings::toInt32(text).has_value());
                break;
            case KeyKind::Boolean:
                // A Boolean key that is not loaded only drives a control, while a loaded one
                // writes a bool member and needs a default that toBoolean accepts.
                if (key.load == settings::LoadRule::NotLoaded) {
                    EXPECT_TRUE(std::holds_alternative<settings::Control>(target));
                } else {
                    EXPECT_TRUE(std::holds_alternative<bool ProgramSettings::*>(target));
                    EXPECT_TRUE(settings::toBoolean(text).has_value());
                }
                break;
            case KeyKind::Option: {
                const auto* group = std::get_if<settings::OptionGroup>(&target);
                ASSERT_NE(group, nullptr);
                const auto index = settings::toInt16(text);
                ASSERT_TRUE(index.has_value());
                // The default index picks a button of its group, so it must stay below the button
                // count; with three buttons, 2 passes and 3 fails.
                EXPECT_LT(*index, group->buttons.size());
                break;
            }
            case KeyKind::Tab:
                EXPECT_TRUE(std::holds_alternative<settings::ModeTabs>(target));
                break;
            case KeyKind::Text:
                EXPECT_TRUE(std::holds_alternative<settings::Control>(target) ||
                            std::holds_alternative<QString ProgramSettings::*>(target) ||
                            std::holds_alternative<settings::PathHistory>(target));
                break;
            case KeyKind::Date:
            case KeyKind::Time:
                EXPECT_TRUE(std::holds_alternative<settings::Control>(target));
                break;
        }
    }
    // History keys are built from their index rather than stored as rows, so findKey has no row
    // for them and returns null.
    EXPECT_EQ(settings::pathHistoryKey(0), "pathHistory0");
    EXPECT_EQ(settings::pathHistoryKey(31), "pathHistory31");
    EXPECT_EQ(settings::findKey("pathHistory0"), nullptr);
}

}  // namespace
}  // namespace loadertests

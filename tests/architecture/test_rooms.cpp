// The rooms of the main window: each sub-folder of mainwindow/ holds one concern, and a room
// includes only itself and the rooms below it. So the small widgets know nothing of the window's
// tables, the dialogs nothing of the controllers, and no controller reaches the window that owns
// it (frmmain.h): the window alone, at the top, knows them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/architecture/sourcetree.h"
#include "tests/support/tempdir.h"

namespace {

// The rooms from the bottom up; a room may include itself and every room before it. A file
// belongs to the room with the longest folder that holds it (dialogs/settings/ is a corner of
// dialogs/); the window is the top of mainwindow/ itself.
const std::vector<std::string_view> kRooms = {
    "mainwindow/widgets/",   // small widgets and keys
    "mainwindow/controls/",  // typed controls, their tables, inputs by name, the window's state
    "mainwindow/dialogs/",   // the dialogs, each given the parts it uses
    "mainwindow/sources/",   // Directory and the switch between the two sources
    "mainwindow/modes/",     // mode tabs, their inputs and rules, the option panels
    "mainwindow/commands/",  // runs, list commands, menus, keys, closing, Free Select's commands
    "mainwindow/",           // the window: frmmain, its build, applying settings, main
};

const std::string kRoot = QUENZA_SOURCE_DIR;

// The place of a path's room in kRooms, or nothing for a path outside the window.
std::optional<std::size_t> roomOf(std::string_view path) {
    std::optional<std::size_t> best;
    for (std::size_t room = 0; room < kRooms.size(); ++room) {
        if (path.starts_with(kRooms[room]) &&
            (!best || kRooms[room].size() > kRooms[*best].size())) {
            best = room;
        }
    }
    return best;
}

// Why `file` may not include `include` (as written, with its quotes), or nothing when it may.
// Includes from outside the window, or of files outside it, are the layer rules' business.
std::optional<std::string> violation(std::string_view file, std::string_view include) {
    const std::optional<std::size_t> from = roomOf(file);
    const std::string_view header = include.substr(1, include.size() - 2);
    const std::optional<std::size_t> to = roomOf(header);
    if (!from || !to || *to <= *from) {
        return std::nullopt;
    }
    return "includes " + std::string(include) + " of " + std::string(kRooms[*to]) + ", above " +
           std::string(kRooms[*from]);
}

TEST(RoomRules, TellAllowedFromForbiddenIncludes) {
    struct Case {
        std::string_view file;
        std::string_view include;
        bool allowed;
    };
    const Case cases[] = {
        // A room includes itself and what lies below it.
        {"mainwindow/widgets/tabstripaccessible.cpp", R"("mainwindow/widgets/widgetvalues.h")",
         true},
        {"mainwindow/controls/controls.h", R"("mainwindow/widgets/tabstrip.h")", true},
        {"mainwindow/modes/modepanels.cpp", R"("mainwindow/sources/sourceswitch.h")", true},
        {"mainwindow/modes/optionpanels.cpp", R"("mainwindow/dialogs/batchreplaceitem.h")", true},
        {"mainwindow/commands/freeselect.cpp", R"("mainwindow/modes/modepanels.h")", true},
        {"mainwindow/dialogs/settings/settingsdialog.cpp", R"("mainwindow/dialogs/about.h")", true},
        {"mainwindow/dialogs/settings/settingsdialog.cpp", R"("mainwindow/controls/numberbox.h")",
         true},
        // The window knows every room.
        {"mainwindow/frmmain.cpp", R"("mainwindow/commands/runcontroller.h")", true},
        {"mainwindow/windowbuild.cpp", R"("mainwindow/widgets/datebox.h")", true},
        {"mainwindow/main.cpp", R"("mainwindow/frmmain.h")", true},
        // Never up: the widgets know no table or controller, no part knows the window.
        {"mainwindow/widgets/tabstrip.cpp", R"("mainwindow/controls/controls.h")", false},
        {"mainwindow/widgets/datebox.cpp", R"("mainwindow/commands/runcontroller.h")", false},
        {"mainwindow/controls/controls.cpp", R"("mainwindow/dialogs/about.h")", false},
        {"mainwindow/dialogs/getposition.cpp", R"("mainwindow/sources/sourceswitch.h")", false},
        {"mainwindow/dialogs/settings/settingsdialog.cpp", R"("mainwindow/modes/modetable.h")",
         false},
        {"mainwindow/sources/foldersource.cpp", R"("mainwindow/modes/modepanels.h")", false},
        {"mainwindow/modes/modepanels.cpp", R"("mainwindow/commands/freeselect.h")", false},
        {"mainwindow/commands/runcontroller.cpp", R"("mainwindow/frmmain.h")", false},
        {"mainwindow/widgets/gaplabel.h", R"("mainwindow/frmmain.h")", false},
        // Outside the window the layer rules decide; its tests may include any room.
        {"tests/mainwindow/commands/test_runs.cpp", R"("mainwindow/frmmain.h")", true},
        {"mainwindow/commands/runcontroller.cpp", R"("runs/driver/driver.h")", true},
        {"mainwindow/widgets/tabstrip.cpp", "<QTabBar>", true},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> why = violation(c.file, c.include);
        EXPECT_EQ(!why.has_value(), c.allowed)
            << c.file << " including " << c.include << ": " << why.value_or("allowed");
    }
}

TEST(Rooms, EveryRoomHoldsFilesAndTheTopHoldsTheWindowAlone) {
    const std::vector<std::string> files = architecture::sourceFilesUnder(kRoot, "mainwindow");
    ASSERT_FALSE(files.empty()) << "no sources found below " << kRoot;
    std::map<std::size_t, int> filesPerRoom;
    for (const std::string& file : files) {
        const std::size_t room = *roomOf(file);
        ++filesPerRoom[room];
        // A file at the top that is not the window itself belongs to a room.
        if (kRooms[room] == "mainwindow/" && file != "mainwindow/frmmain.h") {
            const auto includes =
                architecture::includesOf(testsupport::readAll(kRoot + "/" + file));
            EXPECT_TRUE(std::any_of(
                includes.begin(), includes.end(),
                [](const auto& include) { return include.written == R"("mainwindow/frmmain.h")"; }))
                << file
                << " lies at the top of mainwindow/ but is no part of the window: "
                   "give it the room of its concern";
        }
    }
    for (std::size_t room = 0; room < kRooms.size(); ++room) {
        // A room without files is a folder that moved away from its rule.
        EXPECT_GT(filesPerRoom[room], 0) << kRooms[room] << " holds no source file";
    }
}

TEST(Rooms, EveryFileOfTheWindowIncludesOnlyItsRoomAndTheRoomsBelow) {
    const std::vector<std::string> files = architecture::sourceFilesUnder(kRoot, "mainwindow");
    ASSERT_FALSE(files.empty()) << "no sources found below " << kRoot;
    architecture::expectOnlyAllowedIncludes(kRoot, files, violation);
}

}  // namespace

// The lists the settings dialog edits: their rows reaching the lists, the label and the files,
// a list refused at start never written over, the buttons that open the dialog and the editors,
// and the batch list's columns.
#include <gtest/gtest.h>

#include "tests/mainwindow/dialogs/settingsdialogtest.h"

namespace settingsdialogtests {
namespace {

// ---- The lists ----

TEST_F(SettingsDialogTest, TheEditorsRowsReachTheListsTheLabelAndTheFiles) {
    using Item = engine::BatchReplaceItem;
    const QList<QList<Item>> batches = {
        {},
        {Item{"a", "b", 1, 0, 2, 3}},
        {Item{"a", "b", 1, 0, 2, 3}, Item{"old", "", 0, 1, 0, 0}},
    };
    const QStringList captions = {"0 items in batch replace list...",
                                  "1 item in batch replace list...",
                                  "2 items in batch replace list..."};
    for (qsizetype n = 0; n < batches.size(); ++n) {
        // Each round starts without the lists the one before saved.
        QFile::remove(platform::programFolder() + "exceptions.txt");
        QFile::remove(platform::programFolder() + "replace.txt");
        const auto window = open();
        const QStringList words = n == 0 ? QStringList() : QStringList{"IBM", "McDonald"};
        withDialog(
            *window,
            [&](FrmSettings& dialog) {
                dialog.exceptionsEditor().load(words);
                dialog.batchReplaceEditor().load(batches[n]);
                pressOk(dialog);
            },
            window->ui().cmdReplaceEdit);
        // With no word the list keeps its one empty entry.
        const QStringList expectedWords = words.isEmpty() ? QStringList{QString()} : words;
        EXPECT_EQ(window->lists().exceptionsList, expectedWords) << n;
        EXPECT_EQ(window->lists().batchReplaceList, batches[n]) << n;
        EXPECT_EQ(window->ui().lblBatchReplace->text(), captions[n]) << n;

        settings::ErrorMemory errors;
        const QString program = platform::programFolder();
        EXPECT_EQ(settings::readBatchReplace(program, errors), batches[n]) << n;
        EXPECT_EQ(settings::readExceptions(program, errors), expectedWords) << n;
    }
}

// A list the start refused (here: larger than any list) is not the user's wish for an empty
// list, and its file holds what the program never saw: "Ok" leaves it alone, and so does an edit
// of the list the dialog showed empty, which a box says was not saved.
TEST_F(SettingsDialogTest, AListRefusedAtStartIsNeverWrittenOver) {
    std::string bigExceptions;
    std::string bigReplace;
    while (bigReplace.size() <= (5u << 20)) {
        bigReplace += "find/replace/0/0/0/0\r\n";
    }
    while (bigExceptions.size() <= (5u << 20)) {
        bigExceptions += "Word\r\n";
    }
    sandbox.program().write("exceptions.txt", bigExceptions);
    sandbox.program().write("replace.txt", bigReplace);
    const std::string exceptionsFile = sandbox.program().file("exceptions.txt");
    const std::string replaceFile = sandbox.program().file("replace.txt");
    auto window = open();
    const auto unsavedBoxes = [&] {
        return std::count_if(messages.shown.cbegin(), messages.shown.cend(), [](const auto& box) {
            return box.text.contains(QStringLiteral("could not be saved")) &&
                   box.text.contains(QStringLiteral("exceptions.txt\" could not be read"));
        });
    };

    applyInDialog(*window, [](FrmSettings&) {});
    EXPECT_TRUE(testsupport::readAll(exceptionsFile) == bigExceptions);
    EXPECT_TRUE(testsupport::readAll(replaceFile) == bigReplace);
    EXPECT_EQ(unsavedBoxes(), 0);

    applyInDialog(*window, [](FrmSettings& dialog) { dialog.exceptionsEditor().load({"IBM"}); });
    EXPECT_TRUE(testsupport::readAll(exceptionsFile) == bigExceptions);
    EXPECT_TRUE(testsupport::readAll(replaceFile) == bigReplace);
    EXPECT_EQ(unsavedBoxes(), 1);
    // The edit stays in use while the program runs.
    EXPECT_EQ(window->lists().exceptionsList, QStringList{"IBM"});

    // Closing saves too, and leaves both files as they are.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(testsupport::readAll(exceptionsFile) == bigExceptions);
    EXPECT_TRUE(testsupport::readAll(replaceFile) == bigReplace);
}

// ---- The openers ----

TEST_F(SettingsDialogTest, TheSettingsButtonWaitsForStartUpAndMarksAPreviewAfterwards) {
    auto early = load();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    early->ui().cmdSettings->click();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    early.reset();

    const auto window = open();
    window->state().stopPreview();
    window->setPanelText(QStringLiteral("selected"), QString());
    withDialog(*window, [](FrmSettings& dialog) { dialog.reject(); });
    EXPECT_TRUE(window->state().previewPending);
    EXPECT_EQ(window->panelText(QStringLiteral("selected")), QStringLiteral("0 items selected..."));

    // The list buttons run nothing afterwards.
    for (QAbstractButton* opener : std::initializer_list<QAbstractButton*>{
             window->ui().cmdExceptionsEdit, window->ui().cmdReplaceEdit}) {
        window->state().stopPreview();
        withDialog(
            *window, [](FrmSettings& dialog) { dialog.reject(); }, opener);
        EXPECT_FALSE(window->state().previewPending);
    }
}

TEST_F(SettingsDialogTest, EditingEitherListThroughItsTabButtonPreviewsAgain) {
    // The Case tab lower-cases with exceptions; a word added to them changes what a run does.
    dir.write("IBM_PC_History.TXT");
    sandbox.program().write("replace.txt", "x/y/0/0/0/0\r\nq/z/0/0/0/0\r\n");
    const auto window = open({{"tabStrip", "2"},
                              {"Case1", "2"},
                              {"exceptionsEnabled", "1"},
                              {"chkRealtimePreview", "1"}});
    platform::ListView* list = window->ui().lwDirectory;
    const auto previewOf = [&](const QString& name) {
        window->modePanels().tmrPreviewTimer();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->text(row) == name) {
                return list->text(row, 1);
            }
        }
        return QStringLiteral("(no row)");
    };
    const QString name = QStringLiteral("IBM_PC_History.TXT");
    ASSERT_EQ(previewOf(name), QStringLiteral("ibm_pc_history.txt"));

    messages.inputs.push_back(QStringLiteral("IBM"));
    withDialog(
        *window,
        [](FrmSettings& dialog) {
            dialog.control<QPushButton>(QStringLiteral("cmdExceptionsAdd"))->click();
            pressOk(dialog);
        },
        window->ui().cmdExceptionsEdit);
    EXPECT_TRUE(window->state().previewPending);
    EXPECT_EQ(previewOf(name), QStringLiteral("IBM_pc_history.txt"));

    // Moving a batch row changes what a run does as well; "Ok" with the lists unchanged
    // leaves the preview as it was.
    for (const bool move : {false, true}) {
        window->state().stopPreview();
        withDialog(
            *window,
            [move](FrmSettings& dialog) {
                auto* rows = dialog.control<ListView>(QStringLiteral("lwBatchReplace"));
                ASSERT_EQ(rows->rowCount(), 2);
                if (move) {
                    rows->selectRow(1);
                    rows->setCurrentRow(1);
                    dialog.control<QPushButton>(QStringLiteral("cmdBatchReplaceUp"))->click();
                }
                pressOk(dialog);
            },
            window->ui().cmdReplaceEdit);
        EXPECT_EQ(window->state().previewPending, move);
    }
}

TEST_F(SettingsDialogTest, TheBatchListShowsAllSixColumnsWithWholeHeaders) {
    const auto window = open();
    withDialog(*window, [](FrmSettings& dialog) {
        dialog.selectTab(QStringLiteral("batchreplace"));
        auto* list = dialog.control<ListView>(QStringLiteral("lwBatchReplace"));
        auto* report = list->findChild<QTreeView*>();
        ASSERT_NE(report, nullptr);
        QApplication::processEvents();
        int right = 0;
        for (int column = 0; column < list->columnCount(); ++column) {
            right += report->columnWidth(column);
            EXPECT_GE(report->columnWidth(column),
                      report->header()->fontMetrics().horizontalAdvance(list->columnText(column)))
                << list->columnText(column).toStdString();
        }
        EXPECT_LE(right, report->viewport()->width());
        dialog.reject();
    });
}

}  // namespace
}  // namespace settingsdialogtests

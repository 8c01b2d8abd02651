// The two list editors of the settings dialog on standalone widgets (the exceptions list box,
// the batch replace list view and its item dialog), and the Replace tab's button that adds
// the single replacement to the batch list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>

#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/dialogs/settings/batchreplaceeditor.h"
#include "mainwindow/dialogs/settings/exceptionseditor.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/listview/listview.h"
#include "settings/errormemory.h"
#include "settings/external/textlists.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using engine::BatchReplaceItem;
using mainwindow::BatchReplaceEditor;
using mainwindow::BatchReplaceItemDialog;
using mainwindow::ExceptionsEditor;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;
using testsupport::FakeMessages;

// Expected title of every prompt and confirmation these editors show; the tests compare it with
// the titles recorded by the fake message objects.
const QString kTitle = QStringLiteral("Quenza Renamer");
// Expected prompt of the exceptions Add box; only the first recorded prompt is compared with it,
// since every Add in that test asks the same question.
const QString kAddPrompt =
    QStringLiteral("Enter a word that should always be spelled with the casing you type here:");

// Records the text each input box starts with, besides answering like FakeMessages.
class RecordingMessages : public FakeMessages {
public:
    // One entry per inputBox call, in call order, so first() and last() give the starting text of
    // the first and latest prompt.
    QStringList initials;
    QStringList titles;
    // Records, then passes the call on to FakeMessages, so the queued answers in inputs and its
    // prompts list behave exactly as for an unrecorded fake.
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& initial) override {
        initials << initial;
        titles << title;
        return FakeMessages::inputBox(prompt, title, initial);
    }
};

// Both events go through sendEvent, so the target has handled press and release before this
// returns and no event loop has to run.
void sendKey(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Each character arrives as a key event with key code 0 and the character as its text, so a line
// edit takes it as typed input, through its validator and length limit, unlike setText.
void type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        sendKey(target, 0, QString(c));
    }
}

// Press, release, double click and release at one point, as a real double click arrives.
void doubleClick(QWidget* viewport, const QPoint& at) {
    // The same point serves every event; the global position is derived from the viewport so hit
    // testing in the view agrees with the local one.
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Only the release events carry no held button; press and double click report the left
        // button as down, as they would from a real mouse.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// ---- Exceptions editor ----

class ExceptionsEditorTest : public ::testing::Test {
protected:
    // The widgets are children of host, which deletes them; the editor is declared last, so it is
    // built after the controls it is given and destroyed before host deletes them.
    ExceptionsEditorTest()
        : list(new QListWidget(&host)),
          add(new QPushButton(QStringLiteral("Add"), &host)),
          edit(new QPushButton(QStringLiteral("Edit"), &host)),
          remove(new QPushButton(QStringLiteral("Delete"), &host)),
          editor(list, add, edit, remove) {}

    // Reads through the editor rather than the widget, so every check sees what the editor would
    // hand back for saving.
    QStringList words() const { return editor.items(); }
    // Only sets the current row; the editor's commands read this row as the selection, as the edit
    // and delete tests show.
    void select(int row) { list->setCurrentRow(row); }

    // Declared first so it exists before the editor and outlives it.
    RecordingMessages messages;
    QWidget host;
    QListWidget* list;
    QPushButton* add;
    QPushButton* edit;
    QPushButton* remove;
    ExceptionsEditor editor;
};

// load skips empty strings, but items() reports every row of the widget, so an empty row added
// behind the editor's back is returned too.
TEST_F(ExceptionsEditorTest, LoadLeavesOutEmptyEntriesAndItemsKeepEveryItem) {
    editor.load({QString(), QStringLiteral("McDonald"), QString(), QStringLiteral("iPod")});
    EXPECT_EQ(words(), QStringList({"McDonald", "iPod"}));
    list->addItem(QString());
    EXPECT_EQ(words(), QStringList({"McDonald", "iPod", ""}));
}

// Each case starts from the single row "first" and answers one Add prompt. A worked trace: " ? "
// is trimmed to "?", which is not empty, so the word is accepted; the removal then leaves an empty
// string, and that empty row is appended. "   " trims to nothing and is refused before any
// removal.
TEST_F(ExceptionsEditorTest, AddTrimsBlanksAndRemovesTheNineCharacters) {
    const struct {
        std::optional<QString> entered;
        // When set, the row expected after "first"; the expected list is built from it at run
        // time.
        std::optional<QString> appended;  // nothing: the list stays as it was
    } cases[] = {
        {QStringLiteral("  McDonald  "), QStringLiteral("McDonald")},
        {QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {QStringLiteral("Jean-Luc"), QStringLiteral("Jean-Luc")},
        {QStringLiteral("AC/DC:Live"), QStringLiteral("ACDCLive")},
        {QStringLiteral("a/b*c\"d\\e?f:g<h>i|j"), QStringLiteral("abcdefghij")},
        {QStringLiteral(" inner  blanks "), QStringLiteral("inner  blanks")},
        {QStringLiteral("\tTab\t"), QStringLiteral("\tTab\t")},  // only blanks are trimmed
        {QStringLiteral("???"), QString()},  // the emptiness test comes before the removal
        // The word as exceptions.txt gives it back: one line, no blank at either end.
        {QStringLiteral("Mc\nDonald"), QStringLiteral("McDonald")},
        {QStringLiteral("iPod\r\n"), QStringLiteral("iPod")},
        {QStringLiteral("\r"), QString()},
        {QStringLiteral("AC/ DC ?"), QStringLiteral("AC DC")},
        {QStringLiteral(" ? "), QString()},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},  // Cancel
    };
    for (const auto& entry : cases) {
        // Clearing first makes each case begin from exactly one row, whatever load does with rows
        // already present.
        list->clear();
        editor.load({QStringLiteral("first")});
        // One answer per click; a Cancel answer is queued as nullopt.
        messages.inputs.push_back(entry.entered);
        add->click();
        QStringList expected{QStringLiteral("first")};
        if (entry.appended) {
            expected << *entry.appended;
        }
        EXPECT_EQ(words(), expected)
            << entry.entered.value_or(QStringLiteral("<cancel>")).toStdString();
    }
    // Every click asks once, also those that end with no row added, so the prompt count equals the
    // number of cases.
    EXPECT_EQ(messages.prompts.size(), std::size(cases));
    EXPECT_EQ(messages.prompts.first(), kAddPrompt);
    EXPECT_EQ(messages.titles.first(), kTitle);
    // The Add box opens blank, unlike Edit, which opens on the selected word.
    EXPECT_EQ(messages.initials.first(), QString());
}

// A word already in the list is appended again, and the current and selected row stay on the first
// row rather than moving to the new one.
TEST_F(ExceptionsEditorTest, AddAppendsDuplicatesAndKeepsTheSelection) {
    editor.load({QStringLiteral("iPod"), QStringLiteral("McDonald")});
    select(0);
    messages.inputs.push_back(QStringLiteral("iPod"));
    add->click();
    EXPECT_EQ(words(), QStringList({"iPod", "McDonald", "iPod"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_FALSE(list->item(2)->isSelected());
}

// Each case edits the middle of three rows. Unlike Add, an entry made only of removed characters
// still replaces the word, leaving an empty row in place; blanks or Cancel leave the row
// untouched.
TEST_F(ExceptionsEditorTest, EditReplacesTheSelectedWordInPlace) {
    const struct {
        std::optional<QString> entered;
        QString result;
    } cases[] = {
        {QStringLiteral("  MacDonald "), QStringLiteral("MacDonald")},
        {QStringLiteral("Mc/Donald"), QStringLiteral("McDonald")},
        {QStringLiteral("Mac\r\nDonald"), QStringLiteral("MacDonald")},
        {QStringLiteral("::"), QString()},                    // made only of removed characters
        {QStringLiteral("   "), QStringLiteral("McDonald")},  // blanks: unchanged
        {std::nullopt, QStringLiteral("McDonald")},           // Cancel: unchanged
    };
    for (const auto& entry : cases) {
        list->clear();
        editor.load({QStringLiteral("iPod"), QStringLiteral("McDonald"), QStringLiteral("NASA")});
        select(1);
        messages.inputs.push_back(entry.entered);
        edit->click();
        EXPECT_EQ(words(), QStringList({"iPod", entry.result, "NASA"}))
            << entry.entered.value_or(QStringLiteral("<cancel>")).toStdString();
    }
    // Checked on the last prompt only; every case asks the same question, starting from the middle
    // word.
    EXPECT_EQ(messages.prompts.last(), QStringLiteral("Edit Exception:"));
    EXPECT_EQ(messages.titles.last(), kTitle);
    EXPECT_EQ(messages.initials.last(), QStringLiteral("McDonald"));
}

// Runs once on an empty list and once on a list with a row but no selection, through both the
// buttons and the click handlers called directly.
TEST_F(ExceptionsEditorTest, EditDeleteAndDoubleClickWithoutSelectionAskNothing) {
    for (const bool empty : {true, false}) {
        list->clear();
        if (!empty) {
            editor.load({QStringLiteral("iPod")});
            list->clearSelection();
        }
        edit->click();
        remove->click();
        editor.cmdExceptionsEditClick();
        editor.cmdExceptionsDelClick();
        EXPECT_TRUE(messages.prompts.isEmpty()) << empty;
        // Delete asks for confirmation when a row is selected; here nothing is shown at all, so
        // the command stops before asking.
        EXPECT_TRUE(messages.shown.isEmpty()) << empty;
        EXPECT_EQ(list->count(), empty ? 0 : 1);
    }
}

// The window is shown and events processed so the list has real geometry; without it
// visualItemRect would give no usable point for the click.
TEST_F(ExceptionsEditorTest, DoubleClickOnAWordEditsIt) {
    editor.load({QStringLiteral("iPod"), QStringLiteral("NASA")});
    host.resize(300, 300);
    list->setGeometry(0, 0, 200, 200);
    host.show();
    QApplication::processEvents();
    messages.inputs.push_back(QStringLiteral("Nasa"));
    // The click lands in the centre of the second row, so that row's word is the one edited.
    doubleClick(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(messages.prompts, QStringList({"Edit Exception:"}));
    EXPECT_EQ(words(), QStringList({"iPod", "Nasa"}));
}

// The first click is answered No and must leave both rows; the confirmation names the selected
// word and uses a question icon with Yes and No buttons.
TEST_F(ExceptionsEditorTest, DeleteAsksAndRemovesOnlyOnYes) {
    editor.load({QStringLiteral("iPod"), QStringLiteral("McDonald")});
    select(1);
    messages.answers.push_back(MessageResult::No);
    remove->click();
    EXPECT_EQ(words(), QStringList({"iPod", "McDonald"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Are you sure you want to delete the exception 'McDonald'?"));
    EXPECT_EQ(messages.shown[0].title, kTitle);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);

    // A second answer is queued for the second click; the same selection is still in place, so the
    // second row goes.
    messages.answers.push_back(MessageResult::Yes);
    remove->click();
    EXPECT_EQ(words(), QStringList({"iPod"}));
}

// A word from a list written on Windows ("caf" and the Windows-1252 byte E9) shows what it
// says; it stays the entry with its own bytes while it shows that, and becomes the new text
// once it is edited into another.
TEST_F(ExceptionsEditorTest, AWordInWindows1252ShowsItsTextAndKeepsItsBytesUntilEdited) {
    // The entry is built from the single-byte spelling through the native path conversion, while
    // text is the readable form the widget is expected to show.
    const QString entry = platform::fromNativePath("caf\xe9");
    const QString text = QString::fromUtf8("caf\xc3\xa9");
    editor.load({entry, QStringLiteral("IBM")});
    EXPECT_EQ(list->item(0)->text(), text);
    EXPECT_EQ(words(), QStringList({entry, "IBM"}));

    select(0);
    // Answering with the very text the box opened on counts as no change: the row keeps the entry
    // as loaded, not the displayed text.
    messages.inputs.push_back(text);
    edit->click();
    EXPECT_EQ(messages.initials.last(), text);
    EXPECT_EQ(words(), QStringList({entry, "IBM"}));
    // A different word replaces the entry, and from then on items() returns the new text.
    messages.inputs.push_back(QString::fromUtf8("Caf\xc3\xa9"));
    edit->click();
    EXPECT_EQ(words(), QStringList({QString::fromUtf8("Caf\xc3\xa9"), "IBM"}));
}

// ---- Batch replace list editor ----

BatchReplaceItem item(const char* find, const char* replace, int caseSensitive = 0,
                      int swapMode = 0, int start = 0, int count = 0) {
    // Builds an item with its numeric fields narrowed to qint16; the default zeros match a freshly
    // opened Add dialog: both boxes unticked, Start and Count 0.
    BatchReplaceItem made;
    made.find = QString::fromUtf8(find);
    made.replace = QString::fromUtf8(replace);
    made.caseSensitive = static_cast<qint16>(caseSensitive);
    made.swapMode = static_cast<qint16>(swapMode);
    made.start = static_cast<qint16>(start);
    made.count = static_cast<qint16>(count);
    return made;
}

class BatchReplaceEditorTest : public ::testing::Test {
public:
    // All controls are children of host; the editor receives them as one braced list in this
    // order, with host as its parent.
    BatchReplaceEditorTest()
        : list(new platform::ListView(&host)),
          add(new QPushButton(QStringLiteral("Add"), &host)),
          edit(new QPushButton(QStringLiteral("Edit"), &host)),
          remove(new QPushButton(QStringLiteral("Delete"), &host)),
          up(new QPushButton(&host)),
          down(new QPushButton(&host)),
          editor({list, add, edit, remove, up, down}, &host) {
        // Gives the list a visible area, so rows have a place to lay out in.
        host.resize(400, 300);
        list->setGeometry(0, 40, 380, 250);
    }

    // Columns are read in the header order checked below: Find, Replace, Case, Swap, Start, Count.
    QStringList cells(int row) const {
        QStringList texts;
        for (int column = 0; column < 6; ++column) {
            texts << list->text(row, column);
        }
        return texts;
    }
    // Collects the one-argument text of each row, which the tests compare with the find texts.
    QStringList finds() const {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row) {
            texts << list->text(row);
        }
        return texts;
    }
    void loadAbc() { editor.load({item("A", "a"), item("B", "b"), item("C", "c")}); }
    // The selection is cleared first so exactly one row ends up selected, and the current row is
    // made to agree with it.
    void selectOnly(int row) {
        list->clearSelection();
        list->selectRow(row);
        list->setCurrentRow(row);
    }

    // Runs `open` and, once the item dialog is up, `inside` on it. The dialog must close by
    // `inside`'s doing; otherwise it is cancelled and `closedByItself` turns false. Returns
    // whether a dialog opened.
    bool withItemDialog(const std::function<void()>& open,
                        const std::function<void(BatchReplaceItemDialog&)>& inside) {
        // The single-shot timer is started before open() because a modal dialog blocks in its own
        // event loop; the zero-delay timeout fires inside that loop. If open() shows no dialog, no
        // loop runs, the local timer is destroyed unfired and false is returned.
        bool opened = false;
        // Reset on each call so a cancel recorded by an earlier call does not leak into this one.
        closedByItself = true;
        QTimer timer;
        timer.setSingleShot(true);
        // The lambda captures locals by reference; that holds because the timer can only fire
        // while open() is still running inside this function.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<BatchReplaceItemDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            opened = true;
            inside(*dialog);
            // Still visible after inside: the reject is posted with the dialog as context, so it
            // runs after this slot returns and is dropped if the dialog is gone by then.
            if (dialog->isVisible()) {
                closedByItself = false;
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        });
        timer.start(0);
        open();
        return opened;
    }

    FakeMessages messages;
    QWidget host;
    platform::ListView* list;
    QPushButton* add;
    QPushButton* edit;
    QPushButton* remove;
    QPushButton* up;
    QPushButton* down;
    BatchReplaceEditor editor;
    // Starts true so a check that follows no dialog at all does not fail.
    bool closedByItself = true;
};

// The widths are required to be above zero so every column is visible. An item with an empty find
// gets no row and is left out of items(); flags show as "x" or empty, and the Start and Count
// cells hold the numbers.
TEST_F(BatchReplaceEditorTest, ShowsOneRowPerItemWithAFindText) {
    EXPECT_EQ(list->columnCount(), 6);
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column) {
        headers << list->columnText(column);
        EXPECT_GT(list->columnWidth(column), 0) << column;
    }
    EXPECT_EQ(headers, QStringList({"Find", "Replace", "Case", "Swap", "Start", "Count"}));

    // The middle item has an empty find, so three items give two rows.
    editor.load({item("ae", "\xC3\xA4", 1, 0, 2, 5), item("", "gone"), item("x", "", 0, 1, 0, 0)});
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(cells(0), QStringList({"ae", "\xC3\xA4", "x", "", "2", "5"}));  // start before count
    EXPECT_EQ(cells(1), QStringList({"x", "", "", "x", "0", "0"}));
    EXPECT_EQ(editor.items(), QList<BatchReplaceItem>(
                                  {item("ae", "\xC3\xA4", 1, 0, 2, 5), item("x", "", 0, 1, 0, 0)}));
}

// Only a Case cell of exactly "x" ticks the flag. The Start cell is read by its digits: "012"
// gives 12, an empty or non-numeric cell gives 0, and "5000" is held at 999.
TEST_F(BatchReplaceEditorTest, ItemsReadTheMarksAndNumbersOfTheCells) {
    const struct {
        const char* caseCell;
        const char* startCell;
        int caseSensitive;
        int start;
    } cases[] = {
        {"x", "7", 1, 7}, {"X", "012", 0, 12}, {" x", "999", 0, 999},
        {"1", "", 0, 0},  {"xx", "abc", 0, 0}, {"", "5000", 0, 999},
    };
    for (const auto& entry : cases) {
        editor.load({item("f", "r")});
        // Column 2 is Case and column 4 is Start, the order shown by cells().
        list->setText(0, 2, QString::fromLatin1(entry.caseCell));
        list->setText(0, 4, QString::fromLatin1(entry.startCell));
        const QList<BatchReplaceItem> items = editor.items();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].caseSensitive, entry.caseSensitive) << entry.caseCell;
        EXPECT_EQ(items[0].start, entry.start) << entry.startCell;
    }
    // An empty load leaves no rows, so items() is empty.
    editor.load({});
    EXPECT_TRUE(editor.items().isEmpty());
}

// OK needs a non-empty find (a lone blank counts) and no "/" in either text; a find beginning with
// "#" is refused while "#" elsewhere, as in "a#1", is taken. A backslash is taken too.
TEST_F(BatchReplaceEditorTest, AddDialogEnablesOkOnlyForAFindTextTheListCanKeep) {
    const bool opened = withItemDialog(
        [&] { add->click(); },
        [](BatchReplaceItemDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Batch Replace Item"));
            EXPECT_EQ(dialog.focusWidget(), dialog.txtFind());
            EXPECT_FALSE(dialog.cmdOK()->isEnabled());
            EXPECT_EQ(dialog.txtReplaceStart()->text(), "0");
            EXPECT_EQ(dialog.txtReplaceCount()->text(), "0");
            EXPECT_FALSE(dialog.chkCaseSensitive()->isChecked());
            EXPECT_FALSE(dialog.chkReplaceMode()->isChecked());

            // Enter does nothing while "OK" is off.
            sendKey(dialog.txtFind(), Qt::Key_Return);
            // The dialog stays open, so Enter does not accept while OK is disabled.
            EXPECT_TRUE(dialog.isVisible());

            const struct {
                const char* find;
                const char* replace;
                bool enabled;
            } cases[] = {
                {"a", "", true},    {"", "", false},     {"", "b", false},  {" ", "", true},
                {"a/b", "", false}, {"a", "b/c", false}, {"#1", "", false}, {"a#1", "No.", true},
                {"a", "#", true},   {"a\\b", "", true},  {"a", "b", true},
            };
            for (const auto& entry : cases) {
                dialog.txtFind()->setText(QString::fromLatin1(entry.find));
                dialog.txtReplace()->setText(QString::fromLatin1(entry.replace));
                EXPECT_EQ(dialog.cmdOK()->isEnabled(), entry.enabled)
                    << entry.find << " / " << entry.replace;
            }
            // After the last case the find is "a" with the cursor at its end, so the typed slash
            // makes it "a/" and disables OK, which then gives a tool tip.
            type(dialog.txtFind(), QStringLiteral("/"));
            EXPECT_FALSE(dialog.cmdOK()->isEnabled());
            EXPECT_FALSE(dialog.cmdOK()->toolTip().isEmpty());

            // Escape closes the dialog by itself, so closedByItself stays true, and a cancelled
            // Add writes no row.
            sendKey(&dialog, Qt::Key_Escape);
        });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(list->rowCount(), 0);
}

// The new row goes to the end while the selection stays on the first row; the texts are kept as
// typed, and only the ticked Swap box shows an "x".
TEST_F(BatchReplaceEditorTest, AddDialogOkAppendsTheRowAsTyped) {
    loadAbc();
    selectOnly(0);
    const bool opened =
        withItemDialog([&] { add->click(); },
                       [](BatchReplaceItemDialog& dialog) {
                           // Typed rather than set, so the blanks pass through the same path as a
                           // user's keys.
                           type(dialog.txtFind(), QStringLiteral(" ae "));
                           dialog.txtReplace()->setText(QString::fromUtf8("\xC3\xA4"));
                           dialog.chkReplaceMode()->setChecked(true);
                           dialog.txtReplaceStart()->setText(QStringLiteral("3"));
                           dialog.txtReplaceCount()->setText(QStringLiteral("12"));
                           dialog.cmdOK()->click();
                       });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(finds(), QStringList({"A", "B", "C", " ae "}));  // not trimmed
    EXPECT_EQ(cells(3), QStringList({" ae ", "\xC3\xA4", "", "x", "3", "12"}));
    EXPECT_EQ(list->selectedRows(), QList<int>({0}));
}

TEST_F(BatchReplaceEditorTest, NumberBoxesTakeDigitsOnlyAndAreRepaired) {
    withItemDialog([&] { add->click(); },
                   [](BatchReplaceItemDialog& dialog) {
                       QLineEdit* start = dialog.txtReplaceStart();
                       start->setFocus(Qt::TabFocusReason);
                       QApplication::processEvents();
                       EXPECT_EQ(start->selectedText(), "0");  // taking the focus selects all
                       // Only the digits 1, 2, 3 and 4 are accepted, and the three-character limit
                       // refuses the 4, which leaves "123".
                       type(start, QStringLiteral("a1-b2.x34"));
                       EXPECT_EQ(start->text(),
                                 "123");  // letters dropped, at most three characters
                       // A pasted sign goes as a typed one does, and the digits after it stay.
                       start->clear();
                       QApplication::clipboard()->setText(QStringLiteral("-420"));
                       start->paste();
                       EXPECT_EQ(start->text(), "420");
                       start->clear();
                       dialog.txtReplace()->setFocus(Qt::TabFocusReason);
                       QApplication::processEvents();
                       // Moving the focus away from an empty number box puts 0 back into it.
                       EXPECT_EQ(start->text(), "0");  // left empty
                       // Closed directly, so closedByItself is not checked for this first dialog.
                       dialog.reject();
                   });

    // Enter while a box is empty: "OK" repairs it before the row is written.
    using Box = QLineEdit* (BatchReplaceItemDialog::*)() const;
    for (const Box box :
         {&BatchReplaceItemDialog::txtReplaceStart, &BatchReplaceItemDialog::txtReplaceCount}) {
        // Cleared each round, so the new item is always row 0.
        list->clear();
        withItemDialog([&] { add->click(); },
                       [box](BatchReplaceItemDialog& dialog) {
                           dialog.txtFind()->setText(QStringLiteral("f"));
                           QLineEdit* number = (dialog.*box)();
                           number->setFocus(Qt::TabFocusReason);
                           QApplication::processEvents();
                           number->clear();
                           // Enter closes the dialog by itself, and both number cells read 0 after
                           // it.
                           sendKey(number, Qt::Key_Return);
                       });
        EXPECT_TRUE(closedByItself);
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(cells(0), QStringList({"f", "", "", "", "0", "0"}));
    }
}

// The dialog opens on row 1's values with the find text selected; OK writes the changes back into
// the same row without moving the others.
TEST_F(BatchReplaceEditorTest, EditOpensOnTheSelectedRowAndWritesItBack) {
    editor.load({item("A", "a"), item("B", "b", 1, 1, 4, 7), item("C", "c")});
    selectOnly(1);
    bool opened = withItemDialog([&] { edit->click(); },
                                 [](BatchReplaceItemDialog& dialog) {
                                     EXPECT_EQ(dialog.windowTitle(),
                                               QStringLiteral("Edit Batch Replace Item"));
                                     EXPECT_EQ(dialog.txtFind()->text(), "B");
                                     EXPECT_EQ(dialog.txtFind()->selectedText(), "B");
                                     EXPECT_EQ(dialog.txtReplace()->text(), "b");
                                     EXPECT_TRUE(dialog.chkCaseSensitive()->isChecked());
                                     EXPECT_TRUE(dialog.chkReplaceMode()->isChecked());
                                     EXPECT_EQ(dialog.txtReplaceStart()->text(), "4");
                                     EXPECT_EQ(dialog.txtReplaceCount()->text(), "7");
                                     EXPECT_TRUE(dialog.cmdOK()->isEnabled());
                                     dialog.chkCaseSensitive()->setChecked(false);
                                     dialog.txtReplace()->setText(QStringLiteral("bee"));
                                     dialog.cmdOK()->click();
                                 });
    EXPECT_TRUE(opened);
    EXPECT_EQ(cells(1), QStringList({"B", "bee", "", "x", "4", "7"}));
    EXPECT_EQ(finds(), QStringList({"A", "B", "C"}));

    // A Case cell that is not exactly "x" opens unticked; Cancel writes nothing.
    list->setText(1, 2, QStringLiteral("X"));
    opened = withItemDialog([&] { edit->click(); },
                            [](BatchReplaceItemDialog& dialog) {
                                EXPECT_FALSE(dialog.chkCaseSensitive()->isChecked());
                                dialog.txtFind()->setText(QStringLiteral("changed"));
                                dialog.cmdCancel()->click();
                            });
    EXPECT_TRUE(opened);
    // Cancel leaves the row as it was, including the "X" that the dialog did not take as ticked.
    EXPECT_EQ(cells(1), QStringList({"B", "bee", "X", "x", "4", "7"}));
}

// The same for a batch row: the cells show the texts, the items keep the bytes of every text
// an edit leaves as it showed.
TEST_F(BatchReplaceEditorTest, AnItemInWindows1252ShowsItsTextsAndKeepsItsBytesUntilEdited) {
    // Both texts come from single-byte spellings through the native path conversion, as a list
    // file written on Windows would give them.
    BatchReplaceItem loaded;
    loaded.find = platform::fromNativePath("caf\xe9");
    loaded.replace = platform::fromNativePath("th\xe9");
    editor.load({loaded});
    // Reads what the view displays, through the model's display role.
    const auto shown = [this](int column) {
        return list->model()->data(list->model()->index(0, column), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(0), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(shown(1), QString::fromUtf8("th\xc3\xa9"));
    EXPECT_EQ(editor.items(), QList<BatchReplaceItem>{loaded});

    selectOnly(0);
    EXPECT_TRUE(
        withItemDialog([&] { edit->click(); },
                       [](BatchReplaceItemDialog& dialog) {
                           EXPECT_EQ(dialog.txtFind()->text(), QString::fromUtf8("caf\xc3\xa9"));
                           EXPECT_EQ(dialog.txtReplace()->text(), QString::fromUtf8("th\xc3\xa9"));
                           // Only the count changes, so find and replace keep the loaded values in
                           // items(); the expected item is the loaded one with count 5.
                           dialog.txtReplaceCount()->setText(QStringLiteral("5"));
                           dialog.cmdOK()->click();
                       }));
    BatchReplaceItem expected = loaded;
    expected.count = 5;
    EXPECT_EQ(editor.items(), QList<BatchReplaceItem>{expected});

    EXPECT_TRUE(withItemDialog([&] { edit->click(); },
                               [](BatchReplaceItemDialog& dialog) {
                                   // Now the replace text changes; it becomes the new text while
                                   // the find keeps its loaded value.
                                   dialog.txtReplace()->setText(QStringLiteral("tea"));
                                   dialog.cmdOK()->click();
                               }));
    expected.replace = QStringLiteral("tea");
    EXPECT_EQ(editor.items(), QList<BatchReplaceItem>{expected});
}

// The host must be shown so the report view has geometry; the double click lands on the centre of
// the third row, whose find is "C".
TEST_F(BatchReplaceEditorTest, DoubleClickOnARowEditsIt) {
    loadAbc();
    host.show();
    QApplication::processEvents();
    QTreeView* view = list->reportView();
    const QPoint at = view->visualRect(list->model()->index(2, 0)).center();
    const bool opened = withItemDialog([&] { doubleClick(view->viewport(), at); },
                                       [](BatchReplaceItemDialog& dialog) {
                                           EXPECT_EQ(dialog.txtFind()->text(), "C");
                                           dialog.reject();
                                       });
    EXPECT_TRUE(opened);
}

// Runs on an empty list and on three rows where the current row is not selected. No command opens
// a dialog, moves a row, deletes or shows a message, so a current row alone never counts as a
// selection.
TEST_F(BatchReplaceEditorTest, CommandsWithoutASelectedRowDoNothing) {
    for (const bool empty : {true, false}) {
        list->clear();
        if (!empty) {
            loadAbc();
            list->clearSelection();
            list->setCurrentRow(1);  // current but not selected
        }
        // The last entry calls the double-click handler directly, without any click position.
        const std::function<void()> commands[] = {
            [&] { edit->click(); },
            [&] { up->click(); },
            [&] { down->click(); },
            [&] { remove->click(); },
            [&] { editor.lwBatchReplaceDblClick(); },
        };
        for (const auto& command : commands) {
            EXPECT_FALSE(withItemDialog(command, [](BatchReplaceItemDialog&) {})) << empty;
        }
        EXPECT_EQ(finds(), empty ? QStringList() : QStringList({"A", "B", "C"}));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each case selects one row and presses buttons in order. Worked trace for "down twice": A B C
// becomes B A C with the selection at 1, then B C A at 2. Up on the first row and down on the last
// change nothing.
TEST_F(BatchReplaceEditorTest, MovesExchangeRowsAndTheSelectionFollows) {
    const struct {
        const char* name;
        int selected;
        QList<QPushButton * BatchReplaceEditorTest::*> presses;
        QStringList order;
        int selectedAfter;
    } cases[] = {
        {"up on the first", 0, {&BatchReplaceEditorTest::up}, {"A", "B", "C"}, 0},
        {"down on the last", 2, {&BatchReplaceEditorTest::down}, {"A", "B", "C"}, 2},
        {"down", 0, {&BatchReplaceEditorTest::down}, {"B", "A", "C"}, 1},
        {"up", 2, {&BatchReplaceEditorTest::up}, {"A", "C", "B"}, 1},
        {"down twice",
         0,
         {&BatchReplaceEditorTest::down, &BatchReplaceEditorTest::down},
         {"B", "C", "A"},
         2},
        {"round trip",
         0,
         {&BatchReplaceEditorTest::down, &BatchReplaceEditorTest::down, &BatchReplaceEditorTest::up,
          &BatchReplaceEditorTest::up},
         {"A", "B", "C"},
         0},
    };
    // The focus is the active window's: on a busy machine the window may not be active yet
    // when it has only been shown.
    host.show();
    host.activateWindow();
    QApplication::processEvents();
    // The focus check below cannot hold unless the window is active.
    ASSERT_TRUE(host.isActiveWindow());
    for (const auto& entry : cases) {
        loadAbc();
        selectOnly(entry.selected);
        // The focus is put on a button first, so the check below shows the move hands the focus to
        // the report view.
        add->setFocus();
        // A pointer to member, so each case can name which of the two buttons to press.
        for (QPushButton* BatchReplaceEditorTest::*button : entry.presses) {
            (this->*button)->click();
        }
        EXPECT_EQ(finds(), entry.order) << entry.name;
        EXPECT_EQ(list->selectedRows(), QList<int>({entry.selectedAfter})) << entry.name;
        EXPECT_EQ(list->currentRow(), entry.selectedAfter) << entry.name;
        EXPECT_TRUE(list->reportView()->hasFocus()) << entry.name;
    }
    // The whole row moves, not only its find text.
    editor.load({item("A", "a", 1, 0, 1, 2), item("B", "b", 0, 1, 3, 4)});
    selectOnly(0);
    down->click();
    EXPECT_EQ(cells(0), QStringList({"B", "b", "", "x", "3", "4"}));
    EXPECT_EQ(cells(1), QStringList({"A", "a", "x", "", "1", "2"}));
}

// Rows 1 and 2 are selected with row 2 current; only row 1, the uppermost selected, is removed,
// and no confirmation is shown.
TEST_F(BatchReplaceEditorTest, DeleteRemovesTheUppermostSelectedRowWithoutAsking) {
    loadAbc();
    list->clearSelection();
    list->selectRow(2);
    list->selectRow(1);
    list->setCurrentRow(2);
    remove->click();
    EXPECT_EQ(finds(), QStringList({"A", "C"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// ---- Item dialog layout ----

class BatchItemLayoutTest : public testsupport::WindowTest {};

// Builds the dialog twice, under the default font and under the main window's font, and checks
// that it takes its owner's font, that its 12 direct children lie inside it and that no two of
// them overlap where they draw.
TEST_F(BatchItemLayoutTest, NoCaptionIsCutAndNoControlsOverlap) {
    const auto window = start();
    QWidget defaultFont;
    QWidget programFont;
    programFont.setFont(window->font());
    for (QWidget* owner : {&defaultFont, &programFont}) {
        BatchReplaceItemDialog dialog(0, {}, owner);
        EXPECT_EQ(dialog.font(), owner->font());
        const QList<QWidget*> controls =
            dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(controls.size(), 12);
        // Where each control draws: a caption as much of its place as its text needs
        // (vertically centred), a button its face with the caption inside.
        const auto drawn = [](const QWidget* control) {
            // The full geometry counts for every other control, such as the line edits.
            QRect place = control->geometry();
            if (qobject_cast<const QLabel*>(control) || qobject_cast<const QCheckBox*>(control)) {
                const QSize hint = control->sizeHint();
                EXPECT_GE(place.width(), hint.width()) << control->objectName().toStdString();
                EXPECT_GE(place.height(), hint.height()) << control->objectName().toStdString();
                // Worked numbers: a 30 pixel high place with a 20 pixel hint gives a rectangle
                // starting 5 pixels down, 20 high and as wide as the hint.
                place = QRect(place.x(), place.y() + (place.height() - hint.height()) / 2,
                              hint.width(), hint.height());
            } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
                EXPECT_GE(place.width(),
                          button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin)
                    << control->objectName().toStdString();
                EXPECT_GE(place.height(), button->fontMetrics().height() + margin)
                    << control->objectName().toStdString();
            }
            return place;
        };
        for (QWidget* control : controls) {
            const QString name = control->objectName();
            // Each pair is compared from both sides, so each overlap is reported twice.
            EXPECT_TRUE(dialog.rect().contains(control->geometry())) << name.toStdString();
            for (QWidget* other : controls) {
                if (other != control) {
                    EXPECT_FALSE(drawn(control).intersects(drawn(other)))
                        << name.toStdString() << " and " << other->objectName().toStdString();
                }
            }
        }
    }
}

// ---- The Replace tab's add button ----

class ReplaceAddTest : public testsupport::WindowTest {
protected:
    // Each test gets a freshly started main window; ui() and batch() read its controls and its
    // batch replace list.
    void SetUp() override { window = start(); }
    mainwindow::Controls& ui() { return window->ui(); }
    QString label() { return ui().lblBatchReplace->text(); }
    const QList<BatchReplaceItem>& batch() { return window->lists().batchReplaceList; }

    std::unique_ptr<mainwindow::FrmMain> window;
};

// Add with no find text does nothing and leaves the preview flag off; with a find it appends one
// item built from the Replace tab's fields, sets the flag and recounts the label, singular for one
// item.
TEST_F(ReplaceAddTest, AppendsTheSingleReplacementAndCountsTheItems) {
    ASSERT_TRUE(batch().isEmpty());
    EXPECT_EQ(label(), QStringLiteral("0 items in batch replace list..."));

    // Cleared first so the click without a find text is seen not to set it.
    window->state().previewPending = false;
    ui().cmdReplaceAdd->click();  // no find text
    EXPECT_TRUE(batch().isEmpty());
    EXPECT_FALSE(window->state().previewPending);

    ui().txtFind->setText(QStringLiteral("ae"));
    ui().txtReplace->setText(QString::fromUtf8("\xC3\xA4"));
    // A value of 1 ticks the case box, which becomes caseSensitive 1 in the item.
    mainwindow::setVbValue(ui().chkCaseSensitive, 1);
    ui().txtReplaceStart->setText(QStringLiteral("2"));
    ui().txtReplaceCount->setText(QStringLiteral("15"));
    ui().cmdReplaceAdd->click();
    EXPECT_EQ(batch(), QList<BatchReplaceItem>({item("ae", "\xC3\xA4", 1, 0, 2, 15)}));
    EXPECT_EQ(label(), QStringLiteral("1 item in batch replace list..."));
    EXPECT_TRUE(window->state().previewPending);

    // The same item again is not refused.
    ui().cmdReplaceAdd->click();
    EXPECT_EQ(batch().size(), 2);
    EXPECT_EQ(batch()[1], batch()[0]);
    EXPECT_EQ(label(), QStringLiteral("2 items in batch replace list..."));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The Start box's text is turned into a number as its repair would leave it: "7x" gives 7, "007"
// gives 7, and empty or letters give 0. The Count box is left alone, so it stays 0.
TEST_F(ReplaceAddTest, NumberBoxesCountAsTheirRepairLeavesThem) {
    const struct {
        const char* text;
        int number;
    } cases[] = {{"", 0}, {"abc", 0}, {"7x", 7}, {"007", 7}, {"999", 999}};
    ui().txtFind->setText(QStringLiteral("f"));
    for (const auto& entry : cases) {
        // Text set in code passes by the digits filter's keys; the box may hold anything.
        ui().txtReplaceStart->setValidator(nullptr);
        // Without the validator the raw text reaches the Add button unchanged.
        ui().txtReplaceStart->setText(QString::fromLatin1(entry.text));
        ui().cmdReplaceAdd->click();
        ASSERT_FALSE(batch().isEmpty());
        // Each click appends, so the latest item belongs to this case.
        EXPECT_EQ(batch().last().start, entry.number) << entry.text;
        EXPECT_EQ(batch().last().count, 0);
    }
}

// Refused are a slash in either text and a find starting with "#"; each refusal shows one message
// and adds nothing, so the label still counts 0 items.
TEST_F(ReplaceAddTest, AnItemTheListFileCannotHoldIsRefusedWithAMessage) {
    const struct {
        const char* find;
        const char* replace;
    } refused[] = {{"a/b", "c"}, {"a", "b/c"}, {"#1", "No. 1"}, {"//", ""}};
    for (const auto& entry : refused) {
        ui().txtFind->setText(QString::fromLatin1(entry.find));
        ui().txtReplace->setText(QString::fromLatin1(entry.replace));
        ui().cmdReplaceAdd->click();
        EXPECT_TRUE(batch().isEmpty()) << entry.find;
    }
    ASSERT_EQ(messages.shown.size(), std::size(refused));
    EXPECT_EQ(messages.shown[0].text, mainwindow::batchItemNotStorableText());
    EXPECT_EQ(messages.shown[0].title, kTitle);
    EXPECT_EQ(label(), QStringLiteral("0 items in batch replace list..."));

    // What is taken comes back from the list file unchanged.
    ui().txtFind->setText(QStringLiteral("No. #1"));
    ui().txtReplace->setText(QStringLiteral("a\\b"));
    ui().cmdReplaceAdd->click();
    ASSERT_EQ(batch().size(), 1);
    const QString folder = QString::fromStdString(sandbox.program().path());
    // The lists are written to the program folder and the batch list read back from the same
    // files, and it must equal what was added.
    ASSERT_TRUE(settings::saveLists(folder, window->lists()));
    settings::ErrorMemory errors;
    EXPECT_EQ(settings::readBatchReplace(folder, errors), batch());
}

}  // namespace

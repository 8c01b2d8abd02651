// Tab and Shift+Tab through every window the program opens: Shift+Tab goes back the way Tab
// came, and Tab only ever lands on a control a person sees, can use and hears named.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "mainwindow/dialogs/about.h"
#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/folderdialog.h"
#include "mainwindow/dialogs/getposition.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "runs/driver/runwindow.h"
#include "runs/runstate.h"
#include "settings/programsettings.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using testsupport::TempDir;
using testsupport::WindowTest;

class TabWalkTest : public WindowTest {};

QString describe(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("(nothing)");
    }
    QString name = widget->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(widget->metaObject()->className());
    }
    if (widget->parentWidget() && !widget->parentWidget()->objectName().isEmpty()) {
        name = widget->parentWidget()->objectName() + u'/' + name;
    }
    return name;
}

QWidget* press(bool forward) {
    QWidget* from = QApplication::focusWidget();
    if (!from) {
        return nullptr;
    }
    QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// Goes round the window with Tab from its first focus, then with Shift+Tab, and notes:
// - every control Tab lands on whose Shift+Tab does not lead back where Tab came from
//   (notReversed);
// - every Tab that lands on a control that is hidden, disabled, out of sight (outside its
//   containers or under another control) or without a name (unnamed);
// - every shown, enabled control a click gives the focus to that neither Tab nor the arrow
//   keys of its option group reach (unreached).
// Tab between the fields of a date or time box moves inside that one control and counts as
// one stop.
struct TabWalk {
    int notReversed = 0;
    int unnamed = 0;
    int unreached = 0;
    QStringList faults;

    explicit TabWalk(QWidget* window) {
        window->activateWindow();
        QApplication::processEvents();
        QWidget* start = QApplication::focusWidget();
        if (!start || start->window() != window) {
            faults.append(QStringLiteral("no first focus in the window"));
            return;
        }
        constexpr int kMost = 250;
        QList<QWidget*> forward = round(start, true, kMost);
        QList<QWidget*> backward = round(start, false, kMost);
        // Where Shift+Tab went from each control.
        QHash<QWidget*, QWidget*> back;
        QWidget* at = start;
        for (QWidget* next : backward) {
            back.insert(at, next);
            at = next;
        }
        at = start;
        for (QWidget* next : forward) {
            if (back.value(next) != at) {
                ++notReversed;
                faults.append(QStringLiteral("Tab: ") + describe(at) + QStringLiteral(" -> ") +
                              describe(next) + QStringLiteral(", Shift+Tab back: ") +
                              describe(back.value(next)));
            }
            const QString why = landingFault(next);
            if (!why.isEmpty()) {
                ++unnamed;
                faults.append(QStringLiteral("Tab lands on ") + describe(next) +
                              QStringLiteral(": ") + why);
            }
            at = next;
        }
        // Every control a click would use is reached: by Tab, or by the arrow keys from the
        // chosen option of its group.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisible() || !control->isEnabled() || control->window() != window ||
                !(control->focusPolicy() & Qt::ClickFocus) || !seen(control) ||
                control->focusProxy() || forward.contains(control) || byArrows(control, forward)) {
                continue;
            }
            ++unreached;
            faults.append(QStringLiteral("never reached: ") + describe(control));
        }
        start->setFocus(Qt::OtherFocusReason);
    }

    // The arrow keys go round a button group, or the exclusive options of one container.
    static bool byArrows(const QWidget* control, const QList<QWidget*>& reached) {
        const auto* option = qobject_cast<const QAbstractButton*>(control);
        if (!option || (!option->group() && !option->autoExclusive())) {
            return false;
        }
        for (QWidget* other : reached) {
            const auto* button = qobject_cast<const QAbstractButton*>(other);
            if (button && button != option &&
                (option->group() ? button->group() == option->group()
                                 : button->autoExclusive() &&
                                       button->parentWidget() == option->parentWidget())) {
                return true;
            }
        }
        return false;
    }

    static QList<QWidget*> round(QWidget* start, bool forward, int most) {
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> met;
        QWidget* at = start;
        for (int i = 0; i < most; ++i) {
            QWidget* next = press(forward);
            if (next == at && next && next != start) {
                continue;
            }
            at = next;
            met.append(next);
            if (!next || next == start) {
                break;
            }
        }
        return met;
    }

    // Whether some of the control shows: inside every container up to its window, and not
    // wholly under a control drawn over it or over one of its containers.
    static bool seen(const QWidget* widget) {
        QRect shown = widget->rect();
        for (const QWidget* at = widget; !at->isWindow(); at = at->parentWidget()) {
            const QWidget* holder = at->parentWidget();
            shown = shown.translated(at->pos()).intersected(holder->rect());
            if (shown.isEmpty()) {
                return false;
            }
            const QObjectList& siblings = holder->children();
            for (qsizetype i = siblings.indexOf(at) + 1; i < siblings.size(); ++i) {
                const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
                if (above && !above->isWindow() && above->isVisible() &&
                    above->geometry().contains(shown)) {
                    return false;
                }
            }
        }
        return true;
    }

    static QString landingFault(QWidget* widget) {
        if (!widget) {
            return QStringLiteral("no focus");
        }
        if (!widget->isVisible()) {
            return QStringLiteral("hidden");
        }
        if (!widget->isEnabled()) {
            return QStringLiteral("disabled");
        }
        if (!seen(widget)) {
            return QStringLiteral("out of sight");
        }
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(widget);
        if (!described || described->text(QAccessible::Name).trimmed().isEmpty()) {
            return QStringLiteral("no name");
        }
        return {};
    }
};

// The counts of every window, added up; the faults listed per window.
struct Tally {
    int notReversed = 0;
    int unnamed = 0;
    int unreached = 0;
    QStringList faults;

    void walk(QWidget* window, const std::string& what) {
        QApplication::processEvents();
        const TabWalk walk(window);
        notReversed += walk.notReversed;
        unnamed += walk.unnamed;
        unreached += walk.unreached;
        for (const QString& fault : walk.faults) {
            faults.append(QString::fromStdString(what) + QStringLiteral(": ") + fault);
        }
    }
};

// A box whose own Tab handling jumps over its neighbour going forward only.
class SkippingBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool focusNextPrevChild(bool next) override {
        if (next) {
            nextInFocusChain()->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return QLineEdit::focusNextPrevChild(next);
    }
};

// The walk itself sees each fault it is there to find.
TEST(TabWalkOfAFixture, NotesEveryKindOfFault) {
    QWidget window;
    window.resize(300, 200);
    const auto named = [](QWidget* widget, const char* name) {
        widget->setAccessibleName(QString::fromUtf8(name));
        return widget;
    };
    auto* first = named(new QLineEdit(&window), "First");
    first->setGeometry(10, 10, 100, 20);
    auto* skipping = named(new SkippingBox(&window), "Skipping");
    skipping->setGeometry(10, 40, 100, 20);
    auto* skipped = named(new QLineEdit(&window), "Skipped");
    skipped->setGeometry(10, 70, 100, 20);
    auto* decoration = new QFrame(&window);  // takes the focus, has no name
    decoration->setGeometry(10, 100, 100, 20);
    decoration->setFocusPolicy(Qt::StrongFocus);
    auto* frame = new QFrame(&window);
    frame->setGeometry(150, 10, 100, 100);
    auto* outside = named(new QPushButton(frame), "Outside");  // beyond its frame's edge
    outside->setGeometry(120, 10, 60, 20);
    auto* covered = named(new QPushButton(&window), "Covered");
    covered->setGeometry(160, 150, 60, 20);
    auto* cover = new QLabel(&window);  // drawn over the button
    cover->setGeometry(150, 140, 100, 40);
    auto* clickOnly = named(new QPushButton(&window), "Click only");
    clickOnly->setGeometry(10, 150, 60, 20);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    window.show();
    first->setFocus();

    const TabWalk walk(&window);
    EXPECT_EQ(walk.notReversed, 1);  // Shift+Tab from past the skipped box meets it
    EXPECT_EQ(walk.unnamed, 3);      // the decoration, the button outside, the covered one
    EXPECT_EQ(walk.unreached, 2);    // the skipped box, the button a click alone reaches
    EXPECT_EQ(walk.faults.size(), 6) << walk.faults.join(u'\n').toStdString();
}

TEST_F(TabWalkTest, ShiftTabRetracesTabAndTabLandsOnNamedControls) {
    TempDir folder;
    const QString path = testsupport::fillWalkFolder(folder);
    sandbox.store({{"txtPath", path + u'/'},
                   {"enableTreeview", "1"},
                   {"chkSimulation", "1"},
                   {"optReplace", "0"},
                   {"txtFind", "file"},
                   {"txtReplace", "item"}});
    const auto window = start();
    Tally tally;

    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        tally.walk(window.get(), "main window on " + modes->tabKey(i).toStdString());
    }
    modes->setCurrentIndex(0);
    mainwindow::setVbValue(window->ui().chkShowTreeview, 1);
    tally.walk(window.get(), "main window with the tree");
    mainwindow::setVbValue(window->ui().chkShowTreeview, 0);
    window->ui().TabStripFilemode->setCurrentIndex(1);
    tally.walk(window.get(), "main window on Free Select");
    window->ui().TabStripFilemode->setCurrentIndex(0);

    {
        runs::RunState state;
        settings::ProgramSettings settings;
        runs::RunWindow log(state, settings);
        log.open();
        log.showRunning();
        log.addLine(QStringLiteral("a line"));
        log.processEvents();
        tally.walk(&log, "run window while it runs");
        log.showFinished(true);
        tally.walk(&log, "run window at the end");
    }

    {
        mainwindow::FrmSettings settings(window->settingsDialogParts());
        settings.show();
        for (const char* tab :
             {"general", "interface", "interface2", "listing", "exceptions", "batchreplace"}) {
            settings.selectTab(QString::fromUtf8(tab));
            tally.walk(&settings, std::string("settings on ") + tab);
        }
        settings.hide();
    }

    for (const int mode : {0, -1}) {
        mainwindow::BatchReplaceItemDialog item(
            mode,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QString(),
             QStringLiteral("1"), QStringLiteral("2")},
            window.get());
        item.show();
        tally.walk(&item, mode == 0 ? "Add Batch Replace Item" : "Edit Batch Replace Item");
    }

    for (const auto mode : {mainwindow::PickMode::PositionAndLength, mainwindow::PickMode::Text}) {
        mainwindow::GetPositionDialog assist(mode, {QStringLiteral("file1.txt")}, 0, {},
                                             window.get());
        assist.show();
        tally.walk(&assist, "Visual Assist");
    }

    {
        mainwindow::FilesBrowser files(window.get(), QStringLiteral("Add Files"), path);
        files.show();
        tally.walk(&files, "Add Files");
    }
    {
        mainwindow::FolderBrowser folders(window.get(), QStringLiteral("Choose Working Directory:"),
                                          path);
        folders.show();
        tally.walk(&folders, "Browse for Folder");
    }
    {
        mainwindow::AboutBox about(QStringLiteral("Quenza Renamer"), QStringLiteral("4.5"), 3, 1,
                                   window.get());
        about.show();
        tally.walk(&about, "About");
    }

    EXPECT_EQ(tally.notReversed, 0);
    EXPECT_EQ(tally.unnamed, 0);
    EXPECT_EQ(tally.unreached, 0);
    EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.join(QStringLiteral("\n")).toStdString();
}

}  // namespace

// The date box of the Attrib tab typed as a person types: the focus comes by Tab (the first
// field selected), every character of the date is typed, and Tab leaves. In every order of
// fields a locale gives, the box holds exactly the date typed, or refuses it there with the
// reason and keeps its date; a date run afterwards sets what the box holds.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimeEdit>

#include "mainwindow/controls.h"
#include "runs/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using testsupport::TempDir;
using testsupport::WindowTest;

// Each case sets the default locale. TearDown resets it to C so later tests do not inherit the
// last case's locale.
class DateBoxTest : public WindowTest {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Sends a press and a release carrying `text` to the focused widget, then processes events so
    // the box has handled the key before the next one arrives. The ASSERT leaves only this helper,
    // not the test.
    static void press(int key, const QString& text = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }
    // Letters and digits are sent with the upper-case code as the key ('a' gives Qt::Key_A), and a
    // space is sent as Key_Space. Other characters such as '.', '/' and '-' use their own code,
    // which equals Qt's key code for them. The character itself always goes along as the event's
    // text.
    static void typeKeys(const QString& text) {
        for (const QChar c : text) {
            int key = c.unicode();
            if (c.isLetterOrNumber()) {
                key = c.toUpper().unicode();
            } else if (c == QLatin1Char(' ')) {
                key = Qt::Key_Space;
            }
            press(key, QString(c));
        }
    }
};

TEST_F(DateBoxTest, TypedDatesAreTakenAsTypedOrRefusedInEveryFieldOrder) {
    TempDir folder;
    const QString path = QString::fromStdString(folder.path()) + QLatin1Char('/');
    // The Attrib mode sets only the modified date, from both the date box and the time box, at
    // 12:00:00. Every file is changed, not only the selected ones.
    sandbox.store({{"txtPath", path},
                   {"optAttrib", "1"},
                   {"chkDateCreated", "0"},
                   {"chkDateAccessed", "0"},
                   {"chkDateModified", "1"},
                   {"chkDateDate", "1"},
                   {"chkDateTime", "1"},
                   {"dtTime", "12:00:00"},
                   {"chkOnlyRenameSelected", "0"}});
    // The date the box holds before typing; a refused entry must leave it there.
    const QDate first(2020, 2, 10);
    const char* const range = "The box holds dates from 14 September 1752 to 31 December 9999";
    const struct {
        const char* locale;
        const char* format;  // what the box shows there
        const char* typed;
        QDate date;           // taken, or none
        const char* refused;  // the reason it begins with
    } cases[] = {
        {"C", "d MMM yyyy", "31 Mar 2022", QDate(2022, 3, 31), nullptr},
        {"C", "d MMM yyyy", "31 Jan 2021", QDate(2021, 1, 31), nullptr},
        {"C", "d MMM yyyy", "31 Dec 2020", QDate(2020, 12, 31), nullptr},
        {"C", "d MMM yyyy", "5 May 2022", QDate(2022, 5, 5), nullptr},
        {"C", "d MMM yyyy", "14 Sep 1752", QDate(1752, 9, 14), nullptr},
        {"C", "d MMM yyyy", "32 May 2022", {}, "There is no day 32"},
        {"C", "d MMM yyyy", "29 Feb 2021", {}, "February 2021 has only 28 days"},
        {"C", "d MMM yyyy", "1 Jan 1601", {}, range},
        {"C", "d MMM yyyy", "13 Sep 1752", {}, range},
        {"de_DE", "dd.MM.yyyy", "31.12.2022", QDate(2022, 12, 31), nullptr},
        {"de_DE", "dd.MM.yyyy", "1.3.2022", QDate(2022, 3, 1), nullptr},
        {"de_DE", "dd.MM.yyyy", "29.02.2021", {}, "February 2021 has only 28 days"},
        {"de_DE", "dd.MM.yyyy", "01.01.1601", {}, range},
        {"en_US", "M/d/yyyy", "12/31/2022", QDate(2022, 12, 31), nullptr},
        {"en_US", "M/d/yyyy", "1/5/2022", QDate(2022, 1, 5), nullptr},
        {"en_US", "M/d/yyyy", "2/30/2022", {}, "February 2022 has only 28 days"},
        {"en_US", "M/d/yyyy", "13/5/2022", {}, "There is no month 13"},
        {"en_US", "M/d/yyyy", "9/13/1752", {}, range},
        {"sv_SE", "yyyy-MM-dd", "2022-03-31", QDate(2022, 3, 31), nullptr},
        {"sv_SE", "yyyy-MM-dd", "2022-02-30", {}, "February 2022 has only 28 days"},
        {"sv_SE", "yyyy-MM-dd", "1601-01-01", {}, range},
        {"hu_HU", "yyyy. MM. dd.", "2022. 03. 31.", QDate(2022, 3, 31), nullptr},
        {"hu_HU", "yyyy. MM. dd.", "2022. 3. 5.", QDate(2022, 3, 5), nullptr},
    };
    // Every case starts a new window after the default locale is set, so the box takes its display
    // format from that locale, which the ASSERT checks. a.txt is written again so the file exists
    // for this case's run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        folder.write("a.txt", "a");
        const auto window = start();
        mainwindow::Controls& ui = window->ui();
        QDateEdit* box = ui.dtDate;
        ASSERT_EQ(box->displayFormat(), QString::fromLatin1(c.format));
        // The Attrib tab is found by its key rather than by a fixed index.
        for (int i = 0; i < ui.TabStrip->count(); ++i) {
            if (ui.TabStrip->tabKey(i) == QLatin1String("Attrib")) {
                ui.TabStrip->setCurrentIndex(i);
            }
        }
        box->setDate(first);
        QApplication::processEvents();
        // TabFocusReason makes the box select its first field, so the typed characters replace it
        // rather than being added to it.
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        typeKeys(QString::fromUtf8(c.typed));
        press(Qt::Key_Tab);

        // A refused entry keeps `first`. For example, "29 Feb 2021" leaves 10 Feb 2020 in the box.
        const QDate kept = c.refused ? first : c.date;
        EXPECT_EQ(box->date().toString(Qt::ISODate), kept.toString(Qt::ISODate))
            << box->text().toStdString();
        // The shown text must be the locale's rendering of the kept date, so no part of a refused
        // entry stays on screen.
        EXPECT_EQ(box->text(), QLocale().toString(kept, box->displayFormat()));
        EXPECT_NE(QApplication::focusWidget(), box);
        if (c.refused) {
            EXPECT_TRUE(box->toolTip().startsWith(QString::fromLatin1(c.refused)))
                << box->toolTip().toStdString();
        } else {
            EXPECT_TRUE(box->toolTip().isEmpty()) << box->toolTip().toStdString();
        }

        // The run sets what the box holds, never a neighbour of what was typed (where the
        // file system keeps such a time: ext4 and tmpfs keep none before 1901).
        if (kept.year() < 1902) {
            // A year before 1902 is skipped for the run; for example, the accepted 14 Sep 1752 is
            // checked only in the box.
            continue;
        }
        // The date option must already be on unless the entry was refused. It is then set on
        // either way, so the run uses the date.
        ASSERT_TRUE(ui.optAttrib_Date->isChecked() || c.refused);
        ui.optAttrib_Date->setChecked(true);
        QApplication::processEvents();
        ASSERT_TRUE(ui.cmdExecute->isEnabled());
        ui.cmdExecute->click();
        // Waits at most 400 rounds of 5 ms, about 2 seconds, for the run to end.
        for (int i = 0; i < 400 && window->runState().operationRunning; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        const QDateTime modified =
            QFileInfo(QString::fromStdString(folder.file("a.txt"))).lastModified();
        EXPECT_EQ(modified.date().toString(Qt::ISODate), kept.toString(Qt::ISODate));
        // The time comes from the stored dtTime of 12:00:00.
        EXPECT_EQ(modified.time(), QTime(12, 0));
        if (window->runWindow()) {
            // The run window is closed before the next case builds a new main window.
            window->runWindow()->close();
            QApplication::processEvents();
        }
    }
}

}  // namespace

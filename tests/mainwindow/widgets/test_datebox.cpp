// The date and time boxes of the Attrib tab typed as a person types: the focus comes by Tab
// (the first field selected), every key of the date is typed (month names letter by letter,
// capitals with Shift), and Tab or Enter ends it. In every order of fields a locale gives, the
// box holds exactly what was typed, or refuses it there with the reason and keeps what it
// held; a date run afterwards sets what the boxes hold.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimeEdit>

#include "mainwindow/controls/controls.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using testsupport::TempDir;
using testsupport::WindowTest;

// Each case calls QLocale::setDefault, so the default is put back to C here; without that, a later
// test would start its windows in the locale of the last case run.
class DateBoxTest : public WindowTest {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Typed as a keyboard types, into whatever has the focus: a capital with Shift pressed
    // and released around it, every key through the shortcut check first.
    static void typeKeys(const QString& text) {
        // ASSERT_NE in this void helper returns only from the helper; the caller goes on typing
        // and the expectations that follow then fail instead.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (const QChar c : text) {
            if (c.isUpper()) {
                // A capital goes through the char overload with Shift held, e.g. 'M' of "Mar" as
                // Shift+M; the box sees the same key a keyboard sends.
                QTest::keyClick(target, c.toLatin1(), Qt::ShiftModifier);
            } else {
                // A one-character string through keyClicks, so digits, separators, blanks and
                // small letters each arrive as their own key press and release.
                QTest::keyClicks(target, QString(c));
            }
        }
        // Lets any queued work the keys started finish before the next key or check.
        QApplication::processEvents();
    }
    static void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        QApplication::processEvents();
    }
};

TEST_F(DateBoxTest, TypedDatesAndTimesAreTakenAsTypedOrRefusedInEveryLocale) {
    TempDir folder;
    const QString path = QString::fromStdString(folder.path()) + QLatin1Char('/');
    // Stored once before the loop; every window started in the loop is started after this, with
    // the date and time boxes enabled and only the modified date chosen.
    sandbox.store({{"txtPath", path},
                   {"optAttrib", "1"},
                   {"chkDateCreated", "0"},
                   {"chkDateAccessed", "0"},
                   {"chkDateModified", "1"},
                   {"chkDateDate", "1"},
                   {"chkDateTime", "1"},
                   {"dtTime", "12:00:00"},
                   {"chkOnlyRenameSelected", "0"}});
    // The values put in the boxes before typing: a refused entry must leave exactly these, so the
    // refused cases are checked against them.
    const QDate firstDate(2020, 2, 10);
    const QTime firstTime(12, 0);
    // The start of the reason for dates out of range; "13 Sep 1752" is refused with it, while "14
    // Sep 1752", one day later, is taken.
    const char* const range = "The box holds dates from 14 September 1752 to 31 December 9999";
    // A case ends with Tab unless it says Enter; a time typed, or none.
    const struct {
        const char* locale;
        const char* format;  // what the box shows there
        const char* typed;
        QDate date;           // taken, or none
        const char* refused;  // the reason it begins with
        Qt::Key end = Qt::Key_Tab;
        const char* typedTime = nullptr;
        QTime time = {};                    // taken, or none
        const char* timeRefused = nullptr;  // the reason it begins with
    } cases[] = {
        {"C", "d MMM yyyy", "31 Mar 2022", QDate(2022, 3, 31), nullptr},
        {"C", "d MMM yyyy", "31 Jan 2021", QDate(2021, 1, 31), nullptr},
        {"C", "d MMM yyyy", "31 Dec 2020", QDate(2020, 12, 31), nullptr},
        {"C", "d MMM yyyy", "5 May 2022", QDate(2022, 5, 5), nullptr},
        {"C", "d MMM yyyy", "14 Sep 1752", QDate(1752, 9, 14), nullptr},
        {"C", "d MMM yyyy", "01 Mar 2021", QDate(2021, 3, 1), nullptr},
        {"C", "d MMM yyyy", "1 jun 2024", QDate(2024, 6, 1), nullptr, Qt::Key_Tab, "08:30:15",
         QTime(8, 30, 15)},
        {"C", "d MMM yyyy", "01 JUN 2024", QDate(2024, 6, 1), nullptr, Qt::Key_Return},
        {"C", "d MMM yyyy", "2 September 2023", QDate(2023, 9, 2), nullptr},
        {"C", "d MMM yyyy", "32 May 2022", {}, "There is no day 32"},
        {"C", "d MMM yyyy", "29 Feb 2021", {}, "February 2021 has only 28 days"},
        {"C", "d MMM yyyy", "31 Apr 2022", {}, "April 2022 has only 30 days", Qt::Key_Return},
        {"C", "d MMM yyyy", "1 Jan 1601", {}, range},
        {"C", "d MMM yyyy", "13 Sep 1752", {}, range},
        {"C", "d MMM yyyy", "1 Jan 2022", QDate(2022, 1, 1), nullptr, Qt::Key_Tab, "23:59:59",
         QTime(23, 59, 59)},
        {"C",
         "d MMM yyyy",
         "2 Jan 2022",
         QDate(2022, 1, 2),
         nullptr,
         Qt::Key_Tab,
         "24:00:00",
         {},
         "There is no hour 24"},
        {"C",
         "d MMM yyyy",
         "3 Jan 2022",
         QDate(2022, 1, 3),
         nullptr,
         Qt::Key_Return,
         "7:60:00",
         {},
         "There is no minute 60"},
        {"de_DE", "dd.MM.yyyy", "31.12.2022", QDate(2022, 12, 31), nullptr},
        {"de_DE", "dd.MM.yyyy", "1.3.2022", QDate(2022, 3, 1), nullptr, Qt::Key_Tab, "7:05:09",
         QTime(7, 5, 9)},
        {"de_DE", "dd.MM.yyyy", "29.02.2021", {}, "February 2021 has only 28 days"},
        {"de_DE", "dd.MM.yyyy", "30.02.2024", {}, "February 2024 has only 29 days", Qt::Key_Return},
        {"de_DE", "dd.MM.yyyy", "01.01.1601", {}, range},
        {"de_DE",
         "dd.MM.yyyy",
         "2.3.2022",
         QDate(2022, 3, 2),
         nullptr,
         Qt::Key_Tab,
         "12:00:61",
         {},
         "There is no second 61"},
        {"en_US", "M/d/yyyy", "12/31/2022", QDate(2022, 12, 31), nullptr},
        {"en_US", "M/d/yyyy", "1/5/2022", QDate(2022, 1, 5), nullptr, Qt::Key_Tab, "8:30:15 PM",
         QTime(20, 30, 15)},
        {"en_US", "M/d/yyyy", "1/6/2022", QDate(2022, 1, 6), nullptr, Qt::Key_Tab, "12:00:00 am",
         QTime(0, 0)},
        {"en_US", "M/d/yyyy", "2/30/2022", {}, "February 2022 has only 28 days"},
        {"en_US", "M/d/yyyy", "13/5/2022", {}, "There is no month 13", Qt::Key_Return},
        {"en_US", "M/d/yyyy", "9/13/1752", {}, range},
        {"en_US",
         "M/d/yyyy",
         "1/7/2022",
         QDate(2022, 1, 7),
         nullptr,
         Qt::Key_Tab,
         "13:00:00 PM",
         {},
         "There is no hour 13"},
        {"sv_SE", "yyyy-MM-dd", "2022-03-31", QDate(2022, 3, 31), nullptr},
        {"sv_SE", "yyyy-MM-dd", "2022-02-30", {}, "February 2022 has only 28 days"},
        {"sv_SE", "yyyy-MM-dd", "1601-01-01", {}, range},
        {"hu_HU", "yyyy. MM. dd.", "2022. 03. 31.", QDate(2022, 3, 31), nullptr},
        {"hu_HU", "yyyy. MM. dd.", "2022. 3. 5.", QDate(2022, 3, 5), nullptr, Qt::Key_Tab,
         "9:08:07", QTime(9, 8, 7)},
        {"hu_HU", "yyyy. MM. dd.", "2021. 02. 29.", {}, "February 2021 has only 28 days"},
        {"hu_HU",
         "yyyy. MM. dd.",
         "2022. 04. 31.",
         {},
         "April 2022 has only 30 days",
         Qt::Key_Return},
    };
    // Each case gets its own window, locale and file, so no box state carries from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typedTime ? c.typedTime : "");
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.locale);
        // Set before start(), so the window made next builds its boxes in this locale.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        folder.write("a.txt", "a");
        const auto window = start();
        mainwindow::Controls& ui = window->ui();
        QDateEdit* box = ui.dtDate;
        // An ASSERT here ends the whole test, since every case runs inside this one test body.
        ASSERT_EQ(box->displayFormat(), QString::fromLatin1(c.format));
        // Found by key rather than by index, so the order of the tabs does not matter; with no tab
        // of that key, the current tab stays.
        for (int i = 0; i < ui.TabStrip->count(); ++i) {
            if (ui.TabStrip->tabKey(i) == QLatin1String("Attrib")) {
                ui.TabStrip->setCurrentIndex(i);
            }
        }
        // Both boxes are reset before typing, so `kept` and `keptTime` below can be compared
        // against known values.
        box->setDate(firstDate);
        ui.dtTime->setTime(firstTime);
        QApplication::processEvents();
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        typeKeys(QString::fromUtf8(c.typed));
        press(c.end);

        // For example, refused "29 Feb 2021" must leave 10 Feb 2020 in the box, and taken "1 jun
        // 2024" must hold 2024-06-01.
        const QDate kept = c.refused ? firstDate : c.date;
        EXPECT_EQ(box->date().toString(Qt::ISODate), kept.toString(Qt::ISODate))
            << box->text().toStdString();
        // The text is the kept date written again in the locale's format, so "01 Mar 2021" typed
        // in C must read "1 Mar 2021" afterwards.
        EXPECT_EQ(box->text(), QLocale().toString(kept, box->displayFormat()));
        // Tab moves the focus on even when the entry is refused; Enter leaves it in the box.
        EXPECT_EQ(QApplication::focusWidget() == box, c.end != Qt::Key_Tab);
        if (c.refused) {
            // Enter and Tab give the same reason, in one sentence.
            const QString reason = box->toolTip();
            // Also requires exactly one full stop at the end: "There is no day 32." passes, while
            // a reason ending in ".." or with no stop fails.
            EXPECT_TRUE(reason.startsWith(QString::fromLatin1(c.refused))) << reason.toStdString();
            EXPECT_TRUE(reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QLatin1String("..")))
                << reason.toStdString();
        } else {
            // A taken entry leaves no reason shown.
            EXPECT_TRUE(box->toolTip().isEmpty()) << box->toolTip().toStdString();
        }

        // Cases with no typed time keep the noon set above, which the run check at the end
        // expects.
        QTime keptTime = firstTime;
        if (c.typedTime) {
            QTimeEdit* timeBox = ui.dtTime;
            timeBox->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            typeKeys(QString::fromUtf8(c.typedTime));
            press(c.end);
            // For example, "8:30:15 PM" in en_US must give 20:30:15, and refused "24:00:00" keeps
            // 12:00:00.
            keptTime = c.timeRefused ? firstTime : c.time;
            EXPECT_EQ(timeBox->time().toString(Qt::ISODate), keptTime.toString(Qt::ISODate))
                << timeBox->text().toStdString();
            EXPECT_EQ(timeBox->text(), QLocale().toString(keptTime, timeBox->displayFormat()));
            const QString reason = timeBox->toolTip();
            if (c.timeRefused) {
                EXPECT_TRUE(reason.startsWith(QString::fromLatin1(c.timeRefused)))
                    << reason.toStdString();
            } else {
                EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
            }
        }

        // The run sets what the boxes hold, never a neighbour of what was typed (where the
        // file system keeps such a time: ext4 and tmpfs keep none before 1901).
        if (kept.year() < 1902) {
            // Only the run is skipped: "14 Sep 1752" was still checked in the box, while refused
            // "1 Jan 1601" keeps 2020 and is run.
            continue;
        }
        // A taken date must already have the date option chosen; a refused one may not, so it is
        // chosen here in both cases before the run.
        ASSERT_TRUE(ui.optAttrib_Date->isChecked() || c.refused);
        ui.optAttrib_Date->setChecked(true);
        QApplication::processEvents();
        ASSERT_TRUE(ui.cmdExecute->isEnabled());
        ui.cmdExecute->click();
        // At most 400 turns of 5 ms, about two seconds, with events pumped so the run can finish;
        // running out of time is not a failure in itself, but the checks of the file time below
        // then fail.
        for (int i = 0; i < 400 && window->runState().operationRunning; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        // Compared through ISO strings, so the date and the time to the second must equal what the
        // boxes kept.
        const QDateTime modified =
            QFileInfo(QString::fromStdString(folder.file("a.txt"))).lastModified();
        EXPECT_EQ(modified.date().toString(Qt::ISODate), kept.toString(Qt::ISODate));
        EXPECT_EQ(modified.time().toString(Qt::ISODate), keptTime.toString(Qt::ISODate));
        // Closed before the next case starts its own window.
        if (window->runWindow()) {
            window->runWindow()->close();
            QApplication::processEvents();
        }
    }
}

}  // namespace

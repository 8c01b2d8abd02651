// What a person sees whose desktop is set up otherwise than ours. A larger font (11 or 12
// points, or more for sight): the windows laid out in twips keep the main window's font, the
// dialogs laid out by Qt take the desktop's, and in either every caption, label, tab title and
// list header shows whole. A theme that turns dark while the program runs: no input keeps a
// colour of the light one under the light text of the dark one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/folderdialog.h"
#include "mainwindow/dialogs/getposition.h"
#include "mainwindow/dialogs/settings/settingsdialog.h"
#include "mainwindow/sources/foldersource.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/dialogs/qtmessages.h"
#include "runs/driver/runwindow.h"
#include "tests/mainwindow/captionroom.h"
#include "tests/mainwindow/windowsandbox.h"

namespace {

using mainwindow::PositionButton;
using testsupport::captionWidth;
using testsupport::contentsWidth;
using testsupport::TempDir;
using testsupport::WindowTest;

// Every text of `window` shown that its place cuts off, one line each: what it is and the room
// it needs against the room it has. Texts that wrap need the height of their lines.
QStringList cutTexts(const QWidget* window) {
    QStringList cut;
    const auto check = [&](const QWidget* widget, const QString& text, QSize needs, QSize has) {
        if (needs.width() > has.width() || needs.height() > has.height()) {
            cut << QStringLiteral("%1 %2 \"%3\" needs %4x%5, has %6x%7")
                       .arg(QString::fromUtf8(widget->metaObject()->className()),
                            widget->objectName(), text)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(has.width())
                       .arg(has.height());
        }
    };
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) {
            continue;
        }
        const QFontMetrics metrics = widget->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty()) {
                continue;
            }
            if (label->wordWrap()) {
                check(widget, label->text(), {0, label->heightForWidth(label->width())},
                      label->size());
            } else {
                check(widget, label->text(), metrics.size(Qt::TextShowMnemonic, label->text()),
                      label->contentsRect().size());
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (button->text().isEmpty()) {
                continue;
            }
            if (button->hasHeightForWidth()) {  // a caption that wraps
                check(widget, button->text(), {0, button->heightForWidth(button->width())},
                      button->size());
            } else {
                check(widget, button->text(), {captionWidth(button), metrics.height()},
                      {contentsWidth(button), button->height()});
            }
        } else if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
            check(widget, frame->title(), {metrics.horizontalAdvance(frame->title()), 0},
                  frame->size());
        } else if (const auto* strip = qobject_cast<const mainwindow::TabStrip*>(widget)) {
            for (int tab = 0; tab < strip->count(); ++tab) {
                const QString caption = strip->shownCaption(tab);
                check(widget, caption, {metrics.horizontalAdvance(caption), metrics.height()},
                      strip->tabArea(tab).size());
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            for (int section = 0; section < header->count(); ++section) {
                const QString text =
                    header->model()->headerData(section, header->orientation()).toString();
                if (!header->isSectionHidden(section)) {
                    check(widget, text, {metrics.horizontalAdvance(text), metrics.height()},
                          {header->sectionSize(section), header->height()});
                }
            }
        }
    }
    return cut;
}

// The application's font, as the desktop sets it, for as long as the test runs.
class DesktopFont {
public:
    explicit DesktopFont(const QFont& font) { QApplication::setFont(font); }
    ~DesktopFont() { QApplication::setFont(saved_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont saved_ = QApplication::font();
};

class DesktopFontTest : public WindowTest {
protected:
    // Runs `inside` on the modal dialog that `open` opens, once it is open (opening may run
    // events of its own first), then closes it.
    static void inDialog(const std::function<void()>& open,
                         const std::function<void(QDialog&)>& inside) {
        QWidget* before = QApplication::activeModalWidget();
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == before || ran) {
                return;
            }
            ran = true;
            poll.stop();
            QApplication::processEvents();
            inside(*dialog);
            dialog->reject();
        });
        poll.start(0);
        open();
        poll.stop();
        EXPECT_TRUE(ran);
    }
    static void expectWhole(const QWidget& window, const std::string& what) {
        const QStringList cut = cutTexts(&window);
        EXPECT_TRUE(cut.isEmpty()) << what << ":\n" << cut.join(u'\n').toStdString();
    }
};

// Every window in turn, in desktop fonts a person sets: the main window on every tab, the
// settings on every page and the item dialog of its batch list, the position picker in each
// of its modes, the run window after a run, the folder and file dialogs and a message box.
TEST_F(DesktopFontTest, EveryTextShowsWholeInALargerDesktopFont) {
    QFont pixels16 = QApplication::font();
    pixels16.setPixelSize(16);
    QFont points12 = QApplication::font();
    points12.setPointSize(12);
    QFont points14 = QApplication::font();
    points14.setPointSize(14);
    for (const QFont& font : {pixels16, points12, points14}) {
        SCOPED_TRACE(font.toString().toStdString());
        const DesktopFont desktop(font);
        TempDir folder;
        for (const char* name : {"file1.txt", "file2.txt", "keep.txt"}) {
            folder.write(name, name);
        }
        const QString path = QString::fromStdString(folder.path()) + QLatin1Char('/');
        sandbox.store({{"txtPath", path}});
        const auto window = start();
        window->state().mp3LibraryMissing = false;

        auto* sources = window->control<QTabBar>(QStringLiteral("TabStripFilemode"));
        auto* modes = window->control<QTabBar>(QStringLiteral("TabStrip"));
        const int firstMode = modes->currentIndex();
        for (int source = sources->count() - 1; source >= 0; --source) {
            sources->setCurrentIndex(source);
            for (int mode = 0; mode < modes->count(); ++mode) {
                modes->setCurrentIndex(mode);
                QApplication::processEvents();
                expectWhole(*window, "main window, " + sources->tabText(source).toStdString() +
                                         ", " + modes->tabText(mode).toStdString());
            }
        }
        modes->setCurrentIndex(firstMode);  // whose names change, so that there is a run

        inDialog([&] { window->ui().cmdSettings->click(); },
                 [&](QDialog& settings) {
                     auto* pages = settings.findChild<QTabBar*>();
                     for (int page = 0; page < pages->count(); ++page) {
                         pages->setCurrentIndex(page);
                         QApplication::processEvents();
                         expectWhole(settings, "settings, " + pages->tabText(page).toStdString());
                     }
                     mainwindow::BatchReplaceItemDialog item(0, {}, &settings);
                     item.show();
                     QApplication::processEvents();
                     expectWhole(item, "batch replace item");
                 });

        window->ui().lwDirectory->setCurrentRow(0);
        for (const PositionButton button :
             {PositionButton::AddGetPosition, PositionButton::CropGetPosition,
              PositionButton::ReplaceGetString}) {
            inDialog([&] { openPositionPicker(window->ui(), window->state(), button); },
                     [](QDialog& picker) { expectWhole(picker, "position picker"); });
        }

        mainwindow::FolderBrowser folderDialog(
            window.get(), QStringLiteral("Choose the folder whose files you want to rename:"),
            path);
        mainwindow::FilesBrowser filesDialog(window.get(), QStringLiteral("Add Files"), path);
        QMessageBox box(window.get());
        platform::fillMessageBox(box, QStringLiteral("Undo last operation?"),
                                 QStringLiteral("Quenza Renamer"), platform::MessageIcon::Question,
                                 platform::MessageButtons::YesNo);
        for (QDialog* dialog : {static_cast<QDialog*>(&folderDialog),
                                static_cast<QDialog*>(&filesDialog), static_cast<QDialog*>(&box)}) {
            dialog->show();
            QApplication::processEvents();
            expectWhole(*dialog, dialog->windowTitle().toStdString());
            dialog->hide();
        }

        window->control<QPushButton>(QStringLiteral("cmdExecute"))->click();
        runs::RunWindow* run = window->runWindow();
        ASSERT_NE(run, nullptr);
        QApplication::processEvents();
        expectWhole(*run, "run window");
        run->close();
        QApplication::processEvents();
    }
}

// The colours of a dark theme, as a desktop sets them.
QPalette darkPalette() {
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The roles of a theme that inputs, captions and buttons are drawn in.
constexpr QPalette::ColorRole kRoles[] = {QPalette::Window, QPalette::WindowText,
                                          QPalette::Base,   QPalette::Text,
                                          QPalette::Button, QPalette::ButtonText};

// The desktop's palette, changed while the program runs.
class DesktopPalette {
public:
    DesktopPalette() = default;
    ~DesktopPalette() { QApplication::setPalette(saved_); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

    static void change(const QPalette& palette) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
    }

private:
    QPalette saved_ = QApplication::palette();
};

class DesktopThemeTest : public WindowTest {};

// The path box, the pattern box and the zeros box of the Enum tab draw their faces and texts
// in colours of their own (the face of a button while the zeros are automatic, red for a path
// that cannot be listed); a theme that changes while they show them leaves none of the old
// theme's colours behind, and the red stays.
TEST_F(DesktopThemeTest, AThemeChangedWhileTheProgramRunsLeavesNoColourOfTheOldOne) {
    const DesktopPalette desktop;
    TempDir folder;
    folder.write("a.txt");
    const auto window = start({QStringLiteral("/p"), QString::fromStdString(folder.path()) + "/"});
    auto* modes = window->control<mainwindow::TabStrip>(QStringLiteral("TabStrip"));
    for (int mode = 0; mode < modes->count(); ++mode) {
        if (modes->tabKey(mode) == QLatin1String("Enum")) {
            modes->setCurrentIndex(mode);
        }
    }
    mainwindow::setVbValue(window->ui().chkEnumAutoZeros, 1);
    ASSERT_TRUE(window->ui().txtEnumZeros->isVisible());
    QWidget* path = window->ui().txtPath->lineEdit();
    const QColor red(255, 0, 0);

    const QPalette light = QApplication::palette();
    for (const QPalette& theme : {darkPalette(), light}) {
        // The colours of the theme before that the new one does not have.
        QList<QColor> old;
        for (const QPalette::ColorRole role : kRoles) {
            bool kept = false;
            for (const QPalette::ColorRole other : kRoles) {
                kept = kept || theme.color(other) == QApplication::palette().color(role);
            }
            if (!kept) {
                old.append(QApplication::palette().color(role));
            }
        }
        window->folderSource().setPathRed(true);
        DesktopPalette::change(theme);
        EXPECT_EQ(path->palette().color(QPalette::Text).name(), red.name());
        window->folderSource().setPathRed(false);
        EXPECT_EQ(path->palette().color(QPalette::Text).name(), theme.color(QPalette::Text).name());
        EXPECT_EQ(window->ui().txtEnumZeros->palette().color(QPalette::Base).name(),
                  theme.color(QPalette::Button).name());
        EXPECT_EQ(window->ui().txtPattern->palette().color(QPalette::Base).name(),
                  theme.color(QPalette::Base).name());
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window.get())) {
                continue;
            }
            for (const QPalette::ColorRole role : kRoles) {
                EXPECT_FALSE(old.contains(widget->palette().color(role)))
                    << widget->objectName().toStdString() << " role " << role << " "
                    << widget->palette().color(role).name().toStdString();
            }
        }
    }
}

}  // namespace

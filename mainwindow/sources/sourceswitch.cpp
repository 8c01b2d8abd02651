#include "mainwindow/sources/sourceswitch.h"

#include <QMainWindow>

#include <algorithm>
#include <span>

#include "filelists/pictures/thumbnails.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/controltable.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/widgets/focuskeeper.h"
#include "mainwindow/widgets/rolecolour.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"
#include "settings/keys/keys.h"
#include "settings/programsettings.h"

namespace mainwindow {

namespace {

// Where the table put a control of the window.
const ControlDef& designOf(const QWidget* control) {
    const std::span<const ControlDef> table = controlTable();
    const QByteArray name = control->objectName().toUtf8();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&name](const ControlDef& def) { return name == def.name; });
    Q_ASSERT(found != table.end());
    return *found;
}

}  // namespace

SourceSwitch::SourceSwitch(QMainWindow& window, Controls& ui, WindowState& state,
                           const settings::ProgramSettings& settings,
                           filelists::SourceImages& freeSelectImages,
                           filelists::StatusPanels status)
    : window_(window),
      ui_(ui),
      state_(state),
      settings_(settings),
      freeSelectImages_(freeSelectImages),
      status_(std::move(status)) {}

void SourceSwitch::connectHandlers() {
    QObject::connect(ui_.TabStripFilemode, &QTabBar::currentChanged, &window_,
                     [this] { tabStripFilemodeClick(); });
    QObject::connect(ui_.chkThumbnailsFreeSelect, &QCheckBox::stateChanged, &window_,
                     [this] { chkThumbnailsFreeSelectClick(); });
}

void SourceSwitch::tabStripFilemodeClick() {
    const QString key = ui_.TabStripFilemode->currentKey();
    QWidget* focusTarget = nullptr;
    if (key == QLatin1String("listview")) {
        state_.fileMode = Source::Directory;
        const bool tree = settings_.enableTreeview != 0 && vbValue(ui_.chkShowTreeview) == 1;
        setShown({ui_.lwDragDrop, ui_.cmdDragDropAdd, ui_.cmdDragDropDel, ui_.cmdDragDropClear,
                  ui_.chkThumbnailsFreeSelect},
                 false);
        ui_.TreeView->setVisible(tree);
        ui_.lwDirectory->setVisible(!tree);
        (tree ? static_cast<QWidget*>(ui_.TreeView) : ui_.lwDirectory)->raise();
        ui_.cmdRefresh->setVisible(true);
        ui_.cmdParentDir->setVisible(true);
        ui_.cmdShowDirReq->setVisible(true);
        ui_.chkShowTreeview->setVisible(settings_.enableTreeview != 0);
        ui_.chkThumbnails->setVisible(true);
        for (QWidget* input : std::initializer_list<QWidget*>{ui_.txtPath, ui_.txtPattern}) {
            input->setEnabled(true);
            paintInput(input, true);
            input->setVisible(true);
        }
        // The pattern box filters nothing while neither pattern setting is on.
        ui_.txtPattern->setEnabled(settings_.usePatternForFiles != 0 ||
                                   settings_.usePatternForDirs != 0);
        ui_.chkFiles->setEnabled(true);
        ui_.chkSub->setEnabled(true);
        ui_.chkDirs->setEnabled(state_.dirsAllowed);
        // A tab chosen in Free Select may take files only; its "Directories" box was left as it
        // was there, and a box greyed out while ticked would still list the folders.
        if (!state_.dirsAllowed) {
            setVbValue(ui_.chkFiles, 1);
            setVbValue(ui_.chkDirs, 0);
        }
        // Back in the Directory source the user picks the folder next.
        focusTarget = ui_.txtPath;
    } else if (key == QLatin1String("dragdrop")) {
        state_.fileMode = Source::FreeSelect;
        setShown({ui_.lwDirectory, ui_.TreeView, ui_.cmdRefresh, ui_.cmdParentDir,
                  ui_.cmdShowDirReq, ui_.chkShowTreeview, ui_.chkThumbnails},
                 false);
        setShown({ui_.lwDragDrop, ui_.cmdDragDropAdd, ui_.cmdDragDropDel, ui_.cmdDragDropClear,
                  ui_.chkThumbnailsFreeSelect},
                 true);
        ui_.lwDragDrop->raise();
        // The folder row belongs to the Directory source; Free Select has no folder to show.
        for (QWidget* input : std::initializer_list<QWidget*>{ui_.txtPath, ui_.txtPattern}) {
            input->setEnabled(false);
            paintInput(input, false);
            input->setVisible(false);
        }
        for (QCheckBox* box : {ui_.chkFiles, ui_.chkDirs, ui_.chkSub}) {
            box->setEnabled(false);
        }
        focusTarget = ui_.lwDragDrop;
    }

    // The boxes shown have changed; a row of them under the folder row may be needed or not.
    layoutFileSource();
    updateSelectedCount(0);
    emit sourceChanged();
    if (state_.windowReady && focusTarget && window_.isEnabled()) {
        focusTarget->setFocus();
    }
}

void SourceSwitch::selectFileSourceTab(const QString& key) {
    TabStrip* strip = ui_.TabStripFilemode;
    {
        const QSignalBlocker blocker(strip);
        for (int i = 0; i < strip->count(); ++i) {
            if (strip->tabKey(i) == key) {
                strip->setCurrentIndex(i);
            }
        }
    }
    tabStripFilemodeClick();
}

void SourceSwitch::setShown(std::initializer_list<QWidget*> widgets, bool shown) {
    for (QWidget* widget : widgets) {
        widget->setVisible(shown);
    }
}

void SourceSwitch::paintInput(QWidget* input, bool enabled) {
    // Disabled inputs take the face colour of buttons, enabled ones that of windows.
    drawRoleAs(input, QPalette::Base, enabled ? QPalette::Base : QPalette::Button);
}

void SourceSwitch::updateSelectedCount(int force) {
    state_.selectionRecountPending = false;
    // Not in the middle of a read or a run, whose loops yield to the event loop.
    if (platform::isBusy() && force != -1) {
        return;
    }
    if (state_.files(state_.fileMode).isEmpty() && state_.dirs(state_.fileMode).isEmpty()) {
        status_.setText(QStringLiteral("selected"),
                        state_.fileMode == Source::Directory ? directoryReadFailure_ : QString());
        return;
    }
    qsizetype count = 0;
    const QString key = ui_.TabStripFilemode->currentKey();
    if (key == QLatin1String("listview")) {
        count = ui_.lwDirectory->selectedRows().size();
    } else if (key == QLatin1String("dragdrop")) {
        count = ui_.lwDragDrop->selectedRows().size();
    }
    status_.setText(QStringLiteral("selected"),
                    count == 1 ? QStringLiteral("1 item selected...")
                               : QStringLiteral("%1 items selected...").arg(count));
    state_.selectedCount = static_cast<int>(count);
    const bool wasInForce = state_.onlySelectedInForce;
    state_.onlySelectedInForce = vbValue(ui_.chkOnlyRenameSelected) == 1 &&
                                 (!settings_.enableRenameAllIfNoneSelected || count != 0);
    // Also when the last selected row was deselected and every row takes part again: the
    // preview and "Rename!" still showed the selected rows alone.
    if (state_.onlySelectedInForce || wasInForce) {
        emit selectionCounted();
    }
}

void SourceSwitch::layoutFileSource() {
    const QWidget* client = window_.centralWidget();
    const int clientWidth = client->width() * kTwipsPerPixel;
    const int clientHeight = client->height() * kTwipsPerPixel;
    constexpr int kLeft = 4560;
    constexpr int kTop = 120;
    constexpr int kMargin = 60;
    const int width = clientWidth - kLeft - kMargin;
    const int height = clientHeight - kTop - kMargin;
    ui_.TabStripFilemode->setGeometry(twipsRect(kLeft, kTop, width, height));
    // The boxes beside the source tabs stand where they were drawn while the window is wide
    // enough. In a narrower window one that would pass its right edge moves to a row of its own
    // under the folder row, so that its caption still shows whole, and the lists begin below.
    constexpr int kBoxRowLeft = 4680;
    constexpr int kBoxRowTop = 855;
    constexpr int kBoxRowHeight = 300;
    constexpr int kBoxHeight = 255;
    constexpr int kBoxGap = 60;
    int belowLeft = kBoxRowLeft;
    bool rowBelow = false;
    for (QCheckBox* box : {ui_.chkPreview, ui_.chkShowTreeview}) {
        const ControlDef& drawn = designOf(box);
        if (drawn.left + drawn.width <= clientWidth - kMargin) {
            box->setGeometry(twipsRect(drawn.left, drawn.top, drawn.width, drawn.height));
            continue;
        }
        box->setGeometry(twipsRect(belowLeft, kBoxRowTop, drawn.width, kBoxHeight));
        belowLeft += drawn.width + kBoxGap;
        rowBelow = rowBelow || !box->isHidden();
    }
    const int listShift = rowBelow ? kBoxRowHeight : 0;
    // What the window is wider than its default goes to the new names, which are what a person
    // widens it to read, even while the columns are wider than the list.
    const int defaultOuter =
        twipsToPixels(settings::findKey(QStringLiteral("Main_Width"))->fallback.text.toInt());
    const int defaultClient = defaultOuter - (window_.frameGeometry().width() - client->width());
    const int defaultListWidth =
        twipsToPixels(defaultClient * kTwipsPerPixel - kLeft - kMargin - 150);
    for (platform::ListView* list : {ui_.lwDragDrop, ui_.lwDirectory}) {
        list->setFillFrom(defaultListWidth);
    }
    for (QWidget* list :
         std::initializer_list<QWidget*>{ui_.lwDragDrop, ui_.TreeView, ui_.lwDirectory}) {
        list->setGeometry(list->x(), twipsToPixels(designOf(list).top + listShift),
                          twipsToPixels(width - 150), twipsToPixels(height - 800 - listShift));
    }
    QComboBox* path = ui_.txtPath;
    path->resize(twipsToPixels(width - 1990), path->height());
    QLineEdit* pattern = ui_.txtPattern;
    pattern->move(path->x() + path->width() + twipsToPixels(100), pattern->y());
}

void SourceSwitch::generateFreeSelectThumbnails() {
    filelists::generateThumbnailsFreeSel({*ui_.lwDragDrop, freeSelectImages_,
                                          filelists::iconOptions(settings_, true), &window_,
                                          status_});
}

void SourceSwitch::chkThumbnailsFreeSelectClick() {
    thumbnailsClick(ui_.chkThumbnailsFreeSelect, ui_.lwDragDrop, nullptr,
                    freeSelectImages_.thumbsComplete, [this] { generateFreeSelectThumbnails(); });
}

void SourceSwitch::thumbnailsClick(QCheckBox* box, platform::ListView* list, QCheckBox* treeBox,
                                   bool complete, const std::function<void()>& make) {
    if (showsPlaceholder(list)) {
        setVbValue(box, 0);
        return;
    }
    const bool shown = vbValue(box) != 0;
    ui_.chkPreview->setEnabled(!shown);
    list->setView(shown ? platform::ListView::View::LargeIcon : platform::ListView::View::Report);
    if (treeBox) {
        treeBox->setEnabled(!shown);
    }
    if (shown && !complete) {
        state_.stopPreview();
        const FocusKeeper focus(&window_);
        make();
    }
}

}  // namespace mainwindow

#include "mainwindow/commands/freeselect.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <optional>
#include <utility>

#include "engine/log.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/scan.h"
#include "filelists/views/rowtext.h"
#include "filelists/views/treebuilder.h"
#include "mainwindow/commands/freeselectdetail.h"
#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/sources/sourceswitch.h"
#include "mainwindow/widgets/placeholder.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/process/messages.h"
#include "platform/text/nativepath.h"
#include "platform/text/numberrules.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/dialogs/filedialog.h"
#include "platform/widgets/listview/listview.h"
#include "settings/programsettings.h"

namespace mainwindow {

namespace detail {

QString rowPath(const platform::ListView* list, int row) {
    return list->text(row, filelists::kColumnFolder) + list->text(row, filelists::kColumnName);
}

}  // namespace detail

using detail::rowPath;

namespace {

constexpr char kUriListType[] = "text/uri-list";
constexpr char kAddFilesTitle[] = "Select Files To Add";

QString percentText(double part) {
    return QStringLiteral("Adding Files... %1%")
        .arg(static_cast<int>(platform::roundHalfEven(part * 100.0)));
}

// The folder the tree's nodes lie in: the one the last completed read listed (the path box may
// hold an edit not yet committed), else the path box.
QString treeFolder(const WindowState& state, const Controls& ui) {
    QString folder = state.lastReadPath;
    if (folder.isEmpty()) {
        folder = ui.txtPath->currentText();
    }
    return platform::withTrailingSlash(folder);
}

// Takes file drops from outside the list onto lwDragDrop. Rows dragged inside the list are
// left to the list's own commands.
class DropFilter : public QObject {
public:
    DropFilter(FreeSelect& owner, platform::ListView* list) : owner_(owner), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return false;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!list_ || watched != list_->viewport() || isFromList(drop) || !data ||
            !data->hasFormat(QString::fromLatin1(kUriListType))) {
            return false;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            // The file manager waits for the drop to finish; the adding (and any message box)
            // runs once it has.
            auto* copy = new QMimeData;
            copy->setParent(this);
            copy->setData(QString::fromLatin1(kUriListType),
                          data->data(QString::fromLatin1(kUriListType)));
            QMetaObject::invokeMethod(
                this, [this, copy] { deliver(copy); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    bool isFromList(const QDropEvent* drop) const {
        const QObject* source = drop->source();
        if (list_->isOwnRowDrag(drop->mimeData())) {
            return true;
        }
        if (!source) {
            return false;
        }
        const auto* widget = qobject_cast<const QWidget*>(source);
        return source == list_ || (widget && list_->isAncestorOf(widget));
    }

    // Not in the middle of other work that yields to the event loop: the drop waits for it.
    void deliver(QMimeData* data) {
        if (platform::isBusy()) {
            QTimer::singleShot(50, this, [this, data] { deliver(data); });
            return;
        }
        owner_.dropMimeData(data);
        delete data;
    }

    FreeSelect& owner_;
    QPointer<platform::ListView> list_;
};

}  // namespace

FreeSelect::FreeSelect(QWidget& window, Controls& ui, WindowState& state,
                       settings::ProgramSettings& settings, filelists::SourceImages& images,
                       filelists::StatusPanels status, ModePanels& modes, SourceSwitch& source)
    : window_(window),
      ui_(ui),
      state_(state),
      settings_(settings),
      images_(images),
      status_(std::move(status)),
      modes_(modes),
      source_(source) {
    platform::ListView* list = ui_.lwDragDrop;
    if (list) {
        dropFilter_ = std::make_unique<DropFilter>(*this, list);
        list->viewport()->installEventFilter(dropFilter_.get());
        list->viewport()->setAcceptDrops(true);
    }
}

void FreeSelect::connectHandlers() {
    QObject::connect(ui_.cmdDragDropAdd, &QAbstractButton::clicked, &window_,
                     [this] { cmdDragDropAddClick(); });
    // The toolbar buttons leave the focus in the list, also where the menu commands gave it
    // to Add Files.
    QObject::connect(ui_.cmdDragDropDel, &QAbstractButton::clicked, &window_, [this] {
        mnuDragdropRemoveClick();
        ui_.lwDragDrop->setFocus();
    });
    QObject::connect(ui_.cmdDragDropClear, &QAbstractButton::clicked, &window_, [this] {
        mnuDragdropClearClick();
        ui_.lwDragDrop->setFocus();
    });
}

void FreeSelect::leavePlaceholder() {
    platform::ListView* list = ui_.lwDragDrop;
    list->setView(vbValue(ui_.chkThumbnailsFreeSelect) == 1 ? platform::ListView::View::LargeIcon
                                                            : platform::ListView::View::Report);
    list->setFont(window_.font());
    list->setLabelEdit(platform::ListView::LabelEdit::Manual);
    list->clear();
}

void FreeSelect::enterPlaceholder() {
    platform::ListView* list = ui_.lwDragDrop;
    showPlaceholder(list, QString::fromUtf8(kDragDropPlaceholder));
    ui_.cmdDragDropAdd->setFocus();
    list->clearSelection();
}

void FreeSelect::beginAdding() {
    status_.setText(QStringLiteral("main"), QStringLiteral("Adding Files..."));
    status_.setText(QStringLiteral("selected"), QStringLiteral("Press escape to cancel..."));
    // A press before the adding began is not a wish to stop it.
    platform::EscapeWatch::clear();
    QCoreApplication::processEvents();
}

FreeSelect::AddOutcome FreeSelect::addWithProgress(const QStringList& candidates) {
    beginAdding();
    const double count = static_cast<double>(candidates.size());
    QString shown;
    const AddOutcome outcome = addEntries(
        candidates,
        [&](qsizetype i) {
            const QString text = percentText(static_cast<double>(i + 1) / count);
            if (text != shown) {
                shown = text;
                status_.setText(QStringLiteral("main"), text);
            }
        },
        true);
    makeThumbnails(outcome);
    return outcome;
}

void FreeSelect::makeThumbnails(const AddOutcome& outcome) {
    if (!outcome.stopped && vbValue(ui_.chkThumbnailsFreeSelect) == 1) {
        source_.generateFreeSelectThumbnails();
    }
}

void FreeSelect::writeCounts() {
    status_.setText(QStringLiteral("main"), QStringLiteral("%1 Files, %2 Directories")
                                                .arg(state_.files(state_.fileMode).size())
                                                .arg(state_.dirs(state_.fileMode).size()));
}

void FreeSelect::reportFull(bool full) const {
    if (full) {
        filelists::showTooManyFilesMessage();
    }
}

void FreeSelect::reportNotAdded(const QStringList& urls, const AddOutcome& outcome) const {
    const QStringList items = urls + outcome.notAdded;
    if (items.isEmpty()) {
        return;
    }
    constexpr int kShown = 10;
    QString text = QStringLiteral(
        "Only files and folders on this computer can be added. These items were not added:\n");
    for (int i = 0; i < items.size() && i < kShown; ++i) {
        text += QLatin1Char('\n') + items.at(i);
    }
    if (items.size() > kShown) {
        text += QStringLiteral("\n(and %1 more)").arg(items.size() - kShown);
    }
    platform::messages().showMessage(text, state_.appName, platform::MessageIcon::Exclamation,
                                     platform::MessageButtons::Ok);
}

bool FreeSelect::dropMimeData(const QMimeData* data) {
    const QString uriList = QString::fromLatin1(kUriListType);
    if (!data || !data->hasFormat(uriList)) {
        return false;
    }
    QStringList paths;
    QStringList refused;
    for (const QByteArray& url : platform::uriListEntries(data->data(uriList))) {
        if (const std::optional<QString> path = platform::localPathFromUrl(url)) {
            // A dropped folder may come with a final "/"; the entry is the folder itself.
            paths.append(platform::withoutTrailingSlashes(*path));
        } else {
            refused.append(engine::oneLine(QString::fromUtf8(url)));
        }
    }
    AddOutcome outcome;
    if (!paths.isEmpty()) {
        // A preview pass over the rows must not run on while rows are added.
        state_.previewRunToken = -1;
        std::optional<platform::BusyScope> busy(std::in_place, &window_);
        outcome = addWithProgress(paths);
        // Escape ends the adding, not the check of what was added: the entries in the list
        // decide whether Rename! can run, and the rows count in the preview's numbers.
        modes_.optionsChanged();
        if (!outcome.stopped) {
            state_.previewPending = true;
        }
        writeCounts();
        QCoreApplication::processEvents();
        busy.reset();
        source_.updateSelectedCount(0);
    }
    reportFull(outcome.full);
    reportNotAdded(refused, outcome);
    return !paths.isEmpty();
}

void FreeSelect::mnuListviewAddClick() {
    const platform::ListView* directory = ui_.lwDirectory;
    const int rowCount = directory->rowCount();
    // Every row is a candidate; an unselected one passes nothing on.
    QStringList candidates;
    candidates.reserve(rowCount);
    QList<int> selected = directory->selectedRows();
    auto next = selected.cbegin();
    for (int row = 0; row < rowCount; ++row) {
        if (next != selected.cend() && *next == row) {
            candidates.append(rowPath(directory, row));
            ++next;
        } else {
            candidates.append(QString());
        }
    }
    AddOutcome outcome;
    {
        const platform::BusyScope busy(&window_);
        outcome = addWithProgress(candidates);
        QCoreApplication::processEvents();
    }
    modes_.optionsChanged();
    // The list counted its selection when the menu closed, before the adding wrote its
    // cancel hint over the count.
    source_.updateSelectedCount(0);
    reportFull(outcome.full);
    reportNotAdded({}, outcome);
}

void FreeSelect::mnuTreeviewAddClick() {
    const QTreeWidgetItem* node = ui_.TreeView->currentItem();
    // "[..]" stands for the parent folder, not for an entry named so.
    if (!node || filelists::isRootNode(node)) {
        return;
    }
    const QString folder = treeFolder(state_, ui_);
    const AddOutcome outcome = addEntries({folder + filelists::nodeFullPath(node)});
    makeThumbnails(outcome);
    reportFull(outcome.full);
    reportNotAdded({}, outcome);
}

void FreeSelect::mnuTreeviewAddRecursiveClick() {
    QTreeWidget* tree = ui_.TreeView;
    const QTreeWidgetItem* selected = tree->currentItem();
    if (!selected || filelists::isRootNode(selected)) {
        return;
    }
    const QString folder = treeFolder(state_, ui_);
    // Everything below the node, and nothing that merely begins with its name ("Music 2",
    // "Music.txt" beside "Music").
    const QString below = filelists::nodeFullPath(selected) + QLatin1Char('/');
    QSet<QString> inside;
    QStringList treeOrder;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString path = filelists::nodeFullPath(*it);
        if (!filelists::isRootNode(*it) && path.startsWith(below)) {
            inside.insert(path);
            treeOrder.append(path);
        }
    }
    // In the order the tree was built: folders as the folder read listed them, then files.
    QStringList candidates;
    candidates.reserve(inside.size());
    for (const QStringList* entries :
         {&state_.dirs(Source::Directory), &state_.files(Source::Directory)}) {
        for (const QString& entry : *entries) {
            if (entry.startsWith(folder)) {
                const QString relative = entry.mid(folder.size());
                if (inside.remove(relative)) {
                    candidates.append(folder + relative);
                }
            }
        }
    }
    for (const QString& path : std::as_const(treeOrder)) {
        if (inside.contains(path)) {
            candidates.append(folder + path);
        }
    }

    AddOutcome outcome;
    {
        const platform::BusyScope busy(&window_);
        beginAdding();
        outcome = addEntries(candidates, {}, true);
        makeThumbnails(outcome);
        QCoreApplication::processEvents();
    }
    source_.updateSelectedCount(0);
    reportFull(outcome.full);
    reportNotAdded({}, outcome);
}

void FreeSelect::cmdDragDropAddClick() {
    state_.stopPreview();
    if (settings_.dragDropAddPath.isEmpty()) {
        settings_.dragDropAddPath = ui_.txtPath->currentText();
    }
    settings_.dragDropAddPath = platform::withoutFinalSlash(settings_.dragDropAddPath);
    const QString start =
        settings_.dragDropAddPath.isEmpty() ? QStringLiteral("/") : settings_.dragDropAddPath;
    const QStringList chosen =
        platform::chooseFilesToOpen(&window_, QString::fromLatin1(kAddFilesTitle), start);
    if (chosen.isEmpty()) {
        return;
    }

    AddOutcome outcome;
    {
        std::optional<platform::BusyScope> busy(std::in_place, &window_);
        beginAdding();
        const filelists::PathParts first = filelists::splitPath(chosen.constFirst());
        if (chosen.size() == 1) {
            outcome = addEntries(chosen);
            settings_.dragDropAddPath = first.folder;
        } else {
            // The folder as a dialog hands it back for several files: without its final "/",
            // except for the root.
            settings_.dragDropAddPath = platform::withoutTrailingSlashes(first.folder);
            // The progress counts characters of the names, as the dialog's answer is read.
            qsizetype total = 0;
            QList<qsizetype> lengths;
            lengths.reserve(chosen.size());
            for (const QString& path : chosen) {
                lengths.append(filelists::splitPath(path).name.size());
                total += lengths.constLast() + 1;
            }
            qsizetype done = 0;
            QString shown;
            outcome = addEntries(
                chosen,
                [&](qsizetype i) {
                    if (i > 0) {
                        done += lengths.at(i - 1);
                    }
                    const QString text = percentText(static_cast<double>(done) / total);
                    if (text != shown) {
                        shown = text;
                        status_.setText(QStringLiteral("main"), text);
                    }
                },
                true);
        }
        makeThumbnails(outcome);
        modes_.optionsChanged();
        if (!outcome.stopped) {
            state_.previewPending = true;
        }
        writeCounts();
        QCoreApplication::processEvents();
        busy.reset();
    }
    ui_.lwDragDrop->setFocus();
    source_.updateSelectedCount(0);
    reportFull(outcome.full);
    reportNotAdded({}, outcome);
}

}  // namespace mainwindow

#include "runs/naming/preview.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/log.h"
#include "filelists/pictures/imagelist.h"
#include "filelists/views/rowtext.h"
#include "platform/widgets/listview/listview.h"
#include "runs/naming/rename.h"

namespace runs {

namespace {

// Where a pass is, for the error line.
enum Step {
    kStepStart = 0,
    kStepRowCount = 3,
    kStepRowTop = 4,
    kStepReadRow = 5,
    kStepSplit = 6,
    kStepModeTab = 7,
    kStepMap = 15,
    kStepCompare = 16,
    kStepWrite = 17,
    kStepYield = 18,
};

int drawToken(int replaced) {
    // Never the value being replaced: a pass that resumes after a yield must see the change
    // even when the draw repeats its number.
    int token = 0;
    do {
        token = static_cast<int>(QRandomGenerator::global()->bounded(10000));
    } while (token == replaced);
    return token;
}

}  // namespace

// A member of the pass, so not file-local: a unity build would see the pass's class use a
// type of its anonymous namespace.
namespace previewdetail {

// The selection as one flag per row. Asking the selection model row by row costs a walk over
// its ranges each time, which a scattered selection of thousands of rows makes quadratic; the
// flags are rebuilt only when the selection or the rows change during a yield.
class SelectionFlags {
public:
    explicit SelectionFlags(platform::ListView* list) : list_(list) {
        auto stale = [this] { stale_ = true; };
        const QAbstractItemModel* model = list->model();
        connections_ = {
            QObject::connect(list, &platform::ListView::selectionChanged, stale),
            QObject::connect(model, &QAbstractItemModel::modelReset, stale),
            QObject::connect(model, &QAbstractItemModel::rowsInserted, stale),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, stale),
            QObject::connect(model, &QAbstractItemModel::rowsMoved, stale),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, stale),
        };
    }
    ~SelectionFlags() {
        for (const QMetaObject::Connection& connection : connections_) {
            QObject::disconnect(connection);
        }
    }
    SelectionFlags(const SelectionFlags&) = delete;
    SelectionFlags& operator=(const SelectionFlags&) = delete;

    bool selected(int row) {
        if (stale_) {
            flags_.assign(static_cast<size_t>(list_->rowCount()), false);
            for (const QItemSelectionRange& range : list_->selectionModel()->selection()) {
                for (int r = range.top(); r <= range.bottom(); ++r) {
                    if (r >= 0 && r < static_cast<int>(flags_.size())) {
                        flags_[static_cast<size_t>(r)] = true;
                    }
                }
            }
            stale_ = false;
        }
        return row >= 0 && row < static_cast<int>(flags_.size()) &&
               flags_[static_cast<size_t>(row)];
    }

private:
    platform::ListView* list_;
    std::vector<bool> flags_;
    bool stale_ = true;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace previewdetail

namespace {

void logPassFailure(const engine::ErrorInfo& error, int step, const PreviewJob& job) {
    QString caption;
    try {
        caption = job.modeCaption ? job.modeCaption() : QString();
    } catch (...) {
        // The line is written without the caption.
    }
    engine::logFailure(error,
                       QStringLiteral("generatePreview: ERR=%1 TAB=%2").arg(step).arg(caption));
}

// What one row shows and whether it takes part (asks the mode for a name).
struct RowResult {
    QString text;
    QString folder;
    bool takesPart = false;
};

}  // namespace

// The pass's state between its steps. Every step checks for a newer request before and after
// each row's name, since a name may yield (a long Format token) and the rows may change then.
class PreviewPass::Walk {
public:
    explicit Walk(PreviewJob job) : job_(std::move(job)), list_(job_.list) {}

    // Runs `body`; a failure is logged and stops the pass, and the rows it did not make a
    // name for show none.
    template <typename Body>
    State guarded(Body body) {
        try {
            return body();
        } catch (const engine::TransformFailure& failure) {
            logPassFailure(failure.error(), step_, job_);
        } catch (const std::bad_alloc&) {
            logPassFailure(engine::kOutOfMemory, step_, job_);
        } catch (const std::out_of_range& failure) {
            logPassFailure(
                {engine::kSubscriptOutOfRange.number, QString::fromLocal8Bit(failure.what())},
                step_, job_);
        } catch (const std::exception& failure) {
            logPassFailure(
                {engine::kInvalidArgument.number, QString::fromLocal8Bit(failure.what())}, step_,
                job_);
        } catch (...) {
            logPassFailure(engine::kInvalidArgument, step_, job_);
        }
        emptyUnmade();
        return State::Stopped;
    }

    State start(RowRange inView) {
        step_ = kStepStart;
        if (!list_ || !job_.shared.pending || !job_.shared.runToken || !job_.shared.changeCount) {
            return State::Stopped;
        }
        const PreviewShared& shared = job_.shared;
        *shared.changeCount = 0;
        token_ = drawToken(*shared.runToken);
        *shared.runToken = token_;

        step_ = kStepRowCount;
        rowCount_ = list_->rowCount();
        selection_ = std::make_unique<previewdetail::SelectionFlags>(list_);
        if (inView.first < 0 || inView.first >= rowCount_) {
            return State::Running;
        }
        inView.last = std::min(inView.last, rowCount_ - 1);
        earlyFirst_ = inView.first;
        const bool numbered = job_.restartNumbering && job_.numberRow;
        if (numbered) {
            // The rows above the view take their numbers, so the rows in view get theirs.
            job_.restartNumbering();
            for (int row = 0; row < inView.first; ++row) {
                RowResult result;
                if (!readRow(row, result)) {
                    return State::Stopped;
                }
                if (result.takesPart) {
                    job_.numberRow(result.folder);
                }
            }
        }
        for (int row = inView.first; row <= inView.last; ++row) {
            RowResult result;
            making_ = row;
            if (!computeRow(row, result)) {
                return State::Stopped;
            }
            step_ = kStepWrite;
            list_->setText(row, filelists::kColumnPreview, result.text);
            early_.push_back(result.text);
        }
        earlyRange_ = inView;
        making_ = -1;
        if (numbered) {
            job_.restartNumbering();
        }
        return State::Running;
    }

    // The next row in display order; Finished after the last.
    State advance() {
        const int row = next_;
        if (row >= rowCount_) {
            return State::Finished;
        }
        RowResult result;
        if (earlyRange_.contains(row)) {
            // Written already: only its number and its count.
            if (!readRow(row, result)) {
                return State::Stopped;
            }
            if (result.takesPart && job_.numberRow && job_.restartNumbering) {
                job_.numberRow(result.folder);
            }
            result.text = early_[static_cast<size_t>(row - earlyRange_.first)];
        } else {
            if (!computeRow(row, result)) {
                return State::Stopped;
            }
            step_ = kStepWrite;
            list_->setText(row, filelists::kColumnPreview, result.text);
        }
        if (!result.text.isEmpty()) {
            ++*job_.shared.changeCount;
        }
        ++next_;
        return next_ >= rowCount_ ? State::Finished : State::Running;
    }

    State slice(int minRows, int budgetMs) {
        if (resumeDue_ && job_.resume) {
            job_.resume();
        }
        resumeDue_ = true;
        QElapsedTimer clock;
        clock.start();
        for (int done = 0;; ++done) {
            if (done >= minRows && clock.elapsed() >= budgetMs) {
                return State::Running;
            }
            const State state = advance();
            if (state != State::Running) {
                return state;
            }
        }
    }

    State toEnd() {
        int sinceYield = 0;
        for (;;) {
            const State state = advance();
            if (state != State::Running) {
                return state;
            }
            step_ = kStepYield;
            if (++sinceYield == job_.doEventsEvery) {
                sinceYield = 0;
                if (job_.yield) {
                    job_.yield();
                } else {
                    QCoreApplication::processEvents();
                }
            }
        }
    }

private:
    // After a failure: the run stops at the item whose name could not be made and renames
    // nothing after it, so from that row on (and above the rows in view, which the pass did
    // not reach) no row may keep a name an earlier pass showed. The rows made before it show
    // what the run does with them.
    void emptyUnmade() {
        if (!list_) {
            return;
        }
        const int rows = list_->rowCount();
        int from = next_;
        if (making_ >= 0) {
            from = making_;
            for (int row = 0; row < std::min(earlyFirst_, rows); ++row) {
                list_->setText(row, filelists::kColumnPreview, QString());
            }
        }
        for (int row = std::max(from, 0); row < rows; ++row) {
            list_->setText(row, filelists::kColumnPreview, QString());
        }
    }

    bool overtaken() const {
        return *job_.shared.runToken != token_ || *job_.shared.pending || !list_;
    }

    // The row's name and folder, and whether it takes part; false when the pass is overtaken.
    // Rows vanish only together with a token change; the count check keeps a pass that was
    // not told from reading past the end.
    bool readRow(int row, RowResult& result) {
        step_ = kStepRowTop;
        if (overtaken() || row >= list_->rowCount()) {
            return false;
        }
        if (job_.renameEnabled && job_.renameEnabled()) {
            step_ = kStepReadRow;
            result.folder = list_->text(row, filelists::kColumnFolder);
            const bool skipped =
                (job_.onlySelectedInForce && job_.onlySelectedInForce() &&
                 !selection_->selected(row)) ||
                (job_.skipGhostRows && list_->row(row).smallImage == filelists::kDefaultGhostDir);
            result.takesPart = !skipped && job_.newName;
        }
        return true;
    }

    bool computeRow(int row, RowResult& result) {
        if (!readRow(row, result)) {
            return false;
        }
        QString name;
        if (result.takesPart) {
            name = list_->text(row, filelists::kColumnName);
            step_ = job_.transformStep ? job_.transformStep() : kStepModeTab;
            const QString computed = job_.newName(result.folder, name);
            step_ = kStepMap;
            // A name the mode leaves as it is is no rename for the run, even where the map
            // would change it ("<b>" stays "<b>", not "[b]").
            result.text =
                computed.isEmpty() || computed == name ? QString() : previewText(computed, name);
        }
        step_ = kStepCompare;
        if (overtaken()) {
            return false;
        }
        if (result.text == name) {
            result.text.clear();
        }
        return true;
    }

    PreviewJob job_;
    QPointer<platform::ListView> list_;
    int step_ = kStepStart;
    int token_ = -1;
    int rowCount_ = 0;
    int next_ = 0;
    bool resumeDue_ = false;
    std::unique_ptr<previewdetail::SelectionFlags> selection_;
    RowRange earlyRange_;
    std::vector<QString> early_;
    // While start() makes the rows in view: the row being made, and the first row in view.
    int making_ = -1;
    int earlyFirst_ = 0;
};

PreviewPass::PreviewPass(PreviewJob job) : walk_(std::make_unique<Walk>(std::move(job))) {}

PreviewPass::~PreviewPass() = default;

PreviewPass::State PreviewPass::start(RowRange inView) {
    state_ = walk_->guarded([&] { return walk_->start(inView); });
    return state_;
}

PreviewPass::State PreviewPass::runSlice(int minRows, int budgetMs) {
    if (state_ == State::Running) {
        state_ = walk_->guarded([&] { return walk_->slice(minRows, budgetMs); });
    }
    return state_;
}

PreviewPass::State PreviewPass::runToEnd() {
    if (state_ == State::Running) {
        state_ = walk_->guarded([&] { return walk_->toEnd(); });
    }
    return state_;
}

RowRange rowsInView(const platform::ListView& list) {
    auto* view = qobject_cast<const QAbstractItemView*>(list.activeView());
    const int rowCount = list.rowCount();
    if (!view || !view->isVisible() || rowCount == 0) {
        return {};
    }
    const QRect area = view->viewport()->rect();
    // Points across the viewport find rows in the report and the icon layout alike; the rows
    // between the first and the last found are in view or beside it.
    constexpr int kSteps = 8;
    int first = rowCount;
    int last = -1;
    for (int y = 0; y <= kSteps; ++y) {
        for (int x = 0; x <= kSteps; ++x) {
            const QPoint point(area.left() + area.width() * x / kSteps,
                               area.top() + area.height() * y / kSteps);
            const int row = view->indexAt(point).row();
            if (row >= 0) {
                first = std::min(first, row);
                last = std::max(last, row);
            }
        }
    }
    if (last < 0) {
        return {};
    }
    const QAbstractItemModel* model = view->model();
    const auto shown = [&](int row) {
        const QRect rect = view->visualRect(model->index(row, 0));
        return rect.isValid() && rect.bottom() >= area.top() && rect.top() <= area.bottom();
    };
    while (first > 0 && shown(first - 1)) {
        --first;
    }
    while (last + 1 < rowCount && shown(last + 1)) {
        ++last;
    }
    return {first, last};
}

QString previewText(const QString& newName, const QString& oldName) {
    const TargetName target = parseNewName(newName, oldName);
    return target.valid && fitsNameLimit(target) ? target.text() : QString();
}

void generatePreview(const PreviewJob& job) {
    if (!job.list || !job.shared.pending || !job.shared.runToken || !job.shared.changeCount) {
        return;
    }
    PreviewPass pass(job);
    if (pass.start() == PreviewPass::State::Running) {
        pass.runToEnd();
    }
}

}  // namespace runs

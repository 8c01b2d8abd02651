#include "filelists/views/buildprogress.h"

#include "platform/widgets/busy.h"

#include <limits>

namespace filelists {

BuildProgress::BuildProgress(QString label, qint64 total, StatusText status)
    : label_(std::move(label)), total_(total), status_(std::move(status)) {
    sinceYield_.start();
}

namespace {

// The first count after `done` whose whole percentage of `total` differs from that of `done`.
// The percentage never falls as the count grows, so the count is found by halving between
// `done` and one that is surely past the next whole percentage.
qint64 nextPercentChange(qint64 done, qint64 total) {
    if (total <= 0) {
        return std::numeric_limits<qint64>::max();
    }
    const int percent = percentDone(done, total);
    qint64 same = done;
    qint64 changed = (static_cast<qint64>(percent) + 1) * total / 100 + 1;
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        (percentDone(middle, total) == percent ? same : changed) = middle;
    }
    return changed;
}

}  // namespace

bool BuildProgress::step() {
    ++done_;
    // Loops step for every row of tens of thousands: the percentage is worked out again only
    // at the count where it changes.
    if (done_ >= nextChange_) {
        const int percent = percentDone(done_, total_);
        if (percent != shown_) {
            shown_ = percent;
            if (status_) {
                status_(kMainPanel, label_ + u' ' + QString::number(percent) + u'%');
            }
        }
        nextChange_ = nextPercentChange(done_, total_);
    }
    return !platform::EscapeWatch::pressed(sinceYield_);
}

int percentDone(qint64 done, qint64 total) {
    if (total <= 0) {
        return 0;
    }
    const qint64 scaled = done * 100;
    qint64 whole = scaled / total;
    const qint64 twiceRest = (scaled % total) * 2;
    if (twiceRest > total || (twiceRest == total && whole % 2 != 0)) {
        ++whole;
    }
    return static_cast<int>(whole);
}

}  // namespace filelists

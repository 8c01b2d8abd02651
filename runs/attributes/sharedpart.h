// The journal records of a run one after another often hold equal parts (the attributes an
// item had, or the times a file had to the nanosecond, where files were made together): such
// records share one copy of the part instead of one each, which for tens of thousands of
// records is megabytes.
#pragma once

#include <optional>
#include <utility>

namespace runs {

// Gives `record` the part of the record kept last where `sameAsLast(kept)` says the part it
// would get is alike (`share(to, from)` makes `to` hold the part of `from`); otherwise
// `fill(record)` gives it a part of its own, and `record` is kept for the next one.
template <class Record, class Same, class Fill, class Share>
void shareOrFill(Record& record, std::optional<Record>& last, Same sameAsLast, Fill fill,
                 Share share) {
    if (last && sameAsLast(std::as_const(*last))) {
        share(record, *last);
        return;
    }
    fill(record);
    last = record;
}

}  // namespace runs

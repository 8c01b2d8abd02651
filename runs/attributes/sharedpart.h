// The journal records of a run one after another often hold equal parts (the attributes an
// item had, or the times a file had to the nanosecond, where files were made together): such
// records share one copy of the part instead of one each, which for tens of thousands of
// records is megabytes.
#pragma once

#include <optional>
#include <utility>

namespace runs {

// Gives `record` the part of the record kept last when `equal(kept, record)` says the parts
// are alike (`share(to, from)` makes `to` hold the part of `from`); otherwise keeps `record`
// for the next one.
template <class Record, class Equal, class Share>
void shareWithLast(Record& record, std::optional<Record>& last, Equal equal, Share share) {
    if (last && equal(std::as_const(*last), std::as_const(record))) {
        share(record, *last);
    } else {
        last = record;
    }
}

}  // namespace runs

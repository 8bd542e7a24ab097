#pragma once

#include "platform/report/Prepared.h"

#include <functional>

namespace rep {

class CompositeReport;
class DataSource;
class Report;

// Runs a report over its rows into prepared pages. Hooks and expression errors (rep::Error)
// propagate to the caller.
PreparedReport Prepare(Report &report);
// The reports of a composite, one after the other, into one document; each counts its pages.
PreparedReport Prepare(CompositeReport &composite);
// The report once per row of `runs` (the row is current while it runs; beforeRun sets the
// run's state first); each run counts its pages. No rows, no pages.
PreparedReport PrepareRuns(Report &report, DataSource &runs,
                           const std::function<void(DataSource &)> &beforeRun);

} // namespace rep

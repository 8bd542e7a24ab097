#pragma once

#include <QString>

#include <functional>

namespace db {

class Dataset;

// The company's own rule for deleting a row of a table (what names the row refuses the deletion,
// or goes or is cleared with it), set once by the application. Every Dataset::Delete runs it after
// the dataset's BeforeDelete handlers and before the row goes, in the same transaction; no handler
// a window assigns takes its place. It may throw db::Error or db::Abort.
using DeletionRule = std::function<void(Dataset &row, const QString &table)>;
DeletionRule &RuleOfDeletion();

} // namespace db

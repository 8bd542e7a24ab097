#pragma once

#include <QStringList>

#include <functional>

class TQRDialog;

namespace db {
class Dataset;
}
namespace rep {
class CompositeReport;
class Report;
} // namespace rep

// Report codes and the openers that make their report forms for the print manager.
namespace app {

// What the opener of a code made, owned by the print manager, and how "&OK" and "Ante&prima"
// output it. Exactly one of report, composite and direct is set.
struct ReportJob {
    // A report form's report: "&OK" prints and exports it, "Ante&prima" previews it. With
    // copies set, "&OK" prints it once per row of copies and the preview runs with them open.
    rep::Report *report = nullptr;
    db::Dataset *copies = nullptr;
    // A composite report: printed or previewed with the copies and the printer only.
    rep::CompositeReport *composite = nullptr;
    // Text-mode and serial printers: "&OK" runs it and there is no preview.
    std::function<void()> direct;
    // The manager's two description lines; the report's own Description when empty.
    QStringList description;

    bool IsEmpty() const { return !report && !composite && !direct; }
};

// An opener: creates the report form(s) of its code owned by the dialog (so that they live
// as long as it), prepares their data and says how they are output.
using ReportFactory = std::function<ReportJob(TQRDialog &dialog)>;

// Registers the opener of a code. Every subsystem registers the codes of its report forms in a
// Register...Reports() of its own, which the program entry (src/shell/main/main.cpp) calls
// once; registering a code twice is a programming error (std::logic_error).
void RegisterReport(int code, ReportFactory factory);
bool IsRegistered(int code);
// Runs the opener of the code; a code without an opener (0 included) gives an empty job.
ReportJob OpenReport(int code, TQRDialog &dialog);

} // namespace app
